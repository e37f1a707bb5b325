#pragma once

#include <string>

namespace quorvane {

// The two peers of the program: the public web site (album search) and the
// mobile API server (track pages). Each is a scheme and a host, with an
// optional port and no trailing slash. The app uses the bases compiled into
// the build; tests and the demo point them at loopback.
struct Endpoints {
  std::string web_base;
  std::string mobile_api_base;
};

}  // namespace quorvane
