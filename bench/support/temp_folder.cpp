/*
 * Ties a uniquely named folder to an object's lifetime, creating it in the constructor and
 * deleting it in the destructor.
 */
#include "bench/support/temp_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace quorvane::bench {

TempFolder::TempFolder(std::string_view name_prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name_prefix) + "XXXXXX")).string();
  // mkdtemp replaces the six X characters in place, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temp folder: " + std::string(std::strerror(errno)));
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // Taking an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempFolder::empty_out() const {
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    std::filesystem::remove_all(entry.path());
  }
}

}  // namespace quorvane::bench
