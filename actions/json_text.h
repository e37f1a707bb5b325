#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace quorvane {

// How a JSON value shows in a widget: a string unchanged, an integer as its
// exact digits, anything else as its compact JSON text.
std::string json_text(const nlohmann::json& value);

}  // namespace quorvane
