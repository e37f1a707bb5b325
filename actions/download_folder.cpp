/*
 * Turns the text typed for a folder into a path, and looks up the home folder that a leading "~"
 * stands for. The text is trimmed of blanks at both ends first; what remains decides between the
 * working folder, the home folder and a path below one of them. Trimming works on UTF-8 bytes, so
 * the blank helpers answer with a length in bytes, 0 meaning no blank.
 */
#include "actions/download_folder.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "actions/action_errors.h"
#include "files/file_names.h"

namespace quorvane {
namespace {

bool is_separator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

// Blanks typed or pasted around a path: ASCII white space, the no-break
// space and the ideographic space of Chinese input.
std::size_t blank_at(std::string_view text, std::size_t at) {
  constexpr std::string_view ascii = " \t\r\n\v\f";
  if (ascii.find(text[at]) != std::string_view::npos) return 1;
  for (const std::string_view wide : {std::string_view("\xC2\xA0"), std::string_view("\xE3\x80\x80")}) {
    if (text.substr(at, wide.size()) == wide) return wide.size();
  }
  return 0;
}

// Tries each length a blank can have and accepts it only if blank_at finds a blank of exactly that
// length, so that it ends at `end`. For "\xC2\xA0", size 1 sees a lone \xA0, which is no blank,
// and size 2 matches.
std::size_t blank_before(std::string_view text, std::size_t end) {
  for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
    if (end >= size && blank_at(text, end - size) == size) return size;
  }
  return 0;
}

}  // namespace

std::string_view trim_blanks(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t blank = blank_at(text, start);
    if (blank == 0) break;
    start += blank;
  }
  std::size_t end = text.size();
  while (end > start) {
    const std::size_t blank = blank_before(text, end);
    if (blank == 0) break;
    end -= blank;
  }
  return text.substr(start, end - start);
}

std::filesystem::path download_folder_from_text(std::string_view typed_utf8,
                                                const std::filesystem::path& working_folder,
                                                const std::filesystem::path& home_folder) {
  const std::string_view text_utf8 = trim_blanks(typed_utf8);
  if (text_utf8.empty()) return working_folder;
  const bool from_home = text_utf8.front() == '~' && (text_utf8.size() == 1 || is_separator(text_utf8[1]));
  // An absolute path on the right of operator/ replaces the left side, so absolute text ignores
  // the working folder.
  if (!from_home) return working_folder / path_from_utf8(text_utf8);
  if (home_folder.empty()) {
    throw InputError("the home folder is not known, so " + std::string(text_utf8) + " names no folder", "找不到主目录");
  }
  // Skips "~" and its separator: "~/Music" leaves "Music", "~/" leaves nothing. The min keeps
  // substr in range for "~" alone.
  const std::string_view rest = text_utf8.substr(std::min<std::size_t>(2, text_utf8.size()));
  return rest.empty() ? home_folder : home_folder / path_from_utf8(rest);
}

std::filesystem::path user_home_folder() {
#ifdef _WIN32
  // Wide, so that a profile folder in any script comes through whole.
  std::wstring home(MAX_PATH, L'\0');
  DWORD length = GetEnvironmentVariableW(L"USERPROFILE", home.data(), static_cast<DWORD>(home.size()));
  if (length > home.size()) {  // too small: the length asked for includes the terminator
    home.resize(length);
    length = GetEnvironmentVariableW(L"USERPROFILE", home.data(), static_cast<DWORD>(home.size()));
  }
  // 0 means not set or empty; a length that still does not fit means the value grew between the
  // two calls.
  if (length == 0 || length >= home.size()) return {};
  home.resize(length);
  return std::filesystem::path(home);
#else
  const char* home = std::getenv("HOME");
  return home != nullptr ? std::filesystem::path(home) : std::filesystem::path();
#endif
}

}  // namespace quorvane
