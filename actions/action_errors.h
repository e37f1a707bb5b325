#pragma once

#include <stdexcept>
#include <string>

namespace quorvane {

// A track could not be written into the download folder.
class FileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the user gave leaves the action nothing to do; `reason` says so in
// the window's words.
class InputError : public std::runtime_error {
 public:
  InputError(const std::string& what, std::string reason)
      : std::runtime_error(what), reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

}  // namespace quorvane
