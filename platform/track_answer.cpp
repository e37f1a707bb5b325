/*
 * Judges status and body together: a 206 with bytes passes, a 200 with none fails.
 */
#include "platform/track_answer.h"

namespace quorvane {

bool is_track_answer(const HttpResponse& response) {
  const bool success = response.status >= 200 && response.status <= 299;
  const bool bodiless = response.status == 204 || response.status == 205;
  return success && !bodiless && !response.body.empty();
}

}  // namespace quorvane
