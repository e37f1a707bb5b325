#include "bench/support/memory_status.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace quorvane::bench {

std::size_t status_kib(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.size() > field.size() && line.compare(0, field.size(), field) == 0 &&
        line[field.size()] == ':') {
      return std::stoul(line.substr(field.size() + 1));
    }
  }
  throw std::runtime_error("no " + std::string(field) + " in /proc/self/status");
}

bool reset_peak_resident() {
  std::ofstream refs("/proc/self/clear_refs");
  refs << "5";
  refs.flush();
  return static_cast<bool>(refs);
}

}  // namespace quorvane::bench
