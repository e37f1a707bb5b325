/*
 * Gives each test a folder of its own and small helpers to write, read and list files in it. The
 * constructor makes the folder and the destructor removes it with its content, by wide system
 * calls on Windows and by the standard library elsewhere. The helpers throw when a file cannot be
 * read or written, so a broken setup is not taken for a test result.
 */
#include "temp_folder.h"

#include "files/file_names.h"
#ifdef _WIN32
#include "files/windows_long_path.h"

#include <windows.h>
#endif

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace quorvane::test {

TempFolder::TempFolder() {
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::filesystem::path candidate = base / ("quorvane-files-test-" + std::to_string(random()));
    // False means the name is already taken, so another is tried; other failures throw.
    if (std::filesystem::create_directory(candidate)) {
      path_ = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot make a test folder in " + path_to_utf8(base));
}

#ifdef _WIN32
namespace {

// MinGW's std::filesystem lists folders through a MAX_PATH-limited opendir, so
// it cannot remove what the long-path tests leave; the wide calls can.
void remove_tree(const std::wstring& extended_path) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((extended_path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // Following these two entries would recurse into the same folder or climb out of it. The
      // continue still runs FindNextFileW in the loop's condition.
      if (name == L"." || name == L"..") continue;
      const std::wstring child = extended_path + L"\\" + name;
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        remove_tree(child);
      } else {
        // DeleteFileW refuses a read-only file, so its attributes are reset first.
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  // Works only on an empty folder, so it comes after the content is gone and the search handle is
  // closed.
  RemoveDirectoryW(extended_path.c_str());
}

}  // namespace

TempFolder::~TempFolder() { remove_tree(windows::extended_length_path(path_)); }
#else
TempFolder::~TempFolder() {
  std::error_code ignored;
  // The overload with an error code does not throw for file system errors, which in a destructor
  // would end the program.
  std::filesystem::remove_all(path_, ignored);
}
#endif

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path_to_utf8(path));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  // Flushing here brings out a late write error, which the stream's destructor would swallow; a
  // failed open is caught as well.
  if (!out.flush()) throw std::runtime_error("cannot write " + path_to_utf8(path));
}

std::vector<std::string> entry_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(path_to_utf8(entry.path().filename()));
  }
  // Directory iteration has no fixed order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quorvane::test
