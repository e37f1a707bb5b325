#pragma once

#include <string>
#include <string_view>

namespace quorvane::sim {

// A file of its own in the system's temp folder, holding `content`, removed
// again when this object goes.
class TempFile {
 public:
  TempFile(std::string_view name_prefix, std::string_view suffix, std::string_view content);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace quorvane::sim
