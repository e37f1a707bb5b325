#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string>

#include "platform/headers.h"

namespace quorvane {

struct HttpOptions {
  // Extra CA certificates (PEM file); empty means the system's store.
  std::string ca_bundle;
  std::chrono::milliseconds connect_timeout{std::chrono::seconds(20)};
  // An answer that delivers less than one byte a second for this long has stalled.
  std::chrono::seconds low_speed_time{std::chrono::seconds(30)};
  long max_redirects = 10;
};

struct HttpResponse {
  long status = 0;
  std::string content_type;
  std::string body;
};

// The request did not complete: no answer, a broken connection, a body cut
// short, a refused redirect, or a stop request.
class HttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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

  HttpResponse get(const std::string& url, const Headers& request_headers,
                   const ProgressFn& progress = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane
