/*
 * Starts a program with posix_spawnp and blocks until it ends. Failures to start, to wait or to
 * exit normally become exceptions, while a nonzero exit status is returned as an ordinary result.
 */
#include "bench/support/child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quorvane::bench {

int run_child(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    throw std::invalid_argument("run_child: no program");
  }
  // posix_spawn takes non-const strings but does not change them.
  std::vector<std::string> copies = arguments;
  // These pointers refer into copies, so copies must stay unchanged until the spawn call has
  // returned.
  std::vector<char*> argv;
  for (std::string& argument : copies) {
    argv.push_back(argument.data());
  }
  // The argument array has to end with a null pointer.
  argv.push_back(nullptr);

  pid_t child = 0;
  // The error comes back as the return value, not through errno.
  const int error = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(error));
  }
  int status = 0;
  // A signal can interrupt the wait with EINTR while the child still runs, so only other errors
  // end the loop.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      throw std::runtime_error("cannot wait for " + arguments[0] + ": " + std::strerror(errno));
    }
  }
  if (!WIFEXITED(status)) {
    throw std::runtime_error(arguments[0] + " did not exit normally");
  }
  return WEXITSTATUS(status);
}

}  // namespace quorvane::bench
