/*
 * Checks atomic file writing and folder creation against a real, fresh folder for each test. The
 * tests follow one pattern: prepare the folder, run the call, then compare the file's bytes and
 * the full list of names in the folder. The exact list is what exposes a leftover temporary file,
 * after success as well as after failure. Failing calls must throw a FileError that names the path
 * asked for, and must leave what was there before unchanged.
 */
#include "files/atomic_file.h"

#include "files/file_error.h"
#include "files/file_names.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using test::entry_names;
using test::put_file;
using test::read_file;
using Names = std::vector<std::string>;

// Expects a FileError whose message names `path`: any other failure escapes
// and fails the test.
template <typename Action>
void expect_error_naming(const fs::path& path, Action action) {
  try {
    action();
    ADD_FAILURE() << "no error for " << path_to_utf8(path);
  } catch (const FileError& error) {
    // The path is looked for in its UTF-8 form, so a message that names only a temporary file or
    // the parent folder fails the check.
    EXPECT_NE(std::string(error.what()).find(path_to_utf8(path)), std::string::npos) << error.what();
  }
}

// GoogleTest builds a new fixture object for each test, so each one starts with an empty folder
// and can compare complete listings.
class AtomicFile : public testing::Test {
 protected:
  const fs::path& folder() const { return temp_.path(); }

 private:
  test::TempFolder temp_;
};

TEST_F(AtomicFile, WritesANewFileAndLeavesNothingElse) {
  std::string bytes(3 * 1024 * 1024 + 17, '\0');
  // The pattern repeats every 251 bytes, which no power-of-two block size is a multiple of, so a
  // lost, doubled or swapped block changes the content. It also holds zero bytes and values above
  // 127. The odd 17 bytes make the last block a partial one.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 251);
  write_file_atomically(folder() / "track.mp3", bytes);
  EXPECT_EQ(read_file(folder() / "track.mp3"), bytes);
  EXPECT_EQ(entry_names(folder()), Names{"track.mp3"});

  // No bytes to write must still give a file, not a missing one.
  write_file_atomically(folder() / "empty.mp3", "");
  EXPECT_EQ(read_file(folder() / "empty.mp3"), "");
  EXPECT_EQ(entry_names(folder()), (Names{"empty.mp3", "track.mp3"}));
}

TEST_F(AtomicFile, ReplacesAnExistingFile) {
  // Longer than what follows, so that overwriting in place without truncation would leave a
  // visible tail.
  put_file(folder() / "track.mp3", "old content that is longer");
  write_file_atomically(folder() / "track.mp3", "new");
  EXPECT_EQ(read_file(folder() / "track.mp3"), "new");
  write_file_atomically(folder() / "track.mp3", "newer");
  EXPECT_EQ(read_file(folder() / "track.mp3"), "newer");
  EXPECT_EQ(entry_names(folder()), Names{"track.mp3"});
}

// The hook before the rename: it sees the whole new file beside its name and
// the old one still in place; what it throws leaves as it came, and then the
// old file stays and no temporary file is left.
TEST_F(AtomicFile, AHookBeforeThePutInPlaceSeesTheWholeFileAndCanStopIt) {
  struct NotNow {};
  // The pass without an old file comes first: its hook throws and leaves the folder empty, so the
  // second pass starts clean and adds the old file itself.
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "replacing" : "new");
    const fs::path target = folder() / "track.mp3";
    if (existing) put_file(target, "old");
    Names seen;
    std::string beside;
    EXPECT_THROW(write_file_atomically(target, "new bytes",
                                       [&] {
                                         seen = entry_names(folder());
                                         for (const std::string& name : seen) {
                                           // The temporary file's name is not fixed here; whatever
                                           // is not the target must be it.
                                           if (name != "track.mp3") beside = read_file(folder() / name);
                                         }
                                         throw NotNow{};
                                       }),
                 NotNow);
    // The temporary file alone when the target is new, and the old file as well when it is
    // replaced.
    ASSERT_EQ(seen.size(), existing ? 2u : 1u);
    EXPECT_EQ(beside, "new bytes");
    EXPECT_EQ(entry_names(folder()), existing ? Names{"track.mp3"} : Names{});
    if (existing) {
      EXPECT_EQ(read_file(target), "old");
    }
  }
  int runs = 0;
  // A hook that returns lets the write go on and runs just once. The old file of the last pass is
  // still there, so this is a replacement.
  write_file_atomically(folder() / "track.mp3", "new bytes", [&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(read_file(folder() / "track.mp3"), "new bytes");
}

TEST_F(AtomicFile, WritesNamesAtTheLengthLimit) {
  const std::string ascii_name = mp3_file_name(std::string(300, 'a'));
  std::string chinese_title;
  // One character of 3 bytes, so the title has 300 bytes and must be cut, as the ASCII one is.
  for (int i = 0; i < 100; ++i) chinese_title += "\xE4\xB8\xAD";
  const std::string chinese_name = mp3_file_name(chinese_title);
  // The name fills the limit exactly, so a temporary name made by adding to the target's own name
  // would be too long to create.
  ASSERT_EQ(ascii_name.size(), max_file_name_bytes);
  write_file_atomically(folder() / path_from_utf8(ascii_name), "a");
  write_file_atomically(folder() / path_from_utf8(chinese_name), "b");
  EXPECT_EQ(read_file(folder() / path_from_utf8(ascii_name)), "a");
  EXPECT_EQ(read_file(folder() / path_from_utf8(chinese_name)), "b");
  Names expected{ascii_name, chinese_name};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entry_names(folder()), expected);
}

TEST_F(AtomicFile, FailsCleanlyWhenTheFolderIsMissing) {
  const fs::path target = folder() / "missing" / "track.mp3";
  expect_error_naming(target, [&] { write_file_atomically(target, "bytes"); });
  // The missing parent must not be created as a side effect.
  EXPECT_EQ(entry_names(folder()), Names{});
}

TEST_F(AtomicFile, FailsCleanlyWhenTheFolderIsAFile) {
  put_file(folder() / "album", "a file, not a folder");
  const fs::path target = folder() / "album" / "track.mp3";
  expect_error_naming(target, [&] { write_file_atomically(target, "bytes"); });
  EXPECT_EQ(read_file(folder() / "album"), "a file, not a folder");
  EXPECT_EQ(entry_names(folder()), Names{"album"});
}

TEST_F(AtomicFile, LeavesAFolderOfTheTargetNameAsItWas) {
  fs::create_directory(folder() / "track.mp3");
  // Content inside lets the test see that the folder was not emptied or swapped for a new one.
  put_file(folder() / "track.mp3" / "inside", "kept");
  const fs::path target = folder() / "track.mp3";
  expect_error_naming(target, [&] { write_file_atomically(target, "bytes"); });
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(read_file(target / "inside"), "kept");
  EXPECT_EQ(entry_names(folder()), Names{"track.mp3"});
}

TEST_F(AtomicFile, RefusesDeviceNamesAndEmptyNames) {
  // Refused on each platform, not only on Windows, in any mix of case and with or without an
  // extension.
  for (const char* name : {"con.mp3", "NUL", "Com1.mp3"}) {
    const fs::path target = folder() / name;
    expect_error_naming(target, [&] { write_file_atomically(target, "bytes"); });
  }
  // Appending an empty path leaves a trailing separator, so the target has a folder but no file
  // name.
  expect_error_naming(folder() / "", [&] { write_file_atomically(folder() / "", "bytes"); });
  EXPECT_EQ(entry_names(folder()), Names{});
}

#ifndef _WIN32
// Keeps writes in this process below `bytes` and turns SIGXFSZ into a write
// error, the way a full disk fails a download partway.
class FileSizeLimit {
 public:
  // The signal is ignored before the limit drops: its default action would end the process, while
  // an ignored one makes the write fail with EFBIG.
  explicit FileSizeLimit(rlim_t bytes) : old_handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &old_limit_);
    rlimit limit = old_limit_;
    // Only the soft limit changes; the hard one stays, so an unprivileged process can raise the
    // soft one again.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    // Undone in reverse order, so the low limit is never in force with the old handler back.
    setrlimit(RLIMIT_FSIZE, &old_limit_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_limit_{};
  void (*old_handler_)(int);
};

TEST_F(AtomicFile, AWriteFailingPartwayKeepsTheExistingFile) {
  put_file(folder() / "track.mp3", "old");
  const fs::path target = folder() / "track.mp3";
  {
    // The first 64 KiB of the 1 MiB can be written before the error. The inner block lifts the
    // limit before the checks that follow.
    const FileSizeLimit limit(64 * 1024);
    expect_error_naming(target, [&] { write_file_atomically(target, std::string(1024 * 1024, 'n')); });
  }
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(entry_names(folder()), Names{"track.mp3"});
}
#endif

TEST_F(AtomicFile, EnsureFolderCreatesNestedFolders) {
  const fs::path nested = folder() / "Artist" / "\xE4\xB8\xAD\xE6\x96\x87" / "Album";
  ensure_folder(nested);
  EXPECT_TRUE(fs::is_directory(nested));
  // A second call on an existing folder is no error.
  ensure_folder(nested);  // already there
  ensure_folder(folder() / "Trailing" / "");
  EXPECT_TRUE(fs::is_directory(folder() / "Trailing"));
  write_file_atomically(nested / "track.mp3", "x");
  EXPECT_EQ(read_file(nested / "track.mp3"), "x");
}

TEST_F(AtomicFile, EnsureFolderFailsForAFile) {
  put_file(folder() / "file", "x");
  expect_error_naming(folder() / "file", [&] { ensure_folder(folder() / "file"); });
  // Here a parent, not the last part, is the file that blocks the folder.
  expect_error_naming(folder() / "file" / "sub", [&] { ensure_folder(folder() / "file" / "sub"); });
  EXPECT_EQ(read_file(folder() / "file"), "x");
  // An empty path has no name to look for in the message, so only the error's type is checked.
  EXPECT_THROW(ensure_folder(""), FileError);
}

}  // namespace
}  // namespace quorvane
