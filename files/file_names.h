#pragma once
// Names of the files one album download writes into the download folder.

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>

namespace quorvane {

// Longest file name we write, in bytes of UTF-8. It is also within Windows'
// limit of 255 UTF-16 units, since no character takes more UTF-16 units than bytes.
inline constexpr std::size_t max_file_name_bytes = 255;

// A track title made into one file name inside the download folder, ".mp3" appended.
std::string mp3_file_name(std::string_view title_utf8);

// Names already written by one download run; a repeated name (compared without
// regard to case, as the file systems of Windows do) gets " (2)", " (3)", ...
// before ".mp3".
class RunFileNames {
 public:
  // Returns the file name (UTF-8) for the track and keeps it as taken.
  std::string claim(std::string_view title_utf8);

 private:
  std::unordered_set<std::string> taken_keys_;
};

// UTF-8 text <-> std::filesystem::path without any ANSI code page.
std::filesystem::path path_from_utf8(std::string_view utf8);
std::string path_to_utf8(const std::filesystem::path& path);

// The text of a download path for the log: the folder as given, the native
// separator unless the folder already ends in one, the file name.
std::string download_path_text(const std::filesystem::path& folder, std::string_view file_name_utf8);

}  // namespace quorvane
