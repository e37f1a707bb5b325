/*
 * Reduces repeated measurements to a few figures and formats them. Both calculations sort their
 * own copy of the values, so the caller's order is kept, and an empty input gives zeros.
 */
#include "bench/support/figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorvane::bench {

Spread spread_of(std::vector<double> values) {
  if (values.empty()) {
    return {};
  }
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // An even count averages the middle two: 1, 2, 4, 10 gives 3.
  const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
  return {median, values.front(), values.back()};
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const double rank = std::ceil(fraction * static_cast<double>(values.size()));
  // For five values and 0.5 the rank is ceil(2.5) = 3, index 2. The lower bound of 1 keeps a rank
  // of 0 from wrapping below zero.
  const std::size_t index = std::clamp<std::size_t>(static_cast<std::size_t>(rank), 1, values.size()) - 1;
  return values[index];
}

std::string spread_text(const Spread& spread, int decimals) {
  char text[128];
  std::snprintf(text, sizeof text, "%.*f (%.*f .. %.*f)", decimals, spread.median, decimals, spread.min, decimals,
                spread.max);
  return text;
}

}  // namespace quorvane::bench
