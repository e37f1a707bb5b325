/*
 * Makes a uniquely named file in the temp folder, writes the whole content and closes it within
 * the constructor, so that only the path is kept. The destructor removes the file by that path and
 * ignores a failure, as it must not throw.
 */
#include "sim/temp_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace quorvane::sim {
namespace {

// Closes the descriptor however writing ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { ::close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::runtime_error io_error(const std::string& what, const std::string& path) {
  return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

TempFile::TempFile(std::string_view name_prefix, std::string_view suffix, std::string_view content) {
  std::string pattern = (std::filesystem::temp_directory_path() / name_prefix).string();
  pattern += "XXXXXX";
  pattern += suffix;
  std::vector<char> name(pattern.begin(), pattern.end());
  // mkstemps replaces the X's in place, so it needs a writable buffer ending in a null.
  name.push_back('\0');
  // mkstemps creates the file exclusively, so no other process can have it.
  const int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (fd < 0) {
    throw io_error("cannot create", pattern);
  }
  path_ = name.data();
  const Descriptor file(fd);
  for (std::size_t written = 0; written < content.size();) {
    const ssize_t n = ::write(file.get(), content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      // The message is built first because removing the file may change errno. A constructor that
      // throws gets no destructor call, so the file is removed here.
      const auto error = io_error("cannot write", path_);
      std::error_code ignored;
      std::filesystem::remove(path_, ignored);
      throw error;
    }
    // A write may take only part: after 4 of 10 bytes, the next call starts at offset 4 with 6
    // left.
    written += static_cast<std::size_t>(n);
  }
}

TempFile::~TempFile() {
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

}  // namespace quorvane::sim
