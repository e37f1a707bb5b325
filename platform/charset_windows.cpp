#include "platform/charset_decoder.h"

#include "platform/unicode_units.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>

namespace quorvane {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr UINT kGb18030 = 54936;
constexpr UINT kEucKr = 51949;

struct CodePageName {
  std::string_view name;
  UINT code_page;
};

// Names answers declare for Windows' code pages, as the IANA registry and
// common use spell them. The ISO-8859 and windows-125x families are matched by
// pattern in code_page_of.
constexpr std::array<CodePageName, 34> kCodePages = {{
    {"gbk", 936},       {"gb2312", 936},    {"cp936", 936},
    {"x-gbk", 936},     {"euc-cn", 936},    {"gb18030", kGb18030},
    {"big5", 950},      {"cp950", 950},     {"x-big5", 950},
    {"shift_jis", 932}, {"shift-jis", 932}, {"sjis", 932},
    {"ms_kanji", 932},  {"cp932", 932},     {"windows-31j", 932},
    {"x-sjis", 932},    {"euc-jp", 20932},  {"euc-kr", kEucKr},
    {"cp949", 949},     {"uhc", 949},       {"ks_c_5601-1987", 949},
    {"latin1", 28591},  {"l1", 28591},      {"iso_8859-1", 28591},
    {"latin2", 28592},  {"koi8-r", 20866},  {"koi8-u", 21866},
    {"cp437", 437},     {"ibm437", 437},    {"cp850", 850},
    {"cp866", 866},     {"ibm866", 866},    {"macintosh", 10000},
    {"tis-620", 874},
}};

std::optional<UINT> number_after(std::string_view name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view digits = name.substr(prefix.size());
  UINT value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
  return value;
}

std::optional<UINT> code_page_of(std::string_view name) {
  for (const CodePageName& entry : kCodePages) {
    if (entry.name == name) return entry.code_page;
  }
  for (const std::string_view prefix : {"iso-8859-", "iso8859-", "iso_8859-"}) {
    if (const auto part = number_after(name, prefix); part && *part >= 1 && *part <= 16) {
      return 28590 + *part;
    }
  }
  for (const std::string_view prefix : {"windows-", "cp"}) {
    if (const auto page = number_after(name, prefix); page && *page >= 1250 && *page <= 1258) {
      return *page;
    }
  }
  return std::nullopt;
}

// Where a system lacks a code page (Wine has neither of these), its nearest
// superset or subset: UHC holds every EUC-KR character at the same bytes, and
// GBK is GB18030's one- and two-byte part (its four-byte characters then
// become U+FFFD).
UINT available(UINT code_page) {
  if (IsValidCodePage(code_page)) return code_page;
  if (code_page == kEucKr) return 949;
  if (code_page == kGb18030) return 936;
  return code_page;
}

bool is_ascii_name(std::string_view name) {
  return name == "us-ascii" || name == "ascii" || name == "ansi_x3.4-1968" || name == "iso646-us";
}

// How many bytes the character starting at `at` takes in the code page, as
// far as the body goes.
std::size_t unit_length(UINT code_page, std::string_view body, std::size_t at) {
  const auto byte = static_cast<unsigned char>(body[at]);
  std::size_t length = 1;
  if (code_page == kGb18030) {
    if (byte >= 0x81 && byte <= 0xFE) {
      const bool four = at + 1 < body.size() && body[at + 1] >= '0' && body[at + 1] <= '9';
      length = four ? 4 : 2;
    }
  } else if (IsDBCSLeadByteEx(code_page, byte)) {
    length = 2;
  }
  return std::min(length, body.size() - at);
}

// Appends the UTF-16 of bytes that decode whole; false when they do not.
bool decode_part(UINT code_page, std::string_view bytes, std::wstring& out) {
  const int size = static_cast<int>(bytes.size());
  const int count = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (count <= 0) return false;
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(count));
  if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size, out.data() + start, count) != count) {
    out.resize(start);
    return false;
  }
  return true;
}

// wchar_t is a UTF-16 code unit on Windows.
void flush(std::string& out, std::wstring& units) {
  append_utf16(out, std::u16string(units.begin(), units.end()));
  units.clear();
}

std::string decode_code_page(std::string_view body, UINT code_page) {
  std::wstring units;
  std::string out;
  // Most answers decode whole at once; only one with a bad sequence is
  // walked character by character, each that does not decode replaced and
  // stepped over by one byte.
  if (body.size() <= INT_MAX && decode_part(code_page, body, units)) {
    flush(out, units);
    return out;
  }
  units.clear();
  std::size_t at = 0;
  while (at < body.size()) {
    const std::size_t length = unit_length(code_page, body, at);
    if (decode_part(code_page, body.substr(at, length), units)) {
      at += length;
      continue;
    }
    flush(out, units);
    out += kReplacement;
    ++at;
  }
  flush(out, units);
  return out;
}

std::string decode_ascii(std::string_view body) {
  std::string out;
  out.reserve(body.size());
  for (const char c : body) {
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
    } else {
      out += kReplacement;
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> decode_with_system(std::string_view body, const std::string& charset) {
  if (const std::optional<UnicodeForm> form = unicode_form_of(charset)) {
    return decode_unicode(body, *form);
  }
  if (is_ascii_name(charset)) {
    return decode_ascii(body);
  }
  const std::optional<UINT> named = code_page_of(charset);
  if (!named) {
    return std::nullopt;
  }
  const UINT code_page = available(*named);
  if (!IsValidCodePage(code_page)) {
    return std::nullopt;
  }
  return decode_code_page(body, code_page);
}

}  // namespace quorvane
