#include "files/file_names.h"

#include "files/device_names.h"
#include "files/name_key.h"
#include "files/utf8_text.h"

namespace quorvane {
namespace {

constexpr std::string_view mp3_extension = ".mp3";

bool is_forbidden_in_file_name(char c) {
  if (static_cast<unsigned char>(c) < 32) return true;
  return std::string_view("/\\<>:\"|?*").find(c) != std::string_view::npos;
}

// The title as valid UTF-8 with every character Windows refuses in a name
// replaced by "_". Bytes of multi-byte characters are all >= 0x80, so a
// byte-wise replacement never touches them.
std::string cleaned_title(std::string_view title_utf8) {
  std::string title = valid_utf8(title_utf8);
  for (char& c : title) {
    if (is_forbidden_in_file_name(c)) c = '_';
  }
  if (title.empty()) title.push_back('_');
  return title;
}

std::string joined(std::string_view title, std::string_view suffix) {
  std::string name;
  name.reserve(title.size() + suffix.size() + mp3_extension.size());
  name += title;
  name += suffix;
  name += mp3_extension;
  return name;
}

// The name for a title with `suffix` (such as " (2)", always short) before
// ".mp3"; the title is cut so that the whole name fits.
std::string numbered_mp3_file_name(std::string_view title_utf8, std::string_view suffix) {
  const std::size_t title_budget = max_file_name_bytes - mp3_extension.size() - suffix.size();
  const std::string title = cleaned_title(title_utf8);
  std::string name = joined(utf8_prefix(title, title_budget), suffix);
  // Checked after cutting: "CON" followed by many spaces and more text only
  // becomes a device name once the text is cut off.
  if (is_reserved_device_name(name)) {
    name = joined(utf8_prefix("_" + title, title_budget), suffix);
  }
  return name;
}

}  // namespace

std::string mp3_file_name(std::string_view title_utf8) { return numbered_mp3_file_name(title_utf8, {}); }

std::string RunFileNames::claim(std::string_view title_utf8) {
  std::string name = mp3_file_name(title_utf8);
  for (int number = 2; !taken_keys_.insert(file_system_name_key(name)).second; ++number) {
    name = numbered_mp3_file_name(title_utf8, " (" + std::to_string(number) + ")");
  }
  return name;
}

std::filesystem::path path_from_utf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string path_to_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string download_path_text(const std::filesystem::path& folder, std::string_view file_name_utf8) {
#ifdef _WIN32
  constexpr char separator = '\\';
  constexpr std::string_view separators = "\\/";
#else
  constexpr char separator = '/';
  constexpr std::string_view separators = "/";
#endif
  std::string text = path_to_utf8(folder);
  if (!text.empty() && separators.find(text.back()) == std::string_view::npos) text += separator;
  text += file_name_utf8;
  return text;
}

}  // namespace quorvane
