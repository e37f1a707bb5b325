// The case table that stands for a case-insensitive file system outside Windows.
#include "files/name_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

// Pairs the table joins beyond plain upper- or lower-casing of letters: folding
// joins the first kind, upper-casing the second; a file system that does
// either must not get two tracks under one name.
TEST(FoldedNameKey, JoinsWhatFoldingOrUpperCasingJoins) {
  const std::vector<std::pair<std::string, std::string>> same = {
      {"\xE2\x84\xAA", "k"},                     // Kelvin sign / k
      {"\xC5\xBF", "S"},                         // long s / S
      {"\xC4\xB1", "I"},                         // dotless ı / I
      {"\xC4\xB1", "i"},                         // dotless ı / i
      {"\xE1\xBA\x9E", "\xC3\x9F"},              // ẞ / ß
      {"\xE1\x83\x90", "\xE1\xB2\x90"},          // Georgian ა / Ა
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // Deseret 𐐀 / 𐐨 (outside the 16-bit range)
      {"\xE1\x8E\xA0", "\xEA\xAD\xB0"},          // Cherokee Ꭰ / ꭰ
      {"\xC7\x85", "\xC7\x84"},                  // title-case ǅ / Ǆ
  };
  for (const auto& [first, second] : same) {
    EXPECT_EQ(folded_name_key(first), folded_name_key(second)) << first << " vs " << second;
  }
  const std::vector<std::pair<std::string, std::string>> different = {
      {"\xC3\x9F", "ss"},                // ß is one letter, never two
      {"a", "\xC3\xA1"},                 // á keeps its accent
      {"\xE4\xB8\xAD", "\xE4\xBB\xB2"},  // 中 / 仲
      {"1", "\xEF\xBC\x91"},             // 1 / fullwidth １ (no case)
  };
  for (const auto& [first, second] : different) {
    EXPECT_NE(folded_name_key(first), folded_name_key(second)) << first << " vs " << second;
  }
  EXPECT_EQ(folded_name_key("Track \xE4\xB8\xAD 01.MP3"), "track \xE4\xB8\xAD 01.mp3");
}

}  // namespace
}  // namespace quorvane
