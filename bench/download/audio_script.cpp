/*
 * Answers requests on the mobile server with audio of one of two sizes, chosen by path, and builds
 * the matching URLs from the same path constants, so the handler and the URLs agree.
 */
#include "bench/download/audio_script.h"

#include <string_view>

namespace quorvane::bench {
namespace {

constexpr std::string_view kSmallPrefix = "/audio/bench/small-";
constexpr std::string_view kLargePath = "/audio/bench/large.mp3";

}  // namespace

sim::Handler audio_files(std::size_t small_size, std::size_t large_size) {
  return [small_size, large_size](const sim::Request& request) -> std::optional<sim::Reply> {
    if (request.server != "mobile") {
      return std::nullopt;
    }
    std::size_t size = 0;
    if (request.path == kLargePath) {
      // The small tracks match on their prefix alone, so any number gets small_size bytes; nullopt
      // leaves other requests unanswered here.
      size = large_size;
    } else if (request.path.starts_with(kSmallPrefix)) {
      size = small_size;
    } else {
      return std::nullopt;
    }
    sim::Reply reply;
    reply.content_type = "audio/mpeg";
    reply.generated_size = size;
    return reply;
  };
}

std::string small_track_url(const std::string& mobile_api_base, int number) {
  return mobile_api_base + std::string(kSmallPrefix) + std::to_string(number) + ".mp3";
}

std::string large_track_url(const std::string& mobile_api_base) {
  return mobile_api_base + std::string(kLargePath);
}

}  // namespace quorvane::bench
