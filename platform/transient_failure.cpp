/*
 * Sorts failures into those worth another try and those that stand, by answer status or by
 * transport failure; whatever is not listed, such as a 501, counts as final.
 */
#include "platform/transient_failure.h"

namespace quorvane {

bool transient_status(long status) {
  switch (status) {
    case 408:
    case 429:
    case 500:
    case 502:
    case 503:
    case 504:
      return true;
    default:
      return false;
  }
}

std::optional<RetryCause> transient_cause(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::connect:
      return RetryCause::connect_failed;
    case HttpFailure::broken:
      return RetryCause::connection_broken;
    case HttpFailure::timed_out:
      return RetryCause::timed_out;
    default:
      return std::nullopt;
  }
}

}  // namespace quorvane
