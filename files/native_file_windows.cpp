/*
 * Creates, writes, renames and deletes files and folders through the wide-character Windows calls,
 * putting paths in extended-length form first. A NativeFile goes through create_new, write_all and
 * close in that order; close gives up the handle, so no write may follow it. Failures are thrown
 * as a FileError with the path, the system's message and a FileProblem, except in the two quiet
 * functions and for a name already taken.
 */
#include "files/native_file.h"

#include "files/file_error.h"
#include "files/file_names.h"
#include "files/windows_long_path.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace quorvane::native {
namespace {

FileProblem problem_of(DWORD error) {
  switch (error) {
    case ERROR_DIRECTORY:
      return FileProblem::not_a_folder;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileProblem::no_space;
    case ERROR_ACCESS_DENIED:
      return FileProblem::no_permission;
    case ERROR_WRITE_PROTECT:
      return FileProblem::read_only;
    default:
      return FileProblem::other;
  }
}

// The error code is an argument because building the message makes further system calls, which may
// overwrite the thread's last error.
[[noreturn]] void fail(std::string_view what, const std::filesystem::path& path, DWORD error) {
  throw FileError(std::string(what) + " " + path_to_utf8(path) + ": " + windows::error_text(error), problem_of(error));
}

}  // namespace

std::optional<NativeFile> NativeFile::create_new(const std::filesystem::path& path) {
  const std::wstring name = windows::extended_length_path(path);
  // No sharing while it is written; CREATE_NEW never opens what is already there.
  HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A taken name is an ordinary result, not a failure. CREATE_NEW checks and creates in one
    // step, so two processes cannot both get the same name.
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return std::nullopt;
    fail("cannot create", path, error);
  }
  return NativeFile(handle, path);
}

void NativeFile::close_quietly() noexcept {
  // The exchange empties handle_ first, so a second call, or one after close, does nothing.
  if (handle_ != no_handle) CloseHandle(std::exchange(handle_, no_handle));
}

void NativeFile::write_all(std::string_view bytes) {
  // WriteFile takes a 32-bit count, so larger data goes in pieces: 2.5 GiB is written as 1, 1 and
  // 0.5 GiB.
  constexpr std::size_t max_chunk = std::size_t{1} << 30;
  while (!bytes.empty()) {
    const auto chunk = static_cast<DWORD>(std::min(bytes.size(), max_chunk));
    DWORD written = 0;
    if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr)) fail("cannot write", path_, GetLastError());
    bytes.remove_prefix(written);
  }
}

void NativeFile::close(bool flush_to_disk) {
  // Throws with handle_ still set, so close_quietly can still release the handle.
  if (flush_to_disk && !FlushFileBuffers(handle_)) fail("cannot flush", path_, GetLastError());
  if (!CloseHandle(std::exchange(handle_, no_handle))) fail("cannot close", path_, GetLastError());
}

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  const std::wstring source = windows::extended_length_path(from);
  const std::wstring target = windows::extended_length_path(to);
  // The attributes go along with the rename, and the track must not stay hidden.
  const DWORD attributes = GetFileAttributesW(source.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) fail("cannot look at", from, GetLastError());
  if ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0) {
    const DWORD visible = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
    // Zero is not a way to say "no attributes": a file that was only hidden gets
    // FILE_ATTRIBUTE_NORMAL instead.
    if (!SetFileAttributesW(source.c_str(), visible == 0 ? FILE_ATTRIBUTE_NORMAL : visible)) {
      fail("cannot unhide", from, GetLastError());
    }
  }
  // A virus scanner, the search indexer or a sync client may hold the old file
  // for a moment; beyond about a second it is not momentary.
  constexpr int attempts = 10;
  // The pause doubles up to 200 ms: 10, 20, 40, 80, 160, then four times 200, so nine pauses add
  // up to 1110 ms.
  DWORD pause_ms = 10;
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
    const DWORD error = GetLastError();
    // Access denied can also be lasting, as when the target is a folder; it then fails only after
    // the tenth attempt. Other errors fail at once.
    const bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    if (!held || attempt == attempts) fail("cannot rename " + path_to_utf8(from) + " to", to, error);
    Sleep(pause_ms);
    pause_ms = std::min<DWORD>(pause_ms * 2, 200);
  }
}

void remove_file_quietly(const std::filesystem::path& path) noexcept {
  try {
    DeleteFileW(windows::extended_length_path(path).c_str());
  } catch (...) {  // the path could not even be made absolute: nothing was created there
  }
}

EntryKind entry_kind(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(windows::extended_length_path(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::folder : EntryKind::other;
  }
  const DWORD error = GetLastError();
  // ERROR_PATH_NOT_FOUND / ERROR_DIRECTORY: a parent is missing or not a folder; the caller finds out which.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY) {
    return EntryKind::missing;
  }
  fail("cannot look at", path, error);
}

void make_folder(const std::filesystem::path& path) {
  if (CreateDirectoryW(windows::extended_length_path(path).c_str(), nullptr)) return;
  const DWORD error = GetLastError();
  // An existing folder counts as success, but a file of that name does not. The first error is
  // kept in a local since entry_kind makes system calls of its own.
  if (error == ERROR_ALREADY_EXISTS && entry_kind(path) == EntryKind::folder) return;
  fail("cannot create folder", path, error);
}

}  // namespace quorvane::native
