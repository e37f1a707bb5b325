#include "files/atomic_file.h"

#include "files/device_names.h"
#include "files/file_error.h"
#include "files/file_names.h"
#include "files/native_file.h"
#include "files/utf8_text.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

namespace quorvane {
namespace {

constexpr std::string_view part_marker = ".part-";
constexpr std::size_t token_digits = 16;

// ".<start of the name>.part-<16 hex digits>": hidden from a casual look,
// recognisable as ours, and within the same 255 bytes as any other name.
std::string part_file_name(std::string_view file_name, std::uint64_t token) {
  constexpr std::size_t name_budget = max_file_name_bytes - 1 - part_marker.size() - token_digits;
  char digits[token_digits + 1] = {};
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(token));
  std::string name = ".";
  name += utf8_prefix(file_name, name_budget);
  name += part_marker;
  name += digits;
  return name;
}

std::uint64_t random_token() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

// What the caller's hook threw, on its way past the file's own failures.
struct CallerFailure {
  std::exception_ptr failure;
};

// Removes the part file when the write does not get as far as the rename.
class PartFileCleanup {
 public:
  explicit PartFileCleanup(std::filesystem::path path) : path_(std::move(path)) {}
  PartFileCleanup(const PartFileCleanup&) = delete;
  PartFileCleanup& operator=(const PartFileCleanup&) = delete;
  ~PartFileCleanup() {
    if (!renamed_) native::remove_file_quietly(path_);
  }
  void mark_renamed() { renamed_ = true; }

 private:
  std::filesystem::path path_;
  bool renamed_ = false;
};

void write_through_part_file(const std::filesystem::path& target, std::string_view file_name, std::string_view bytes,
                             const std::function<void()>& before_put_in_place) {
  // Replacing a file must leave the old one or the whole new one even after a
  // crash, so the new content reaches the disk before the rename. A new name
  // risks no earlier file, and skipping the flush keeps downloads as fast as
  // the network.
  const bool replacing = native::entry_kind(target) != native::EntryKind::missing;
  constexpr int attempts = 8;  // a clash of 64-bit tokens is all but impossible; retry a few anyway
  for (int attempt = 0; attempt < attempts; ++attempt) {
    const std::filesystem::path part_path =
        target.parent_path() / path_from_utf8(part_file_name(file_name, random_token()));
    std::optional<native::NativeFile> created = native::NativeFile::create_new(part_path);
    if (!created) continue;
    PartFileCleanup cleanup(part_path);
    native::NativeFile file = std::move(*created);  // closed before `cleanup` removes the file
    file.write_all(bytes);
    // Another run may have written the same name meanwhile.
    file.close(replacing || native::entry_kind(target) != native::EntryKind::missing);
    if (before_put_in_place) {
      try {
        before_put_in_place();
      } catch (...) {
        throw CallerFailure{std::current_exception()};
      }
    }
    native::replace_file(part_path, target);
    cleanup.mark_renamed();
    return;
  }
  throw FileError("no free temporary file name beside " + path_to_utf8(target), FileProblem::other);
}

void make_folders(const std::filesystem::path& folder) {
  switch (native::entry_kind(folder)) {
    case native::EntryKind::folder:
      return;
    case native::EntryKind::other:
      throw FileError(path_to_utf8(folder) + " exists and is not a folder", FileProblem::not_a_folder);
    case native::EntryKind::missing:
      break;
  }
  const std::filesystem::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder) make_folders(parent);
  native::make_folder(folder);
}

// The same failure with the path it concerns in front, keeping its cause.
[[noreturn]] void fail_with_context(const std::string& context, const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) throw;  // not the file's fault
  const auto* file_error = dynamic_cast<const FileError*>(&error);
  throw FileError(context + ": " + error.what(), file_error ? file_error->problem() : FileProblem::other);
}

}  // namespace

void ensure_folder(const std::filesystem::path& folder) {
  if (folder.empty()) throw FileError("the download folder is not set", FileProblem::other);
  try {
    make_folders(folder);
  } catch (const std::exception& error) {
    fail_with_context("cannot use download folder " + path_to_utf8(folder), error);
  }
}

void write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                           const std::function<void()>& before_put_in_place) {
  const std::string target_text = path_to_utf8(target);
  const std::string file_name = path_to_utf8(target.filename());
  if (file_name.empty() || file_name == "." || file_name == "..") {
    throw FileError("cannot write " + target_text + ": it names no file", FileProblem::other);
  }
  if (is_reserved_device_name(file_name)) {
    throw FileError("cannot write " + target_text + ": " + file_name + " is a Windows device name", FileProblem::other);
  }
  try {
    write_through_part_file(target, file_name, bytes, before_put_in_place);
  } catch (const CallerFailure& caller) {
    std::rethrow_exception(caller.failure);
  } catch (const std::exception& error) {
    fail_with_context("cannot write " + target_text, error);
  }
}

}  // namespace quorvane
