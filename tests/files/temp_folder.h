#pragma once
// Test helpers: a fresh folder per test, and reading back what was written.

#include <filesystem>
#include <string>
#include <vector>

namespace quorvane::test {

// A new empty folder under the system's temp folder, removed with all its content.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void put_file(const std::filesystem::path& path, const std::string& bytes);
// Names (UTF-8) of everything directly in the folder, sorted.
std::vector<std::string> entry_names(const std::filesystem::path& folder);

}  // namespace quorvane::test
