/*
 * Takes a repeat count of 1 to 999 from the command line, otherwise the fallback.
 */
#include "bench/support/run_count.h"

#include <cstdlib>

namespace quorvane::bench {

int run_count(int argc, char** argv, int fallback) {
  if (argc < 2) {
    return fallback;
  }
  const long runs = std::strtol(argv[1], nullptr, 10);
  return runs > 0 && runs < 1000 ? static_cast<int>(runs) : fallback;
}

}  // namespace quorvane::bench
