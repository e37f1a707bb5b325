#pragma once

#include <string>

#include "platform/http_session.h"

namespace quorvane {

// An answer came, but with an error status that ends the action.
class HttpStatusError : public HttpError {
 public:
  HttpStatusError(long status, const std::string& what) : HttpError(what), status_(status) {}
  long status() const { return status_; }

 private:
  long status_;
};

}  // namespace quorvane
