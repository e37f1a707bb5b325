#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "sim/catalogue.h"
#include "sim/exchange.h"

namespace quorvane::bench {

// What the end-to-end bench asks for: a keyword with 200 pages of 20
// albums, an album of 500 pages of 20 tracks, and an album of ten 20 MiB
// tracks and one of 200 MiB.
inline constexpr const char* kBenchKeyword = "基准";
inline constexpr const char* kLongAlbumId = "40000001";
inline constexpr const char* kDownloadAlbumId = "40000002";
inline constexpr std::size_t kSmallTrackBytes = std::size_t{20} << 20;
inline constexpr std::size_t kLargeTrackBytes = std::size_t{200} << 20;

sim::Catalogue bench_catalogue();

// The audio of the download album, generated on the fly; nullopt for
// anything else, which the catalogue answers.
std::optional<sim::Reply> bench_audio(const sim::Request& request);

}  // namespace quorvane::bench
