#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/exchange.h"

namespace quorvane::bench {

// Track pages of one large album on the mobile server: `pages` pages of
// `tracks_per_page` tracks, whose audio URLs point at `mobile_api_base`.
// Built once up front, so the walk measures the client, not the server.
sim::Handler track_pages(std::int64_t pages, std::size_t tracks_per_page,
                         const std::string& mobile_api_base);

}  // namespace quorvane::bench
