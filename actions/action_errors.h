#pragma once

#include <stdexcept>
#include <string>

namespace quorvane {

// What the user gave leaves the action nothing to do; `reason` says so in
// the window's words.
class InputError : public std::runtime_error {
 public:
  InputError(const std::string& what, std::string reason) : std::runtime_error(what), reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// The worker could not get its action going (its thread, its HTTP session,
// the working folder); `reason` says so in the window's words.
class StartError : public std::runtime_error {
 public:
  StartError(const std::string& what, std::string reason) : std::runtime_error(what), reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

}  // namespace quorvane
