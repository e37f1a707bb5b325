/*
 * Ties libcurl's global set-up to one object's lifetime; when set-up throws, no clean-up runs.
 */
#include "platform/curl_global.h"

#include <curl/curl.h>

#include <stdexcept>

namespace quorvane {

CurlGlobal::CurlGlobal() {
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    throw std::runtime_error("cannot initialise libcurl");
  }
}

CurlGlobal::~CurlGlobal() { curl_global_cleanup(); }

}  // namespace quorvane
