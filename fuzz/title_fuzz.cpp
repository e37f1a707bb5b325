// A track title as the platform sends it, made into file names: each must be
// one usable name inside the download folder, and repeats must differ.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "files/device_names.h"
#include "files/file_names.h"
#include "files/name_key.h"
#include "files/utf8_text.h"

namespace {

bool usable_name(const std::string& name) {
  if (name.size() > quorvane::max_file_name_bytes || name.size() <= 4 || name.substr(name.size() - 4) != ".mp3" ||
      quorvane::valid_utf8(name) != name || quorvane::is_reserved_device_name(name)) {
    return false;
  }
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32 || std::string_view("/\\<>:\"|?*").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return quorvane::path_from_utf8(name).filename() == quorvane::path_from_utf8(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view title(reinterpret_cast<const char*>(data), size);
  quorvane::RunFileNames names;
  std::set<std::string> keys;
  for (int repeat = 0; repeat < 3; ++repeat) {
    const std::string name = names.claim(title);
    if (!usable_name(name) || !keys.insert(quorvane::file_system_name_key(name)).second) {
      std::abort();
    }
  }
  return 0;
}
