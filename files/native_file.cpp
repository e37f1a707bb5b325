// The parts of NativeFile that are the same on every system.
#include "files/native_file.h"

#include <utility>

namespace quorvane::native {

NativeFile::NativeFile(Handle handle, std::filesystem::path path) : handle_(handle), path_(std::move(path)) {}

NativeFile::NativeFile(NativeFile&& other) noexcept
    : handle_(std::exchange(other.handle_, no_handle)), path_(std::move(other.path_)) {}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
  if (this != &other) {
    close_quietly();
    handle_ = std::exchange(other.handle_, no_handle);
    path_ = std::move(other.path_);
  }
  return *this;
}

NativeFile::~NativeFile() { close_quietly(); }

}  // namespace quorvane::native
