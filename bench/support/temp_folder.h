#pragma once

#include <filesystem>
#include <string_view>

namespace quorvane::bench {

// A fresh folder in the system's temp folder, removed with everything in it
// when this object goes.
class TempFolder {
 public:
  explicit TempFolder(std::string_view name_prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Removes what the folder holds, keeping the folder.
  void empty_out() const;

 private:
  std::filesystem::path path_;
};

}  // namespace quorvane::bench
