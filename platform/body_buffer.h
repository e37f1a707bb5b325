#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane {

// An announced length up to this size is reserved at once: one allocation
// for a real track. Over the bench's network profile the download took 5.2 s
// of CPU and 1.10x the 200 MiB body at its peak, against 9.6 s and 1.44x
// with room grown as the bytes arrive (34.0 s against 35.3 s; medians of 3
// runs in turn). Beyond this size the announcement may be a lie, and room
// grows only with what has arrived.
constexpr std::size_t kTrustedAnnouncedLength = std::size_t{256} << 20;
// The most room reserved beyond what has arrived when the announcement is
// not trusted.
constexpr std::size_t kBodyGrowthStep = std::size_t{64} << 20;

// The capacity the body should have before `incoming` more bytes join the
// `held` ones: the current capacity when they fit, the announced length when
// it is trusted and covers them, else geometric growth cut to one step past
// what is needed and to `max_body`. `held + incoming` must not exceed `max_body`.
std::size_t body_room(std::size_t held, std::size_t capacity, std::size_t incoming, std::int64_t announced,
                      std::size_t max_body);

// Throws HttpError naming `url` when `incoming` more bytes would take a body
// of `held` bytes past `max_body`, or when the announced length does.
void check_body_limit(std::size_t held, std::size_t incoming, std::int64_t announced, std::size_t max_body,
                      const std::string& url);

// Appends a chunk of an answer's body, which may hold at most `max_body`
// bytes (after decompression); throws HttpError naming `url` past it.
// `announced` is the Content-Length, -1 when unknown.
void append_body(std::string& body, std::string_view chunk, std::int64_t announced, std::size_t max_body,
                 const std::string& url);

}  // namespace quorvane
