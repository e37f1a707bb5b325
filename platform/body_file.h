#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quorvane {

namespace native {
class NativeFile;
}

// A large body held in a file that lives only in memory (Linux), instead of
// in the process's own pages: the system fills it through its own mapping
// and writes it to the track's file without the bytes passing through the
// process again. On the virtual machines we measured, fresh process memory
// for a 200 MiB track cost more than the transfer itself, while such a file
// filled as fast as the bytes arrived.
class BodyFile {
 public:
  // Null where the system offers no such file, or refuses one now.
  static std::unique_ptr<BodyFile> create();

  // Takes over an open memory file; use create().
  explicit BodyFile(int descriptor) : descriptor_(descriptor) {}
  BodyFile(const BodyFile&) = delete;
  BodyFile& operator=(const BodyFile&) = delete;
  ~BodyFile();

  // Throws std::runtime_error when the system refuses the bytes.
  void append(std::string_view bytes);
  std::size_t size() const { return held_ + pending_.size(); }
  // Writes the whole body into `file`.
  void write_to(native::NativeFile& file);

 private:
  // Hands the pending bytes to the system.
  void flush();
  // Hands `bytes` to the system, after whatever it holds already.
  void write_out(std::string_view bytes);

  int descriptor_ = -1;
  std::size_t held_ = 0;
  // Bytes arrive 16 KiB at a time; the system takes them a MiB at a time,
  // which filled a memory file nearly twice as fast.
  std::string pending_;
};

}  // namespace quorvane
