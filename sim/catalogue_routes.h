#pragma once

#include <string_view>

#include "sim/catalogue.h"
#include "sim/exchange.h"

namespace quorvane::sim {

// How the platform answers from its catalogue: album search on "web"; track
// pages and audio on "mobile", whose audio URLs start with `mobile_api_base`.
// Query parameters are checked as strictly as the real service's fixed ones,
// so a client that builds a URL wrongly gets a 400 rather than an answer.
Reply catalogue_answer(const Catalogue& catalogue, const Request& request, std::string_view mobile_api_base);

}  // namespace quorvane::sim
