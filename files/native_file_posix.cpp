#include "files/native_file.h"

#include "files/file_error.h"
#include "files/file_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace quorvane::native {
namespace {

FileProblem problem_of(int error) {
  switch (error) {
    case ENOTDIR:
      return FileProblem::not_a_folder;
    case ENOSPC:
    case EDQUOT:
      return FileProblem::no_space;
    case EACCES:
    case EPERM:
      return FileProblem::no_permission;
    case EROFS:
      return FileProblem::read_only;
    default:
      return FileProblem::other;
  }
}

[[noreturn]] void fail(std::string_view what, const std::filesystem::path& path, int error) {
  throw FileError(std::string(what) + " " + path_to_utf8(path) + ": " + std::generic_category().message(error),
                  problem_of(error));
}

}  // namespace

std::optional<NativeFile> NativeFile::create_new(const std::filesystem::path& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == EEXIST) return std::nullopt;
    fail("cannot create", path, errno);
  }
  return NativeFile(fd, path);
}

void NativeFile::close_quietly() noexcept {
  if (handle_ != no_handle) ::close(std::exchange(handle_, no_handle));
}

void NativeFile::write_all(std::string_view bytes) {
  // Pieces of 256 KiB (80 calls for a 20 MiB track): over the bench's
  // network profile the download of ten 20 MiB tracks and one of 200 MiB
  // took 33.97 s with them against 34.44 s with one write per track, whose
  // gap before the next request grew from 18-43 ms to 61-108 ms (medians of
  // 3 runs in turn).
  constexpr std::size_t max_chunk = std::size_t{256} << 10;
  while (!bytes.empty()) {
    const ssize_t written = ::write(handle_, bytes.data(), std::min(bytes.size(), max_chunk));
    if (written < 0) {
      if (errno == EINTR) continue;
      fail("cannot write", path_, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void NativeFile::close(bool flush_to_disk) {
  if (flush_to_disk && ::fsync(handle_) != 0) fail("cannot flush", path_, errno);
  // A failed close may mean lost data; the descriptor is gone either way.
  if (::close(std::exchange(handle_, no_handle)) != 0 && errno != EINTR) fail("cannot close", path_, errno);
}

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) fail("cannot rename " + path_to_utf8(from) + " to", to, errno);
}

void remove_file_quietly(const std::filesystem::path& path) noexcept { ::unlink(path.c_str()); }

EntryKind entry_kind(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? EntryKind::folder : EntryKind::other;
  // ENOTDIR: a parent is not a folder; the caller finds out which one.
  if (errno == ENOENT || errno == ENOTDIR) return EntryKind::missing;
  fail("cannot look at", path, errno);
}

void make_folder(const std::filesystem::path& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return;
  const int error = errno;
  if (error == EEXIST && entry_kind(path) == EntryKind::folder) return;
  fail("cannot create folder", path, error);
}

}  // namespace quorvane::native
