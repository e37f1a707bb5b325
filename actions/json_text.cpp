#include "actions/json_text.h"

namespace quorvane {

std::string json_text(const nlohmann::json& value) {
  if (value.is_string()) {
    return value.get<std::string>();
  }
  // Compact form; invalid UTF-8 cannot occur since answers are repaired first.
  return value.dump();
}

}  // namespace quorvane
