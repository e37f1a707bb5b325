#pragma once

#include <string>
#include <vector>

namespace quorvane::bench {

// Median, smallest and largest of repeated measurements: on a shared,
// busy machine one figure alone says little.
struct Spread {
  double median = 0;
  double min = 0;
  double max = 0;
};

Spread spread_of(std::vector<double> values);

// The value below which `fraction` (0..1) of the values lie, by nearest rank.
double percentile(std::vector<double> values, double fraction);

// "12.3 (10.1 .. 15.0)", each with `decimals` digits after the point.
std::string spread_text(const Spread& spread, int decimals);

}  // namespace quorvane::bench
