/*
 * Checks how titles become file names and how names and paths convert to and from UTF-8. A table
 * of titles runs through one parameterised test, which compares the exact name and then checks
 * rules that must hold for any name. The tests of RunFileNames depend on the order of claims,
 * since each claim is remembered and affects the later ones. The expected lengths all come from
 * one limit of 255 bytes for the whole name, counted in UTF-8 bytes and not in characters.
 */
#include "files/file_names.h"

#include "files/device_names.h"
#include "files/utf8_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quorvane {
namespace {

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

const std::string han = "\xE4\xB8\xAD";          // 中, 3 bytes
const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD

// The label becomes part of the GoogleTest name, so it must be unique and hold only letters,
// digits and underscores.
struct NameCase {
  std::string label;
  std::string title;
  std::string expected;
};

// Of the 255 bytes, ".mp3" takes 4 and leaves 251 for the title. Cuts fall between characters: 62
// emoji of 4 bytes make 248, and a 63rd would make 252. Each invalid byte turns into a 3-byte
// replacement before the cut, so 100 of them shrink to 83. In the last case "_", "CON" and 247
// spaces fill the 251. Literals such as "a\x01" "b" are split because the hex escape would
// otherwise take in the b, and the NUL title needs its length given.
std::vector<NameCase> name_cases() {
  // clang-format off
  return {
      {"plain", "Track 01 - Intro", "Track 01 - Intro.mp3"},
      {"separators", "a/b\\c", "a_b_c.mp3"},
      {"less", "a<b", "a_b.mp3"},
      {"greater", "a>b", "a_b.mp3"},
      {"colon", "a:b", "a_b.mp3"},
      {"quote", "a\"b", "a_b.mp3"},
      {"pipe", "a|b", "a_b.mp3"},
      {"question", "a?b", "a_b.mp3"},
      {"star", "a*b", "a_b.mp3"},
      {"control_01", "a\x01" "b", "a_b.mp3"},
      {"control_1f", "a\x1f" "b", "a_b.mp3"},
      {"tab", "a\tb", "a_b.mp3"},
      {"newline", "a\nb", "a_b.mp3"},
      {"nul_byte", std::string("a\0b", 3), "a_b.mp3"},
      {"kept_punctuation", "It's #1 (live) [remix] & more!", "It's #1 (live) [remix] & more!.mp3"},
      {"chinese_kept", "\xE4\xB8\xAD\xE6\x96\x87\xE6\xAD\x8C", "\xE4\xB8\xAD\xE6\x96\x87\xE6\xAD\x8C.mp3"},
      {"empty", "", "_.mp3"},
      {"mp3_title", "a.mp3", "a.mp3.mp3"},
      {"device_lower", "con", "_con.mp3"},
      {"device_mixed", "CoN", "_CoN.mp3"},
      {"device_prn", "PRN", "_PRN.mp3"},
      {"device_aux", "aUx", "_aUx.mp3"},
      {"device_nul", "nul", "_nul.mp3"},
      {"device_com1_ext", "COM1.txt", "_COM1.txt.mp3"},
      {"device_com9", "com9", "_com9.mp3"},
      {"device_lpt1", "Lpt1", "_Lpt1.mp3"},
      {"device_superscript", "COM\xC2\xB2", "_COM\xC2\xB2.mp3"},
      {"device_trailing_space", "nul .live", "_nul .live.mp3"},
      {"device_double_ext", "aux.a.b", "_aux.a.b.mp3"},
      {"not_device_com10", "COM10", "COM10.mp3"},
      {"not_device_com0", "COM0", "COM0.mp3"},
      {"not_device_console", "CONSOLE", "CONSOLE.mp3"},
      {"not_device_suffix", "con_x", "con_x.mp3"},
      {"not_device_prefix", "xcon", "xcon.mp3"},
      {"not_device_leading_space", " con", " con.mp3"},
      {"invalid_byte", "a\xFF" "b", "a" + replacement + "b.mp3"},
      {"truncated_sequence", "a\xE4\xB8", "a" + replacement + replacement + ".mp3"},
      {"overlong_slash", "\xC0\xAF", replacement + replacement + ".mp3"},
      {"surrogate", "\xED\xA0\x80", repeated(replacement, 3) + ".mp3"},
      {"ascii_cut", repeated("a", 300), repeated("a", 251) + ".mp3"},
      // 83 characters are 249 bytes; an 84th would pass the 251 left for the title.
      {"chinese_cut", repeated(han, 100), repeated(han, 83) + ".mp3"},
      {"emoji_cut", repeated("\xF0\x9F\x8E\xB5", 70), repeated("\xF0\x9F\x8E\xB5", 62) + ".mp3"},
      {"cut_after_invalid", repeated("\xFF", 100), repeated(replacement, 83) + ".mp3"},
      // Only the cut leaves "CON" and spaces before the first dot.
      {"device_after_cut", "CON" + repeated(" ", 300) + "x", "_CON" + repeated(" ", 247) + ".mp3"},
  };
  // clang-format on
}

// Names the case, not its bytes, in test names and failures.
void PrintTo(const NameCase& name_case, std::ostream* out) { *out << name_case.label; }

class Mp3FileName : public testing::TestWithParam<NameCase> {};

TEST_P(Mp3FileName, MakesTheExpectedSafeName) {
  const std::string name = mp3_file_name(GetParam().title);
  EXPECT_EQ(name, GetParam().expected);

  // These checks do not rely on the table, so a wrong expected value cannot hide a broken rule.
  // Text that valid_utf8 returns unchanged had nothing to replace.
  EXPECT_EQ(valid_utf8(name), name) << "not valid UTF-8";
  EXPECT_LE(name.size(), max_file_name_bytes);
  EXPECT_TRUE(name.ends_with(".mp3"));
  EXPECT_FALSE(is_reserved_device_name(name));
  for (const char c : name) {
    // The cast matters where char is signed: bytes of multi-byte characters would be negative
    // there and count as control characters.
    EXPECT_FALSE(static_cast<unsigned char>(c) < 32 ||
                 std::string_view("/\\<>:\"|?*").find(c) != std::string_view::npos)
        << "forbidden character " << static_cast<int>(c);
  }
}

INSTANTIATE_TEST_SUITE_P(Titles, Mp3FileName, testing::ValuesIn(name_cases()),
                         [](const testing::TestParamInfo<NameCase>& info) { return info.param.label; });

TEST(RunFileNames, NumbersRepeatedNamesIgnoringCase) {
  RunFileNames names;
  EXPECT_EQ(names.claim("x"), "x.mp3");
  EXPECT_EQ(names.claim("x"), "x (2).mp3");
  // The count goes on across spellings, but the returned name keeps the case of its own title.
  EXPECT_EQ(names.claim("X"), "X (3).mp3");
  // Its own name is taken by the second "x" already.
  EXPECT_EQ(names.claim("x (2)"), "x (2) (2).mp3");
  // An unrelated title gets no number, whatever was claimed before it.
  EXPECT_EQ(names.claim("y"), "y.mp3");
  // Different titles that clean up to the same name.
  EXPECT_EQ(names.claim("a/b"), "a_b.mp3");
  EXPECT_EQ(names.claim("a:b"), "a_b (2).mp3");
  EXPECT_EQ(names.claim("con"), "_con.mp3");
  // " (2)" already keeps the name from being a device, so no "_" is needed.
  EXPECT_EQ(names.claim("CON"), "CON (2).mp3");
}

// Pairs that case-insensitive file systems take for one name; on Windows the
// system's own upper case decides, elsewhere our table.
TEST(RunFileNames, NumbersNamesThatDifferOnlyInCase) {
  // clang-format off
  const std::vector<std::pair<std::string, std::string>> same_names = {
      {"\xC3\x89mile", "\xC3\xA9mile"},                          // Émile / émile
      {"\xC5\xB8", "\xC3\xBF"},                                  // Ÿ / ÿ
      {"\xCE\xA9mega", "\xCF\x89mega"},                          // Ωmega / ωmega
      {"\xCE\xA3", "\xCF\x82"},                                  // Σ / final ς
      {"\xD0\x9F\xD1\x80\xD0\xB8", "\xD0\xBF\xD0\xA0\xD0\x98"},  // При / пРИ
      {"\xD0\x81", "\xD1\x91"},                                  // Ё / ё
      {"\xC4\x8C" "esk\xC3\xBD", "\xC4\x8D" "ESK\xC3\x9D"},      // Český / čESKÝ
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xC5\x82\xC3\x93" "D\xC5\xB9"},  // Łódź / łÓDŹ
      {"\xEF\xBC\xA1\xEF\xBC\xA2", "\xEF\xBD\x81\xEF\xBD\x82"},  // fullwidth ＡＢ / ａｂ
      {"\xD4\xB1\xD6\x80", "\xD5\xA1\xD5\x90"},                  // Armenian Ար / աՐ
      {"\xC7\x84", "\xC7\x86"},                                  // Ǆ / ǆ
  };
  // clang-format on
  for (const auto& [first, second] : same_names) {
    // A new object for each pair, so the second name gets (2) whatever the earlier pairs claimed.
    RunFileNames names;
    EXPECT_EQ(names.claim(first), first + ".mp3");
    EXPECT_EQ(names.claim(second), second + " (2).mp3") << first << " vs " << second;
  }
  // One object takes all the names below, so each must differ from all those before it; a wrong
  // match would show up as a number.
  RunFileNames names;
  EXPECT_EQ(names.claim("\xC3\x97"), "\xC3\x97.mp3");  // × has no lower case
  // U+00D7 and U+00F7 lie 0x20 apart, like the accented Latin letters around them and their other
  // case, so a rule that shifts the whole range would wrongly join the two signs.
  EXPECT_EQ(names.claim("\xC3\xB7"), "\xC3\xB7.mp3");  // ÷ has no upper case
  EXPECT_EQ(names.claim("a"), "a.mp3");
  EXPECT_EQ(names.claim("\xC3\xA1"), "\xC3\xA1.mp3");  // á is not a
  EXPECT_EQ(names.claim("\xC3\x9F"), "\xC3\x9F.mp3");  // ß is not "ss"
  EXPECT_EQ(names.claim("ss"), "ss.mp3");
  EXPECT_EQ(names.claim("\xE4\xB8\xAD"), "\xE4\xB8\xAD.mp3");  // 中 and 仲 differ
  EXPECT_EQ(names.claim("\xE4\xBB\xB2"), "\xE4\xBB\xB2.mp3");
}

TEST(RunFileNames, NumberedLongNamesStillFit) {
  RunFileNames names;
  EXPECT_EQ(names.claim(repeated("a", 300)), repeated("a", 251) + ".mp3");
  // The number is cut room too: " (2)" takes 4 bytes, so 247 + 4 + 4 gives 255 again.
  EXPECT_EQ(names.claim(repeated("a", 300)), repeated("a", 247) + " (2).mp3");
  // Titles that differ only past the cut.
  EXPECT_EQ(names.claim(repeated("a", 300) + "b"), repeated("a", 247) + " (3).mp3");

  EXPECT_EQ(names.claim(repeated(han, 100)), repeated(han, 83) + ".mp3");
  const std::string second = names.claim(repeated(han, 100));
  // With 83 characters the name would have 249 + 4 + 4 = 257 bytes; with 82 it has 254. The byte
  // left over stays unused, as a character is not split.
  EXPECT_EQ(second, repeated(han, 82) + " (2).mp3");
  EXPECT_LE(second.size(), max_file_name_bytes);

  // These ten take the plain name and the numbers 2 to 10, so the next claim is the first with
  // two-digit 11.
  for (int i = 0; i < 10; ++i) names.claim(repeated("b", 260));
  const std::string eleventh = names.claim(repeated("b", 260));
  // " (11)" has 5 bytes, one more than a single-digit number, so the title loses one more: 246 + 5
  // + 4 = 255.
  EXPECT_EQ(eleventh, repeated("b", 246) + " (11).mp3");
  EXPECT_EQ(eleventh.size(), max_file_name_bytes);
}

TEST(Utf8Path, RoundTripsWithoutACodePage) {
  const std::string text = "Music/\xE4\xB8\xAD\xE6\x96\x87/\xC3\x89t\xC3\xA9.mp3";
  // The path is taken apart between the two conversions, so the separators must be recognised and
  // the bytes of each part kept.
  EXPECT_EQ(path_to_utf8(path_from_utf8(text).filename()), "\xC3\x89t\xC3\xA9.mp3");
  EXPECT_EQ(path_to_utf8(path_from_utf8(text).parent_path().filename()), "\xE4\xB8\xAD\xE6\x96\x87");
#ifdef _WIN32
  // Windows paths are wide, so the UTF-8 bytes must arrive as UTF-16 and not go through the
  // system's code page.
  EXPECT_EQ(path_from_utf8("\xE4\xB8\xAD\xE6\x96\x87.mp3").native(), L"\u4E2D\u6587.mp3");
#else
  // Elsewhere the native path is the byte string itself and must come through unchanged.
  EXPECT_EQ(path_from_utf8(text).native(), text);
#endif
}

TEST(DownloadPathText, JoinsWithTheNativeSeparator) {
#ifdef _WIN32
  EXPECT_EQ(download_path_text(path_from_utf8("C:\\Music"), "x.mp3"), "C:\\Music\\x.mp3");
  // A folder that already ends in a separator gets no second one.
  EXPECT_EQ(download_path_text(path_from_utf8("C:\\Music\\"), "x.mp3"), "C:\\Music\\x.mp3");
  // Forward slashes in the folder stay as they were given.
  EXPECT_EQ(download_path_text(path_from_utf8("C:/Music/"), "x.mp3"), "C:/Music/x.mp3");
  EXPECT_EQ(download_path_text(path_from_utf8("D:\\\xE4\xB8\xAD"), "\xE6\x96\x87.mp3"),
            "D:\\\xE4\xB8\xAD\\\xE6\x96\x87.mp3");
#else
  EXPECT_EQ(download_path_text("/home/me/Music", "x.mp3"), "/home/me/Music/x.mp3");
  EXPECT_EQ(download_path_text("/home/me/Music/", "x.mp3"), "/home/me/Music/x.mp3");
  EXPECT_EQ(download_path_text(path_from_utf8("/\xE4\xB8\xAD"), "\xE6\x96\x87.mp3"), "/\xE4\xB8\xAD/\xE6\x96\x87.mp3");
#endif
  // With no folder the bare name comes back; a leading separator would point to the root.
  EXPECT_EQ(download_path_text("", "x.mp3"), "x.mp3");
}

}  // namespace
}  // namespace quorvane
