// Windows behaviour of the file code, through the wide-character calls a
// user's system answers (run under Wine on our Linux machines).
#include "files/atomic_file.h"
#include "files/file_names.h"
#include "files/name_key.h"
#include "files/native_file.h"
#include "files/utf8_text.h"
#include "files/windows_long_path.h"
#include "temp_folder.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Wide names in the folder, as the system lists them.
std::vector<std::wstring> listed_names(const fs::path& folder) {
  const std::wstring pattern = windows::extended_length_path(folder) + L"\\*";
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot list " + path_to_utf8(folder));
  std::vector<std::wstring> names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_long(const fs::path& path) { return test::read_file(fs::path(windows::extended_length_path(path))); }

class WindowsFiles : public testing::Test {
 protected:
  const fs::path& folder() const { return temp_.path(); }

 private:
  test::TempFolder temp_;
};

TEST_F(WindowsFiles, ChineseTitleKeepsItsWideName) {
  const std::string name =
      mp3_file_name("\xE4\xB8\xAD\xE6\x96\x87\xE6\xAD\x8C / \xE7\xAC\xAC\xE4\xB8\x80");  // 中文歌 / 第一
  write_file_atomically(folder() / path_from_utf8(name), "audio");
  EXPECT_EQ(listed_names(folder()), std::vector<std::wstring>{L"\u4E2D\u6587\u6B4C _ \u7B2C\u4E00.mp3"});
  EXPECT_EQ(read_long(folder() / path_from_utf8(name)), "audio");
}

TEST_F(WindowsFiles, RenameReplacesAnExistingFile) {
  const fs::path target = folder() / path_from_utf8("\xC3\x89t\xC3\xA9.mp3");  // Été.mp3
  test::put_file(target, "old and longer");
  write_file_atomically(target, "new");
  EXPECT_EQ(read_long(target), "new");
  EXPECT_EQ(listed_names(folder()), std::vector<std::wstring>{L"\u00C9t\u00E9.mp3"});
}

// A player holding the track open (without FILE_SHARE_DELETE) keeps it from
// being replaced: the download fails, the old file stays, no part file is left.
TEST_F(WindowsFiles, FileHeldOpenIsLeftAsItWas) {
  const fs::path target = folder() / "playing.mp3";
  test::put_file(target, "old");
  HANDLE player = CreateFileW(windows::extended_length_path(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(player, INVALID_HANDLE_VALUE);
  EXPECT_THROW(write_file_atomically(target, "new"), std::runtime_error);
  CloseHandle(player);
  EXPECT_EQ(read_long(target), "old");
  EXPECT_EQ(listed_names(folder()), std::vector<std::wstring>{L"playing.mp3"});
}

// A virus scanner or the search indexer holding the old file for a moment
// only delays the replacement.
TEST_F(WindowsFiles, FileHeldForAMomentIsReplaced) {
  const fs::path target = folder() / "scanned.mp3";
  test::put_file(target, "old");
  HANDLE scanner = CreateFileW(windows::extended_length_path(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
  std::thread release([scanner] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    CloseHandle(scanner);
  });
  EXPECT_NO_THROW(write_file_atomically(target, "new"));
  release.join();
  EXPECT_EQ(read_long(target), "new");
  EXPECT_EQ(listed_names(folder()), std::vector<std::wstring>{L"scanned.mp3"});
}

DWORD attributes_of(const fs::path& path) { return GetFileAttributesW(windows::extended_length_path(path).c_str()); }

// Windows ignores the leading "." that hides a temporary file elsewhere; the
// name here has none, so only the attribute can hide it.
TEST_F(WindowsFiles, TemporaryFileIsHiddenAndTheTrackIsNot) {
  const fs::path part = folder() / "track.part";
  const fs::path track = folder() / "track.mp3";
  std::optional<native::NativeFile> file = native::NativeFile::create_new(part);
  ASSERT_TRUE(file);
  EXPECT_NE(attributes_of(part) & FILE_ATTRIBUTE_HIDDEN, 0U);
  file->write_all("audio");
  file->close(false);
  native::replace_file(part, track);
  ASSERT_NE(attributes_of(track), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes_of(track) & FILE_ATTRIBUTE_HIDDEN, 0U);

  const fs::path written = folder() / "written.mp3";
  write_file_atomically(written, "audio");
  ASSERT_NE(attributes_of(written), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes_of(written) & FILE_ATTRIBUTE_HIDDEN, 0U);
}

// Whatever the system's upper case takes for one name, our table does too
// (it joins more: folding also joins the Kelvin sign and k, for one), so the
// table alone would do where the system's upper case is not at hand.
TEST(WindowsNameKey, TableJoinsEveryPairTheSystemJoins) {
  std::map<std::string, std::pair<std::string, std::string>> first_by_system_key;  // text, folded
  std::vector<std::string> split;
  for (char32_t c = 1; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string text;
    append_utf8(text, c);
    const std::string system_key = windows_upper_case(text);
    const std::string folded = folded_name_key(text);
    const auto [known, added] = first_by_system_key.try_emplace(system_key, text, folded);
    if (!added && known->second.second != folded) split.push_back(known->second.first + " / " + text);
  }
  EXPECT_TRUE(split.empty()) << split.size() << " pairs, the first: " << (split.empty() ? "" : split.front());
}

TEST_F(WindowsFiles, NamesNearTheLimitWork) {
  std::string chinese_title;
  for (int i = 0; i < 100; ++i) chinese_title += "\xE4\xB8\xAD";
  const std::string chinese_name = mp3_file_name(chinese_title);        // 83 characters + ".mp3"
  const std::string ascii_name = mp3_file_name(std::string(300, 'q'));  // 255 characters, Windows' maximum
  write_file_atomically(folder() / path_from_utf8(chinese_name), "c");
  write_file_atomically(folder() / path_from_utf8(ascii_name), "q");
  EXPECT_EQ(listed_names(folder()),
            (std::vector<std::wstring>{std::wstring(251, L'q') + L".mp3", std::wstring(83, L'\u4E2D') + L".mp3"}));
  EXPECT_EQ(read_long(folder() / path_from_utf8(ascii_name)), "q");
}

TEST_F(WindowsFiles, PathsLongerThanMaxPathWork) {
  fs::path album = folder();
  for (int level = 0; level < 5; ++level) album /= std::string(60, static_cast<char>('a' + level));
  const fs::path target = album / path_from_utf8(mp3_file_name("\xE4\xB8\xAD"));
  ASSERT_GT(target.native().size(), 300U);

  ensure_folder(album);
  write_file_atomically(target, "deep");
  write_file_atomically(target, "deeper");
  EXPECT_EQ(read_long(target), "deeper");
  EXPECT_EQ(listed_names(album), std::vector<std::wstring>{L"\u4E2D.mp3"});
}

TEST(WindowsLongPath, IsAbsoluteAndNormalised) {
  EXPECT_EQ(windows::extended_length_path("C:/Music/./Album/../x.mp3"), L"\\\\?\\C:\\Music\\x.mp3");
  EXPECT_EQ(windows::extended_length_path("\\\\server\\share\\x.mp3"), L"\\\\?\\UNC\\server\\share\\x.mp3");
  EXPECT_EQ(windows::extended_length_path("\\\\?\\C:\\x.mp3"), L"\\\\?\\C:\\x.mp3");
}

}  // namespace
}  // namespace quorvane
