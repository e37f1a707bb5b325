#pragma once

#include "sim/exchange.h"

namespace quorvane::sim {

// How a server treats "Range: bytes=k-" on a body it has whole.
enum class RangeSupport {
  honoured,      // 206 with the rest of the body, when If-Range (if any) still matches
  ignored,       // always the whole body, 200
  wrong_start,   // 206 that starts the body over from byte 0, saying so in Content-Range
  wrong_length,  // 206 from byte k whose Content-Range claims a longer complete length
};

// The answer to `request` when `whole` is the complete 200 answer (a `body`
// or a `generated_size` stream, with its ETag or Last-Modified among its
// headers). Only an open range "bytes=k-" is understood; anything else gets
// the whole body.
Reply serve_range(Reply whole, const Request& request, RangeSupport support);

}  // namespace quorvane::sim
