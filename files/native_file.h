#pragma once
// The few file-system calls the atomic writer needs, one implementation per
// system (native_file_posix.cpp, native_file_windows.cpp). Every failure
// throws std::runtime_error naming the path.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace quorvane::native {

// A file open for writing; closed when destroyed.
class NativeFile {
 public:
  // Creates a temporary file exclusively, hidden on Windows (its leading "."
  // hides it elsewhere); nullopt when something of that name exists.
  static std::optional<NativeFile> create_new(const std::filesystem::path& path);

  NativeFile(NativeFile&& other) noexcept;
  NativeFile& operator=(NativeFile&& other) noexcept;
  NativeFile(const NativeFile&) = delete;
  NativeFile& operator=(const NativeFile&) = delete;
  ~NativeFile();

  // Writes all bytes straight from the caller's buffer.
  void write_all(std::string_view bytes);
  // Closes the file; with flush_to_disk, only once its content is on the disk.
  void close(bool flush_to_disk);

 private:
#ifdef _WIN32
  using Handle = void*;
  static constexpr Handle no_handle = nullptr;
#else
  using Handle = int;
  static constexpr Handle no_handle = -1;
#endif
  NativeFile(Handle handle, std::filesystem::path path);
  void close_quietly() noexcept;

  Handle handle_ = no_handle;
  std::filesystem::path path_;
};

// Renames `from` to `to`, replacing an existing file `to` in one step; `to`
// is not hidden afterwards. On Windows a `to` that another program holds for a
// moment is tried again for about a second.
void replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes a file if it exists; never throws (used while cleaning up).
void remove_file_quietly(const std::filesystem::path& path) noexcept;

enum class EntryKind { missing, folder, other };
EntryKind entry_kind(const std::filesystem::path& path);

// Creates one folder whose parent exists; fine if it exists as a folder already.
void make_folder(const std::filesystem::path& path);

}  // namespace quorvane::native
