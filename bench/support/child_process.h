#pragma once

#include <string>
#include <vector>

namespace quorvane::bench {

// Runs a program (found on PATH) with these arguments, the first being its
// name, and waits for it. Returns its exit status; throws when it cannot start
// or does not exit normally.
int run_child(const std::vector<std::string>& arguments);

}  // namespace quorvane::bench
