/*
 * Builds each page's JSON answer once, then returns a handler that checks the request, picks the
 * stored body by page number and copies it into the reply. The bodies sit behind a shared pointer
 * to const, so copies of the handler share one set and cannot change it.
 */
#include "bench/track_listing/track_script.h"

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorvane::bench {
namespace {

std::string page_body(std::int64_t pages, std::int64_t page, std::size_t tracks_per_page,
                      const std::string& mobile_api_base) {
  nlohmann::json list = nlohmann::json::array();
  for (std::size_t i = 0; i < tracks_per_page; ++i) {
    // Numbers run on across pages: with 30 tracks per page, page 2 starts at (2 - 1) * 30 + 0 + 1
    // = 31, so no title or URL repeats within the album.
    const std::int64_t number =
        (page - 1) * static_cast<std::int64_t>(tracks_per_page) + static_cast<std::int64_t>(i) + 1;
    list.push_back({{"title", "第" + std::to_string(number) + "集 长篇有声小说"},
                    {"playUrl64", mobile_api_base + "/audio/bench/" + std::to_string(number) + ".mp3"}});
  }
  const nlohmann::json answer = {{"ret", 0}, {"data", {{"maxPageId", pages}, {"list", list}}}};
  return answer.dump();
}

}  // namespace

sim::Handler track_pages(std::int64_t pages, std::size_t tracks_per_page,
                         const std::string& mobile_api_base) {
  auto bodies = std::make_shared<std::vector<std::string>>();
  for (std::int64_t page = 1; page <= pages; ++page) {
    bodies->push_back(page_body(pages, page, tracks_per_page, mobile_api_base));
  }
  return [bodies = std::shared_ptr<const std::vector<std::string>>(bodies)](
             const sim::Request& request) -> std::optional<sim::Reply> {
    if (request.server != "mobile" || request.path.find("/album/track/") == std::string::npos) {
      return std::nullopt;
    }
    // Pages count from 1, so a request without pageId stays at 0, fails the range check below and
    // gets the empty list.
    std::size_t page = 0;
    if (const auto found = request.params.find("pageId"); found != request.params.end()) {
      page = std::stoul(found->second);
    }
    sim::Reply reply;
    if (page >= 1 && page <= bodies->size()) {
      reply.body = (*bodies)[page - 1];
    } else {
      reply.body = R"({"ret":0,"data":{"maxPageId":0,"list":[]}})";
    }
    return reply;
  };
}

}  // namespace quorvane::bench
