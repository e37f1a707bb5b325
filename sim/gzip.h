#pragma once

#include <string>
#include <string_view>

namespace quorvane::sim {

// `data` as one gzip member (RFC 1952). Throws std::runtime_error when zlib fails.
std::string gzip_compress(std::string_view data);

}  // namespace quorvane::sim
