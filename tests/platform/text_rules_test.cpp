// The byte-exact rules of the platform client: percent-encoding, URLs,
// charset decoding and page counts.
#include <gtest/gtest.h>

#include <limits>

#ifdef _WIN32
#include <windows.h>
#endif

#include <nlohmann/json.hpp>

#include "platform/charset.h"
#include "platform/json_answer.h"
#include "platform/json_document.h"
#include "platform/percent_encoding.h"
#include "platform/platform_urls.h"

namespace quorvane {
namespace {

struct EncodingCase {
  std::string text;
  std::string encoded;
};

// Letters, digits, '-', '.', '_', '~' and '/' pass unchanged; each other byte in the cases becomes
// '%' and two upper-case hex digits, so a space is "%20" and a plus "%2B". The work is done on
// UTF-8 bytes: 有 is E6 9C 89 and yields three escapes. Encoding twice changes the text, as the '%'
// of "a%20b" turns into "%25", so callers must encode exactly once.
TEST(PercentEncoding, EncodesEveryByteButUnreservedAndSlash) {
  // clang-format off
  const std::vector<EncodingCase> cases = {
      {"a b/c", "a%20b/c"},
      {"", ""},
      {"AZaz09-._~/", "AZaz09-._~/"},
      {"+", "%2B"},
      {"a%20b", "a%2520b"},
      {"有声", "%E6%9C%89%E5%A3%B0"},
      {"&=#?", "%26%3D%23%3F"},
      {std::string("\x00\x7f\xff", 3), "%00%7F%FF"},
  };
  // clang-format on
  for (const EncodingCase& c : cases) {
    EXPECT_EQ(percent_encode(c.text), c.encoded) << c.text;
  }
}

TEST(PlatformUrls, AreJoinedExactly) {
  // The keyword comes in already encoded and is pasted as it is: "a%20b/c" must not turn into
  // "a%2520b/c". Without a page the parameter is left out altogether.
  EXPECT_EQ(album_search_url("https://w.test", "a%20b/c", std::nullopt),
            "https://w.test/revision/search?core=album&kw=a%20b/c"
            "&spellchecker=true&rows=20&condition=relation&device=iPhone");
  // An empty keyword still leaves "kw=" in place, and a given page goes between kw and
  // spellchecker. The comparison is of whole strings, so the order of parameters counts.
  EXPECT_EQ(album_search_url("https://w.test", "", 12),
            "https://w.test/revision/search?core=album&kw=&page=12"
            "&spellchecker=true&rows=20&condition=relation&device=iPhone");
  EXPECT_EQ(album_track_page_url("http://1.2.3.4:8", "12345", 3),
            "http://1.2.3.4:8/mobile/v1/album/track/ts-1534855383505?albumId=12345"
            "&device=android&isAsc=true&isQueryInvitationBrand=true&pageId=3"
            "&pageSize=20&pre_page=0");
}

// Unlike the search keyword, the album id is encoded by the URL function itself, so an id with '&'
// or '=' in it remains one value of albumId and adds no second pageId.
TEST(PlatformUrls, AlbumIdCannotInjectQueryParameters) {
  const std::string url = album_track_page_url("http://h", "1&pageId=9#x y?", 1);
  // Matching up to "&device" shows that the encoded value ends just where the next real parameter
  // begins.
  EXPECT_NE(url.find("albumId=1%26pageId%3D9%23x%20y%3F&device"), std::string::npos) << url;
  // A raw '#' would start the fragment, and everything after it would not be sent to the server.
  EXPECT_EQ(url.find('#'), std::string::npos);
}

// Each replacement is U+FFFD, three bytes in UTF-8; a count of 0 gives an empty string.
std::string replacements(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "\xef\xbf\xbd";
  return out;
}

struct CharsetCase {
  std::string body, content_type, expected;
};

// A failure is labelled with the content type, because the bodies hold raw bytes that may not
// print.
void expect_decoded(const std::vector<CharsetCase>& cases) {
  for (const CharsetCase& c : cases) {
    EXPECT_EQ(decode_to_utf8(c.body, c.content_type), c.expected) << c.content_type;
  }
}

// The same on every system: iconv's decoders on Linux, the code pages (and
// UTF-16/32 by hand) on Windows.
TEST(Charset, DecodesByDeclaredCharsetAndReplacesBadBytes) {
  // clang-format off
  expect_decoded({
      {"caf\xc3\xa9", "application/json", "caf\xc3\xa9"},
      {"caf\xc3\xa9", "application/json; charset=UTF-8", "caf\xc3\xa9"},
      {"caf\xe9", "text/html; charset=ISO-8859-1", "caf\xc3\xa9"},
      {"caf\xe9", "text/html; Charset=\"latin1\"", "caf\xc3\xa9"},
      {"\xd3\xd0\xc9\xf9", "application/json;charset=gbk", "有声"},
      {"\xd3\xd0\xc9\xf9", "application/json;charset=GB2312", "有声"},
      {"\xd3\xd0\xc9\xf9", "application/json;charset=GB18030", "有声"},
      {"\xa4\x40", "application/json; charset=Big5", "一"},
      {"\x82\xa0", "application/json; charset=Shift_JIS", "あ"},
      {"\xb0\xa1", "application/json; charset=EUC-KR", "가"},
      {"\xcf\xf0\xe8\xe2\xe5\xf2", "application/json; charset=windows-1251", "Привет"},
      {"\xf0\xd2\xc9\xd7\xc5\xd4", "application/json; charset=KOI8-R", "Привет"},
      {"\x80", "application/json; charset=windows-1252", "€"},
      {"\xb1", "application/json; charset=ISO-8859-2", "ą"},
      {"\xa4", "application/json; charset=iso-8859-15", "€"},
      {std::string("A\0\x09\x67", 4), "application/json; charset=UTF-16LE", "A有"},
      {std::string("\0A\x67\x09", 4), "application/json; charset=utf-16be", "A有"},
      {std::string("\xff\xfe" "A\0", 4), "application/json; charset=UTF-16", "A"},
      {std::string("\xfe\xff" "\0A", 4), "application/json; charset=UTF-16", "A"},
      {std::string("A\0\0\0\x09\x67\0\0", 8), "application/json; charset=UTF-32LE", "A有"},
      {std::string("A\0B", 3), "application/json; charset=UTF-16LE", "A\xef\xbf\xbd"},
      {"A\xe9", "application/json; charset=us-ascii", "A\xef\xbf\xbd"},
      {"a\xffz", "application/json", "a\xef\xbf\xbdz"},
      {"a\xc3", "application/json; charset=utf-8", "a\xef\xbf\xbd"},
      {"a\xffz", "application/json; charset=no-such-charset", "a\xef\xbf\xbdz"},
      {"\xd3\xd0\xff", "application/json; charset=gbk", "有\xef\xbf\xbd"},
      {"\xd3\xd0\xc9", "application/json; charset=gbk", "有\xef\xbf\xbd"},
      {"\xd3\x0a", "application/json; charset=gbk", "\xef\xbf\xbd\n"},
      {"\xa4\x40\xff", "application/json; charset=big5", "一\xef\xbf\xbd"},
      // Unknown on Windows, iconv's alias of UTF-8 here: both pass bytes on
      // as UTF-8, which must then be valid.
      {"a\xf4\x90\x80\x80z", "application/json; charset=ISO-10646/UTF8/", "a" + replacements(4) + "z"},
  });
  // clang-format on
}

#ifdef _WIN32
// D8 3D DE 00 is a surrogate pair and joins into U+1F600, while D8 00 without a partner gives a
// single mark. A byte order mark is consumed and does not show in the output. Two bytes left over
// at the end of UTF-32 give two marks, one per byte.
TEST(Charset, UnicodeFormsReplaceWhatIsNoCharacter) {
  // clang-format off
  expect_decoded({
      // A lone surrogate, a pair, and a value above U+10FFFF.
      {std::string("\0A\xd8\0\0B", 6), "application/json; charset=UTF-16BE", "A\xef\xbf\xbd" "B"},
      {std::string("\xd8\x3d\xde\x00", 4), "application/json; charset=UTF-16BE", "\xf0\x9f\x98\x80"},
      {std::string("\0\0\0A\x7f\xff\xff\xff\0\0\0B", 12), "application/json; charset=UCS-4",
       "A\xef\xbf\xbd" "B"},
      {std::string("\0\0\xfe\xff\0\0\0A", 8), "application/json; charset=UTF-32", "A"},
      {std::string("A\0\0\0\x41\0", 6), "application/json; charset=UTF-32LE", "A" + replacements(2)},
      // Known to us but not to this system's code pages: as an unknown charset.
      {"\x0e", "application/json; charset=ISO-2022-CN-EXT", "\x0e"},
  });
  // clang-format on
}

// Wine has no code page 54936; Windows has had it since XP.
TEST(Charset, Gb18030FourByteCharacters) {
  if (!IsValidCodePage(54936)) {
    GTEST_SKIP() << "this system has no GB18030 code page (Wine): its two-byte part decodes as GBK";
  }
  // Four-byte sequences reach characters that GBK's two bytes do not: 81 30 81 30 is U+0080, and
  // 90 30 81 30 is U+10000, the first one beyond the 16-bit range.
  expect_decoded({{"\x81\x30\x81\x30", "application/json; charset=gb18030", "\xc2\x80"},
                  {"\x90\x30\x81\x30", "application/json; charset=gb18030", "\xf0\x90\x80\x80"}});
}
#else
// Some inputs here are also in the Windows test but with other results, so the two lists cannot be
// merged. The UCS-4 value 7FFFFFFF takes six bytes in the old long form of UTF-8; none of them is
// valid today, hence six marks instead of one. The lone 0x0E is replaced here and kept there.
TEST(Charset, IconvDecodersOfTheirOwn) {
  expect_decoded({
      // Decoders that report a bad byte only after consuming all input.
      {"\x0e", "application/json; charset=ISO-2022-CN-EXT", "\xef\xbf\xbd"},
      // Decoders whose output is not valid UTF-8 by itself.
      {std::string("\0\0\0A\x7f\xff\xff\xff\0\0\0B", 12), "application/json; charset=UCS-4",
       "A" + replacements(6) + "B"},
      {"\x81\x30\x81\x30", "application/json; charset=gb18030", "\xc2\x80"},
      {"\x90\x30\x81\x30", "application/json; charset=gb18030", "\xf0\x90\x80\x80"},
  });
}
#endif

TEST(Charset, BadBytesAnywhereInALongAnswerAreReplacedOneByOne) {
  // Long runs of ASCII are checked eight bytes at a time: put the bad and the
  // multi-byte ones at every offset around such a step.
  const std::string ascii = "0123456789abcdefghij";
  const std::string bad = replacements(1);
  // The bound is inclusive: with 20 characters, at runs from 0 to 20, and at 20 the tail is empty,
  // so the odd bytes also stand at the very end.
  for (std::size_t at = 0; at <= ascii.size(); ++at) {
    const std::string head = ascii.substr(0, at);
    const std::string tail = ascii.substr(at);
    struct Case {
      std::string in, out;
    };
    // One mark stands for one bad byte, not for one bad sequence: the cut-off E6 9C gives two, and
    // the encoded surrogate ED A0 80 gives three. The complete E6 9C 89 must come through
    // untouched at every offset.
    const std::vector<Case> cases = {
        {head + tail, head + tail},
        {head + "\xff" + tail, head + bad + tail},
        {head + "\xe6\x9c\x89" + tail, head + "\xe6\x9c\x89" + tail},
        {head + "\xe6\x9c" + tail, head + bad + bad + tail},
        {head + "\x80\x80" + tail + "\xc3", head + bad + bad + tail + bad},
        {head + "\xed\xa0\x80" + tail, head + bad + bad + bad + tail},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(decode_to_utf8(c.in, "application/json; charset=utf-8"), c.out) << "at " << at;
    }
  }
}

// How the number is written decides, not its value: "3.0" and "1e2" are whole numbers but throw,
// since only plain integers count. Integers too large for 64 bits are clamped to the nearest limit
// instead of failing, and negative ones such as -2 are returned as they are.
TEST(PageCount, EveryJsonIntegerCountsOthersFail) {
  constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
  const std::vector<std::pair<std::string, std::int64_t>> counts = {
      {"3", 3},
      {"0", 0},
      {"-2", -2},
      {"9223372036854775807", most},
      // Beyond the walkable range: more pages than can ever be walked, or none.
      {"9223372036854775808", most},
      {"18446744073709551615", most},
      {"1000000000000000000000000000000", most},
      {"-9223372036854775809", least},
      {"-1000000000000000000000000000000", least},
  };
  for (const auto& [text, count] : counts) {
    EXPECT_EQ(page_count(parse_json_document(text), "totalPage"), count) << text;
  }
  // "1e30" equals the integer of 31 digits in the table above, yet that one is clamped and this
  // one throws. A parser that turns oversized integers into doubles would lose the difference.
  for (const char* bad : {"3.0", "1e2", "1e30", "-1E30", "1.5", "\"3\"", "null", "true", "[3]"}) {
    EXPECT_THROW(page_count(parse_json_document(bad), "totalPage"), std::runtime_error) << bad;
  }
}

// Wraps a single 1 in depth levels: "[" and "]" with depth 2 give "[[1]]". The 1 also serves as
// the value that the innermost "{\"a\":" needs.
std::string nested(const std::string& open, const std::string& close, std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += "1";
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

// The limit is inclusive, for arrays and objects alike: exactly kMaxJsonDepth levels parse and one
// more throws.
TEST(JsonAnswer, NestingBeyondTheLimitIsNoAnswer) {
  HttpResponse response;
  struct Case {
    std::string body;
    bool parses;
  };
  const std::vector<Case> cases = {
      {nested("[", "]", kMaxJsonDepth), true},
      {nested("{\"a\":", "}", kMaxJsonDepth), true},
      {nested("[", "]", kMaxJsonDepth + 1), false},
      {nested("{\"a\":", "}", kMaxJsonDepth + 1), false},
      // A title that overflowed the worker's stack when shown: 150,000 levels.
      {R"({"docs":[{"id":1,"title":)" + nested("[", "]", 150'000) + "}]}", false},
  };
  for (const Case& c : cases) {
    response.body = c.body;
    if (c.parses) {
      // The dump can be compared with the body directly because the bodies that parse contain no
      // spaces and just one key per object.
      EXPECT_EQ(parse_json_answer(response, "u").dump(), c.body);
    } else {
      // The message is cut to 40 characters, as the longest body has over 300,000.
      EXPECT_THROW(parse_json_answer(response, "u"), std::runtime_error) << c.body.substr(0, 40);
    }
  }
}

TEST(JsonAnswer, ParsesWholeBodyOrFails) {
  HttpResponse response;
  response.body = R"({"a": 9007199254740993, "b": [true, null, "x", -1.5], "a": 2})";
  // Of two equal keys the last one wins, so "a" is 2 and the large number is gone. The dump has no
  // spaces.
  EXPECT_EQ(parse_json_answer(response, "u").dump(), R"({"a":2,"b":[true,null,"x",-1.5]})");
  // A valid start is not enough: text after a complete object fails too, as does an empty body.
  // The exceptions of nlohmann::json do not derive from std::runtime_error, so one that got out
  // unconverted would fail this test.
  for (const char* bad : {"", "<html>", "{\"a\":1} trailing", "{\"a\":", "[1,]", "{\"a\" 1}"}) {
    response.body = bad;
    EXPECT_THROW(parse_json_answer(response, "u"), std::runtime_error) << bad;
  }
}

}  // namespace
}  // namespace quorvane
