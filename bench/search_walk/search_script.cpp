/*
 * Serves a paged album search from memory. search_pages renders each page through page_body before
 * it returns, and the handler it hands back only picks a stored string by the request's page
 * parameter.
 */
#include "bench/search_walk/search_script.h"

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorvane::bench {
namespace {

std::string page_body(std::int64_t pages, std::int64_t page, std::size_t docs_per_page) {
  nlohmann::json docs = nlohmann::json::array();
  for (std::size_t i = 0; i < docs_per_page; ++i) {
    // Ids run on across pages without a gap: with 20 per page, page 1 holds 30000000 to 30000019
    // and page 2 starts at 30000020.
    const std::int64_t id = 30'000'000 + (page - 1) * static_cast<std::int64_t>(docs_per_page) +
                            static_cast<std::int64_t>(i);
    docs.push_back({{"title", "专辑 " + std::to_string(id)}, {"id", id}});
  }
  const nlohmann::json answer = {
      {"data", {{"result", {{"response", {{"totalPage", pages}, {"docs", docs}}}}}}}};
  return answer.dump();
}

}  // namespace

sim::Handler search_pages(std::int64_t pages, std::size_t docs_per_page) {
  auto bodies = std::make_shared<std::vector<std::string>>();
  for (std::int64_t page = 1; page <= pages; ++page) {
    bodies->push_back(page_body(pages, page, docs_per_page));
  }
  // Copies of the handler share one read-only set of bodies through the shared_ptr.
  return [bodies = std::shared_ptr<const std::vector<std::string>>(bodies)](
             const sim::Request& request) -> std::optional<sim::Reply> {
    if (request.server != "web" || request.path != "/revision/search") {
      return std::nullopt;
    }
    // A request without a page parameter gets page 1; page 0 or one past the last gets the 404
    // body.
    std::size_t page = 1;
    if (const auto found = request.params.find("page"); found != request.params.end()) {
      page = std::stoul(found->second);
    }
    sim::Reply reply;
    if (page >= 1 && page <= bodies->size()) {
      reply.body = (*bodies)[page - 1];
    } else {
      reply.status = 404;
      reply.body = R"({"ret":404})";
    }
    return reply;
  };
}

}  // namespace quorvane::bench
