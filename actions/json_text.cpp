#include "actions/json_text.h"

#include "platform/json_document.h"

namespace quorvane {

std::string json_text(const nlohmann::json& value) {
  if (value.is_string()) {
    return value.get<std::string>();
  }
  if (is_big_integer(value)) {
    return big_integer_digits(value);
  }
  // Compact form; invalid UTF-8 cannot occur since answers are repaired
  // first, nor deep recursion since their depth is bounded.
  return value.dump();
}

}  // namespace quorvane
