#include "actions/download_folder.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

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

}  // namespace

std::filesystem::path download_folder_from_text(std::string_view text_utf8, const std::filesystem::path& working_folder,
                                                const std::filesystem::path& home_folder) {
  if (text_utf8.empty()) return working_folder;
  const bool from_home = text_utf8.front() == '~' && (text_utf8.size() == 1 || is_separator(text_utf8[1]));
  if (!from_home) return working_folder / path_from_utf8(text_utf8);
  if (home_folder.empty()) {
    throw std::runtime_error("the home folder is not known, so " + std::string(text_utf8) + " names no folder");
  }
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
  if (length == 0 || length >= home.size()) return {};
  home.resize(length);
  return std::filesystem::path(home);
#else
  const char* home = std::getenv("HOME");
  return home != nullptr ? std::filesystem::path(home) : std::filesystem::path();
#endif
}

}  // namespace quorvane
