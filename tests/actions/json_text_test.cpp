// How a JSON value of an answer shows in a widget.
#include <gtest/gtest.h>

#include "actions/json_text.h"
#include "platform/json_document.h"

namespace quorvane {
namespace {

// Digits must survive where a double would lose them: 9007199254740993 is 2^53 + 1 and would round
// to an even neighbour. Thirty digits fit no 64-bit integer, while 1e30, written with an exponent,
// is shown as floating point.
TEST(JsonText, StringsAsTheyAreIntegersOfAnySizeAsTheirDigits) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"("有声 \"1\"")", "有声 \"1\""},
      {"9007199254740993", "9007199254740993"},
      {"18446744073709551615", "18446744073709551615"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"-123456789012345678901234567890", "-123456789012345678901234567890"},
      {"1e30", "1e+30"},
      {"null", "null"},
      {R"({"a":[1,"b"]})", R"({"a":[1,"b"]})"},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(json_text(parse_json_document(text)), shown) << text;
  }
}

}  // namespace
}  // namespace quorvane
