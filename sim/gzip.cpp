#include "sim/gzip.h"

#include <stdexcept>

#include <zlib.h>

namespace quorvane::sim {
namespace {

// Owns a deflate stream for the length of one compression.
class Deflater {
 public:
  Deflater() {
    constexpr int kGzipWindow = 15 + 16;  // 32 KiB window, gzip wrapper
    if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("gzip: deflateInit2 failed");
    }
  }
  ~Deflater() { deflateEnd(&stream_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  std::string compress(std::string_view data) {
    std::string out(deflateBound(&stream_, static_cast<uLong>(data.size())), '\0');
    // zlib's input pointer is not const, but deflate never writes through it.
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream_.avail_in = static_cast<uInt>(data.size());
    stream_.next_out = reinterpret_cast<Bytef*>(out.data());
    stream_.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) {
      throw std::runtime_error("gzip: deflate did not finish");
    }
    out.resize(stream_.total_out);
    return out;
  }

 private:
  z_stream stream_{};
};

}  // namespace

std::string gzip_compress(std::string_view data) { return Deflater().compress(data); }

}  // namespace quorvane::sim
