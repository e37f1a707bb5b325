/*
 * Upper-cases a name by way of UTF-16, which the system's mapping call works on, then folds the
 * result. Each conversion asks the system twice: once without a buffer to learn the length, then
 * again to fill a string of that size. The conversion helpers report failure as an empty string,
 * on which windows_upper_case falls back to its input.
 */
#include "files/name_key.h"

#include <windows.h>

#include <limits>
#include <string>

namespace quorvane {
namespace {

std::wstring wide_from_utf8(std::string_view text) {
  // The system call takes the length as an int and rejects a length of zero, so both cases end
  // here, before the cast.
  if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
  const int size = static_cast<int>(text.size());
  // With this flag malformed UTF-8 fails instead of turning into replacement characters, which
  // could make different names equal.
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
  return wide;
}

std::string utf8_from_wide(const std::wstring& wide) {
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

}  // namespace

std::string windows_upper_case(std::string_view valid_text) {
  const std::wstring wide = wide_from_utf8(valid_text);
  if (wide.empty()) return std::string(valid_text);
  const int size = static_cast<int>(wide.size());
  const int length =
      LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), size, nullptr, 0, nullptr, nullptr, 0);
  if (length <= 0) return std::string(valid_text);
  std::wstring upper(static_cast<std::size_t>(length), L'\0');
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), size, upper.data(), length, nullptr, nullptr,
                    0) != length) {
    return std::string(valid_text);
  }
  std::string text = utf8_from_wide(upper);
  return text.empty() ? std::string(valid_text) : text;
}

std::string file_system_name_key(std::string_view valid_text) {
  // Folding still runs when upper-casing fell back to the unchanged text, so names differing only
  // by case in the built-in table share a key even then.
  return folded_name_key(windows_upper_case(valid_text));
}

}  // namespace quorvane
