#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/catalogue.h"
#include "sim/exchange.h"

namespace quorvane::sim {

// The audio platform on loopback: a "web" server (album search, HTTPS by
// default) and a "mobile" server (track pages and audio, plain HTTP), each
// on its own random port of 127.0.0.1. Both keep connections alive for
// thousands of requests, as clients reuse one connection per host.
class FakePlatform {
 public:
  struct Options {
    bool web_https = true;
    Catalogue catalogue = demo_catalogue();
    AnswerObserver on_answer_sent{};
    // 0: a free port; a program built with fixed bases needs fixed ones.
    int web_port = 0;
    int mobile_port = 0;
  };

  FakePlatform();
  // Starts both servers; returns once they listen.
  explicit FakePlatform(Options options);
  // Stops both servers, ends stalls and streams in flight, and joins.
  ~FakePlatform();
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  std::string web_base() const;         // "https://127.0.0.1:PORT" (http when not web_https)
  std::string mobile_api_base() const;  // "http://127.0.0.1:PORT"
  // PEM file with the CA that signed the web server's certificate; removed
  // with the platform. Empty when the web server speaks plain HTTP.
  std::string ca_file() const;

  // Applies to every request of both servers from now on; thread-safe.
  void set_handler(Handler handler);

  // Every request so far, in arrival order.
  std::vector<Request> requests() const;
  // Also counts every request's attempt afresh.
  void clear_requests();
  // Distinct client connections (remote ports) among the requests recorded
  // for `server` ("web" or "mobile"); clear_requests() starts it afresh.
  std::size_t connections(std::string_view server) const;

  const Catalogue& catalogue() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane::sim
