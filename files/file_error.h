#pragma once
// A file operation that failed, with what the user can do something about.

#include <stdexcept>
#include <string>

namespace quorvane {

enum class FileProblem {
  other,
  not_a_folder,  // a file stands where the path needs a folder
  no_space,      // the disk (or the user's quota) is full
  no_permission,
  read_only,  // the disk or share takes no writes
};

class FileError : public std::runtime_error {
 public:
  FileError(const std::string& what, FileProblem problem) : std::runtime_error(what), problem_(problem) {}
  FileProblem problem() const { return problem_; }

 private:
  FileProblem problem_;
};

}  // namespace quorvane
