/*
 * Builds each header set once, on first use, and shares it by reference.
 */
#include "platform/headers.h"

namespace quorvane {

const Headers& headers() {
  static const Headers set{{"user-agent", std::string(kUserAgent)}};
  return set;
}

const Headers& no_headers() {
  static const Headers none;
  return none;
}

}  // namespace quorvane
