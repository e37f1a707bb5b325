#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string>

#include "platform/headers.h"
#include "platform/user_proxy.h"

namespace quorvane {

// What one call may take before it fails. No real answer comes near these;
// they keep an answer that never ends, or one that drips, from holding a
// worker and its memory without bound.
struct TransferLimits {
  // Bytes of the body after decompression; an announced length above it
  // fails at once.
  std::size_t max_body = 0;
  // One attempt, redirects included; zero means none (the low-speed rule
  // still ends a stalled answer).
  std::chrono::milliseconds total_time{0};
};

struct HttpOptions {
  // Extra CA certificates (PEM file); empty means the system's store.
  std::string ca_bundle;
  // Go through the proxy of the user's system settings (Windows; read as each
  // session starts, so a change applies to the next action); a proxy
  // variable of the environment still wins.
  bool user_proxy = false;
  std::chrono::milliseconds connect_timeout{std::chrono::seconds(20)};
  // An answer that delivers less than one byte a second for this long has stalled.
  std::chrono::seconds low_speed_time{std::chrono::seconds(30)};
  long max_redirects = 10;
  // A search or track page is a few KiB.
  TransferLimits json_page{std::size_t{8} << 20, std::chrono::minutes(2)};
  // A track is held whole in memory; hours of audio stay far below this.
  TransferLimits audio{std::size_t{2} << 30, std::chrono::milliseconds(0)};
};

struct HttpResponse {
  long status = 0;  // 0 while no answer has arrived
  std::string content_type;
  // The whole body, held in memory.
  std::string body;
  // The final answer's own headers, as sent; -1 or empty when it sent none.
  std::int64_t content_length = -1;
  std::string content_encoding;
  std::string etag;
  std::string last_modified;
  std::string content_range;
  std::string retry_after;
};

// Why a request did not complete.
enum class HttpFailure {
  connect,      // refused, or no connection within the connect time-out
  timed_out,    // connect time-out, or the answer stalled
  broken,       // reset or closed before the answer was complete, body cut short
  name_lookup,  // the host name did not resolve
  tls,          // certificate or TLS verification
  refused_url,  // a scheme or redirect target we do not follow
  too_many_redirects,
  answer_refused,  // the caller refused the answer on seeing its head
  too_large,       // the body went past the call's size limit
  stopped,         // the worker was asked to stop
  other,
};

// The request did not complete: no answer, a broken connection, a body cut
// short, a refused redirect, or a stop request.
class HttpError : public std::runtime_error {
 public:
  explicit HttpError(const std::string& what, HttpFailure kind = HttpFailure::other)
      : std::runtime_error(what), kind_(kind) {}
  HttpFailure kind() const { return kind_; }

 private:
  HttpFailure kind_;
};

// What to do with the body a response already holds once the head of the
// next answer has arrived (before its first byte of body).
enum class BodyStart { replace, append, refuse };
using HeadCheck = std::function<BodyStart(const HttpResponse& head)>;

// Bytes of the body received so far and the announced total (-1 when unknown).
using ProgressFn = std::function<void(std::int64_t received, std::int64_t total)>;

// One worker's HTTP client: a single reused transfer handle, so sequential
// calls keep their connection to each host. Not for use by two threads.
class HttpSession {
 public:
  HttpSession(HttpOptions options, std::stop_token stop);
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;
  HttpSession(HttpSession&&) noexcept;
  HttpSession& operator=(HttpSession&&) noexcept;

  HttpResponse get(const std::string& url, const Headers& request_headers, const TransferLimits& limits,
                   const ProgressFn& progress = {});

  // One GET into `into`: its head fields are the new answer's, its body is
  // replaced, kept and appended to, or the transfer refused as `check`
  // decides (replaced when there is no check). When the request fails, `into`
  // keeps whatever arrived, and the HttpError tells why.
  // Past `limits` the request fails.
  void fetch(const std::string& url, const Headers& request_headers, HttpResponse& into, const TransferLimits& limits,
             const ProgressFn& progress, const HeadCheck& check);

  const HttpOptions& options() const;
  std::stop_token stop_token() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane
