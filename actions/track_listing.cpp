/*
 * Fills the track list from one album, found either through the selected result row or through a
 * pasted link. Both actions clear the old list, settle on an album id and hand it to
 * walk_album_tracks, which does the requests and returns the number of tracks for the closing
 * text. An input that yields no id throws InputError before any request is made.
 */
#include "actions/track_listing.h"

#include <algorithm>
#include <stdexcept>

#include "actions/action_errors.h"
#include "actions/json_text.h"
#include "actions/progress_texts.h"
#include "platform/json_answer.h"

namespace quorvane {
namespace {

// A title of another JSON kind still shows, so the user sees the track.
std::string title_text(const nlohmann::json& title) { return title.is_null() ? std::string() : json_text(title); }

// A URL that is not a string gives no URL: fetching it then fails, and no
// entry can ever carry a URL that belongs to another title.
std::string url_text(const nlohmann::json& url) { return url.is_string() ? url.get<std::string>() : std::string(); }

}  // namespace

std::size_t walk_album_tracks(ActionContext& context, const std::string& album_id) {
  context.report.step(listing_probe_text());
  // Read for its page count alone; the loop asks for page 1 again, so its tracks are appended
  // once.
  const nlohmann::json probe = context.platform.album_track_page(album_id, 1);
  const std::int64_t pages = page_count(member(member(probe, "data"), "maxPageId"), "maxPageId");
  context.ui.set_progress(0, static_cast<double>(std::max<std::int64_t>(pages, 0)));

  std::size_t tracks = 0;
  for (std::int64_t page = 1; page <= pages; ++page) {
    context.report.step(listing_page_text(page, pages));
    const nlohmann::json answer = context.platform.album_track_page(album_id, page);
    // Refers into `answer`, which must live as long as the rows are read.
    const nlohmann::json& list = array_member(member(answer, "data"), "list");
    for (std::size_t i = 0; i < list.size(); ++i) {
      TrackEntry track{title_text(member(list[i], "title")), url_text(member(list[i], "playUrl64"))};
      context.ui.append_track(track);
      ++tracks;
    }
    context.ui.set_progress(static_cast<double>(page), static_cast<double>(pages));
  }
  return tracks;
}

void solve(ActionContext& context) {
  WidgetOps& ui = context.ui;
  ui.append_log("> 解析线程开始\n");
  ui.clear_tracks();
  const std::vector<ResultRow> rows = ui.selected_rows();
  if (rows.empty()) {
    throw InputError("no album selected", "未选中专辑");
  }
  // With several rows selected, only the last one is listed.
  const std::size_t tracks = walk_album_tracks(context, rows.back().id);
  ui.reach_end();
  ui.append_log("> 解析线程结束\n");
  context.checkpoints.pass(Checkpoint::last_step_done);
  context.report.done(listing_done_text(tracks));
}

// Takes the fifth piece between slashes: "a/b/c/d/42/x" gives "42". Fewer than four slashes give
// nullopt.
std::optional<std::string> album_id_from_link(const std::string& link) {
  size_t start = 0;
  for (int piece = 1; piece < 5; ++piece) {
    const size_t slash = link.find('/', start);
    if (slash == std::string::npos) {
      return std::nullopt;
    }
    start = slash + 1;
  }
  // With no further slash, find returns npos; the count is then still larger than the rest, and
  // substr stops at the end of the link.
  return link.substr(start, link.find('/', start) - start);
}

void open_link(ActionContext& context) {
  WidgetOps& ui = context.ui;
  ui.clear_tracks();
  const std::optional<std::string> album_id = album_id_from_link(ui.entry2_text());
  if (!album_id) {
    throw InputError("the link has fewer than five pieces", "链接不完整");
  }
  const std::size_t tracks = walk_album_tracks(context, *album_id);
  ui.reach_end();
  ui.append_log("> 解析专辑成功\n");
  context.checkpoints.pass(Checkpoint::last_step_done);
  context.report.done(listing_done_text(tracks));
}

}  // namespace quorvane
