/*
 * Sets status and headers at once, but leaves the body to a content provider that httplib calls
 * again and again with a growing offset until the announced length is reached. Stored bodies and
 * generated audio each have their own provider; both share the chunk limit, the early cut and the
 * `sent` callback. The providers run after write_reply has returned, so they hold copies of what
 * they need from the reply. `stop` is held by reference and must outlive the response.
 */
#include "sim/reply_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "sim/gzip.h"
#include "sim/silent_mp3.h"

namespace quorvane::sim {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Bytes past `limit` are never sent: returning false there makes httplib
// close the connection short of the announced length.
std::size_t sendable(std::size_t offset, std::size_t length, std::size_t limit) {
  // Testing the offset first keeps limit - offset from wrapping. For 200000 bytes with a limit of
  // 100000 the calls give 65536, 34464 and then 0.
  return offset >= limit ? 0 : std::min({length, limit - offset, kChunk});
}

// Runs `sent` after the write that completes the body.
bool write_part(httplib::DataSink& sink, const char* data, std::size_t offset, std::size_t n, std::size_t total,
                const std::function<void()>& sent) {
  if (!sink.write(data, n)) {
    return false;
  }
  // Compared with the full total, not the limit, so a body cut short never reports itself as sent.
  if (sent && offset + n == total) {
    sent();
  }
  return true;
}

void send_body(std::string body, const Reply& reply, httplib::Response& response, const StopSignal& stop,
               std::function<void()> sent) {
  // For a gzip reply the body is already compressed here, so `offset` and `cut_after` count
  // compressed bytes.
  body.erase(0, std::min(reply.offset, body.size()));
  const std::size_t total = body.size();
  // With no bytes to write, no write could ever complete the body, so `sent` has to be called
  // here.
  if (total == 0) {
    response.set_content(std::string(), reply.content_type);
    if (sent) {
      sent();
    }
    return;
  }
  const std::size_t limit = std::min(reply.cut_after.value_or(total), total);
  // Shared, so that copying the provider does not copy the body.
  auto shared = std::make_shared<const std::string>(std::move(body));
  const std::chrono::milliseconds drip = reply.drip;
  response.set_content_provider(total, reply.content_type,
                                [shared, limit, total, drip, &stop, sent = std::move(sent)](
                                    std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                  std::size_t n = sendable(offset, length, limit);
                                  // One byte a call, with a wait before each but the first: ten
                                  // bytes at 100 ms take 900 ms.
                                  if (drip.count() > 0 && n > 0) {
                                    n = 1;
                                    if (offset > 0 && stop.wait_for(drip)) return false;
                                  }
                                  return n > 0 && !stop.triggered() &&
                                         write_part(sink, shared->data() + offset, offset, n, total, sent);
                                });
}

void send_generated(const Reply& reply, httplib::Response& response, const StopSignal& stop,
                    std::function<void()> sent) {
  // Offsets in the provider count from `first`, and so do `cut_after` and `pause_at`. Resuming 48
  // MB at 20 MB leaves a total of 28 MB.
  const std::size_t first = std::min(reply.offset, reply.generated_size);
  const std::size_t total = reply.generated_size - first;
  const std::size_t limit = std::min(reply.cut_after.value_or(total), total);
  const std::size_t pace = reply.pace_bytes_per_second;
  const std::size_t pause_at = reply.pause_at;
  const std::chrono::milliseconds pause = reply.pause;
  // The mutable captures carry the state from one call to the next: whether the pause is over,
  // when the pace began, and a buffer that is reused.
  response.set_content_provider(
      total, reply.content_type,
      [first, limit, total, pace, pause_at, pause, paused = false, &stop, sent = std::move(sent), chunk = std::string(),
       began = std::chrono::steady_clock::time_point()](std::size_t offset, std::size_t length,
                                                        httplib::DataSink& sink) mutable {
        std::size_t n = sendable(offset, length, limit);
        if (pause.count() > 0 && !paused && offset < pause_at) {
          n = std::min(n, pause_at - offset);  // the pause falls exactly at its byte
        }
        if (n == 0 || stop.triggered()) {
          return false;
        }
        // A `pause_at` at or past the limit never gets here, as sending ends first.
        if (pause.count() > 0 && !paused && offset >= pause_at) {
          paused = true;
          if (stop.wait_for(pause)) return false;
          // Without this shift the chunks after the pause would all be overdue and leave in a
          // burst.
          began += pause;  // then the pace as before
        }
        if (pace > 0) {
          // Each chunk leaves when the line would have carried the bytes before it.
          if (offset == 0) began = std::chrono::steady_clock::now();
          // Each time is reckoned from the start, so small delays do not add up. At 1572864 bytes
          // a second, the chunk at offset 65536 is due after 41666 microseconds.
          std::this_thread::sleep_until(began + std::chrono::microseconds(offset * std::uint64_t{1000000} / pace));
        }
        const std::string_view frame = silent_mp3_frame();
        chunk.resize(n);
        // Picks up inside the frame where the whole stream would be, so resumed bytes join on
        // exactly: byte 1000 is byte 166 of a 417-byte frame. Later rounds of the loop start at 0.
        std::size_t in_frame = (first + offset) % frame.size();
        for (std::size_t filled = 0; filled < n; in_frame = 0) {
          const std::size_t take = std::min(n - filled, frame.size() - in_frame);
          std::copy_n(frame.data() + in_frame, take, chunk.data() + filled);
          filled += take;
        }
        return write_part(sink, chunk.data(), offset, n, total, sent);
      });
}

}  // namespace

// A 200 together with a location counts as no choice of status and becomes 302; a 301 stays 301.
int reply_status(const Reply& reply) { return !reply.location.empty() && reply.status == 200 ? 302 : reply.status; }

void write_reply(const Reply& reply, httplib::Response& response, const StopSignal& stop, std::function<void()> sent) {
  // A true result means that stop came during the stall; `sent` is then not run.
  if (reply.stall.count() > 0 && stop.wait_for(reply.stall)) {
    response.status = 503;  // shutting down; the client is not waited for
    return;
  }
  response.status = reply_status(reply);
  if (!reply.location.empty()) {
    response.set_header("Location", reply.location);
  }
  for (const auto& [name, value] : reply.headers) {
    response.set_header(name, value);
  }
  // A generated size wins over `body` and `gzip`, the same precedence that serve_range uses for
  // the size.
  if (reply.generated_size > 0) {
    send_generated(reply, response, stop, std::move(sent));
  } else if (reply.gzip) {
    response.set_header("Content-Encoding", "gzip");
    send_body(gzip_compress(reply.body), reply, response, stop, std::move(sent));
  } else {
    send_body(reply.body, reply, response, stop, std::move(sent));
  }
}

}  // namespace quorvane::sim
