#pragma once

#include <stdexcept>

namespace quorvane {

// The platform answered, but not with what the action needs: no JSON, or a
// key missing or of another kind.
class AnswerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quorvane
