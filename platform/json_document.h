#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quorvane {

// Far deeper than any answer of the platform, and shallow enough that
// turning any value into text stays well inside a 1 MiB thread stack.
constexpr std::size_t kMaxJsonDepth = 256;

// The text is not one JSON document, or nests deeper than allowed.
class JsonTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses valid UTF-8 text as one whole JSON document. Arrays and objects may
// nest at most `max_depth` deep. An integer too large for 64 bits stays an
// integer, kept as its digits (see is_big_integer).
nlohmann::json parse_json_document(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

// Whether the value is an integer of the JSON text beyond 64 bits. It is held
// as a binary value of its own subtype, which JSON text never yields otherwise.
bool is_big_integer(const nlohmann::json& value);

// The digits of such an integer exactly as written, with its sign.
std::string big_integer_digits(const nlohmann::json& value);

}  // namespace quorvane
