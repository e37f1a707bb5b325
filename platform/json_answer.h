#pragma once

#include <nlohmann/json.hpp>

#include "platform/http_session.h"

namespace quorvane {

// Decodes an answer by its declared charset and parses it whole as JSON.
// Throws AnswerError (platform/answer_error.h), as the functions below do,
// when the body is not one JSON document or nests too deep for the program
// to handle (platform/json_document.h).
nlohmann::json parse_json_answer(const HttpResponse& response, const std::string& url);

// The member `key` of an object; throws naming the key when it is missing.
const nlohmann::json& member(const nlohmann::json& object, const char* key);

// The member `key` of an object, which must be an array.
const nlohmann::json& array_member(const nlohmann::json& object, const char* key);

// A page count: must be a JSON integer of any size (3.0, 1e2 and "3" are
// not). One beyond the 64-bit range counts as the nearest value in it: more
// pages than can ever be walked, or none.
std::int64_t page_count(const nlohmann::json& value, const char* key);

}  // namespace quorvane
