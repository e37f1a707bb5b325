#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace quorvane {

// The wait a Retry-After value asks for: whole seconds, or an HTTP date
// (a date already past asks for none). Nothing for a value that is neither.
std::optional<std::chrono::milliseconds> retry_after_wait(std::string_view value,
                                                          std::chrono::system_clock::time_point now);

}  // namespace quorvane
