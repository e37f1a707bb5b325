#pragma once

#include <httplib.h>

#include "sim/exchange.h"
#include "sim/stop_signal.h"

namespace quorvane::sim {

// Puts `reply` into httplib's response. Every body goes out through a
// fixed-length content provider, which httplib never compresses on its own:
// only Reply::gzip ever gives a Content-Encoding.
void write_reply(const Reply& reply, httplib::Response& response, const StopSignal& stop);

}  // namespace quorvane::sim
