#pragma once

namespace quorvane::bench {

// How many times to repeat the measurement: the first argument when given
// (a positive number), otherwise `fallback`.
int run_count(int argc, char** argv, int fallback);

}  // namespace quorvane::bench
