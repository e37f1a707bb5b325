#pragma once

#include <cstddef>
#include <string>

#include "sim/exchange.h"

namespace quorvane::bench {

// The audio the download bench fetches, on the mobile server:
// /audio/bench/small-<n>.mp3 streams `small_size` bytes and
// /audio/bench/large.mp3 streams `large_size`, generated as they go out.
sim::Handler audio_files(std::size_t small_size, std::size_t large_size);

std::string small_track_url(const std::string& mobile_api_base, int number);
std::string large_track_url(const std::string& mobile_api_base);

}  // namespace quorvane::bench
