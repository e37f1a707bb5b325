#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {

using Headers = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::string_view kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/72.0.3626.96 Safari/537.36";

// The header set sent with the album search and the audio fetch.
const Headers& headers();

// For calls that must go out without any user-agent at all.
const Headers& no_headers();

}  // namespace quorvane
