/*
 * Runs an album search page by page and puts a row in the table for each album found. A first
 * request without a page number serves only to learn the page count; the loop then fetches every
 * page from 1.
 */
#include "actions/search.h"

#include <algorithm>

#include "actions/json_text.h"
#include "actions/progress_texts.h"
#include "platform/json_answer.h"
#include "platform/percent_encoding.h"

namespace quorvane {
namespace {

const nlohmann::json& response_of(const nlohmann::json& answer) {
  return member(member(member(answer, "data"), "result"), "response");
}

}  // namespace

void search(ActionContext& context) {
  WidgetOps& ui = context.ui;
  ui.append_log("> 搜索线程开始\n");
  ui.clear_list();
  const std::string keyword = percent_encode(ui.entry1_text());
  context.report.step(search_probe_text());

  const nlohmann::json probe = context.platform.album_search(keyword, std::nullopt);
  const std::int64_t pages = page_count(member(response_of(probe), "totalPage"), "totalPage");
  // A count of 0 or less skips the loop; the max keeps a negative total off the bar.
  ui.set_progress(0, static_cast<double>(std::max<std::int64_t>(pages, 0)));

  std::size_t albums = 0;
  for (std::int64_t page = 1; page <= pages; ++page) {
    // Named before the request, so that a retry or failure is reported against this page.
    context.report.step(search_page_text(page, pages));
    const nlohmann::json answer = context.platform.album_search(keyword, page);
    const nlohmann::json& docs = array_member(response_of(answer), "docs");
    for (std::size_t i = 0; i < docs.size(); ++i) {
      ResultRow row{json_text(member(docs[i], "title")), json_text(member(docs[i], "id"))};
      ui.append_row(row);
      ++albums;
    }
    ui.set_progress(static_cast<double>(page), static_cast<double>(pages));
  }
  // Comes before the closing line, so a stop after that line is not taken as the run's end.
  ui.reach_end();
  ui.append_log("> 搜索线程结束\n");
  context.checkpoints.pass(Checkpoint::last_step_done);
  context.report.done(search_done_text(albums));
}

}  // namespace quorvane
