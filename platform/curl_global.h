#pragma once

namespace quorvane {

// libcurl's process-wide set-up, done once in main before any worker starts.
class CurlGlobal {
 public:
  CurlGlobal();
  ~CurlGlobal();
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;
};

}  // namespace quorvane
