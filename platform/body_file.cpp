/*
 * On Linux, collects a body in an anonymous memory file and then copies it into a NativeFile.
 * Small chunks gather in pending_ before they reach the descriptor. On other systems create
 * returns null and the other operations throw, so callers must check for null.
 */
#include "platform/body_file.h"

#include <stdexcept>
#include <string>

#include "files/native_file.h"

#ifdef __linux__
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quorvane {

#ifdef __linux__

std::unique_ptr<BodyFile> BodyFile::create() {
  const int descriptor = memfd_create("track body", MFD_CLOEXEC);
  if (descriptor < 0) {
    return nullptr;  // an old kernel, or no descriptor to spare: the body stays in the process
  }
  return std::make_unique<BodyFile>(descriptor);
}

BodyFile::~BodyFile() { ::close(descriptor_); }

namespace {
constexpr std::size_t kPendingBytes = std::size_t{1} << 20;
}  // namespace

void BodyFile::append(std::string_view bytes) {
  // Flushing first keeps the bytes in order, also when a large chunk then bypasses pending_.
  if (pending_.size() + bytes.size() > kPendingBytes) {
    flush();
  }
  if (bytes.size() >= kPendingBytes) {
    write_out(bytes);
    return;
  }
  if (pending_.capacity() < kPendingBytes) {
    pending_.reserve(kPendingBytes);
  }
  pending_.append(bytes);
}

void BodyFile::flush() {
  write_out(pending_);
  pending_.clear();
}

void BodyFile::write_out(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0) {
      // A signal interrupted the call before anything was written, so the same bytes are tried
      // again.
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("cannot hold the body in memory: ") + std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    // A write may take only part of the bytes, so held_ counts what was really written, without
    // what still waits in pending_.
    held_ += static_cast<std::size_t>(written);
  }
}

void BodyFile::write_to(native::NativeFile& file) {
  // Without this, the bytes still in pending_ would be missing from both the descriptor and held_.
  flush();
  file.copy_from(descriptor_, held_);
}

#else

std::unique_ptr<BodyFile> BodyFile::create() { return nullptr; }
BodyFile::~BodyFile() = default;
void BodyFile::append(std::string_view) { throw std::logic_error("no body file on this system"); }
void BodyFile::write_to(native::NativeFile&) { throw std::logic_error("no body file on this system"); }

#endif

}  // namespace quorvane
