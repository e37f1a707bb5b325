/*
 * Turns the body of an answer into a JSON document and picks typed parts out of it, with every
 * mismatch found here thrown as AnswerError. The lookups return references into the caller's
 * document, so that document must outlive them.
 */
#include "platform/json_answer.h"

#include <algorithm>
#include <limits>

#include "platform/answer_error.h"
#include "platform/charset.h"
#include "platform/json_document.h"

namespace quorvane {

nlohmann::json parse_json_answer(const HttpResponse& response, const std::string& url) {
  try {
    return parse_json_document(decode_to_utf8(response.body, response.content_type));
  } catch (const JsonTextError& error) {
    throw AnswerError("answer of " + url + " is not JSON: " + error.what());
  }
}

const nlohmann::json& member(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) {
    throw AnswerError(std::string("no object holding \"") + key + "\"");
  }
  // Searched with find because operator[] on a const object has undefined behaviour for a missing
  // key.
  const auto found = object.find(key);
  if (found == object.end()) {
    throw AnswerError(std::string("missing key \"") + key + "\"");
  }
  return *found;
}

const nlohmann::json& array_member(const nlohmann::json& object, const char* key) {
  const nlohmann::json& value = member(object, key);
  if (!value.is_array()) {
    throw AnswerError(std::string("\"") + key + "\" is not an array");
  }
  return value;
}

std::int64_t page_count(const nlohmann::json& value, const char* key) {
  using limits = std::numeric_limits<std::int64_t>;
  // Tested first, since is_number_integer also holds for unsigned values; 2^63 would then come out
  // negative instead of as 2^63 - 1.
  if (value.is_number_unsigned()) {
    return static_cast<std::int64_t>(std::min(value.get<std::uint64_t>(), static_cast<std::uint64_t>(limits::max())));
  }
  if (value.is_number_integer()) {
    return value.get<std::int64_t>();
  }
  if (is_big_integer(value)) {
    // Only the sign still matters: "-99999999999999999999" gives the minimum, the same digits
    // without it the maximum.
    return big_integer_digits(value).front() == '-' ? limits::min() : limits::max();
  }
  throw AnswerError(std::string("\"") + key + "\" is not an integer: " + value.dump());
}

}  // namespace quorvane
