#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/exchange.h"

namespace quorvane::bench {

// Album search on the web server answering `pages` pages of `docs_per_page`
// albums each, whatever the keyword; the probe shows page 1. The answers are
// built once up front, so the walk measures the client, not the server's JSON.
sim::Handler search_pages(std::int64_t pages, std::size_t docs_per_page);

}  // namespace quorvane::bench
