// An answer of the platform: the first line is its Content-Type, the rest its
// body. Decoding must give valid UTF-8, and a page that parses must be
// readable the way the actions read it, without a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "actions/json_text.h"
#include "files/utf8_text.h"
#include "platform/charset.h"
#include "platform/json_answer.h"

namespace {

using quorvane::HttpResponse;

HttpResponse answer_of(std::string_view input) {
  HttpResponse response;
  const std::size_t line_end = input.find('\n');
  if (line_end == std::string_view::npos) {
    response.body = input;
  } else {
    response.content_type = input.substr(0, line_end);
    response.body = input.substr(line_end + 1);
  }
  return response;
}

// Every value may stand where the actions expect a title, an id or a page
// count; the walk keeps its own stack, as the values may nest deep.
void read_every_value(const nlohmann::json& root) {
  std::vector<const nlohmann::json*> pending{&root};
  while (!pending.empty()) {
    const nlohmann::json& value = *pending.back();
    pending.pop_back();
    const std::string shown = quorvane::json_text(value);
    if (quorvane::valid_utf8(shown) != shown) {
      std::abort();  // widgets and file names take valid UTF-8 only
    }
    try {
      quorvane::page_count(value, "totalPage");
    } catch (const std::runtime_error&) {
    }
    if (value.is_structured()) {
      for (const nlohmann::json& child : value) pending.push_back(&child);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const HttpResponse response = answer_of(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string text = quorvane::decode_to_utf8(response.body, response.content_type);
  if (quorvane::valid_utf8(text) != text) {
    std::abort();
  }
  nlohmann::json answer;
  try {
    answer = quorvane::parse_json_answer(response, "fuzz");
  } catch (const std::runtime_error&) {
    return 0;  // not the JSON we need: the worker ends quietly
  }
  read_every_value(answer);
  return 0;
}
