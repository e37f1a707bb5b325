#pragma once

#include <httplib.h>

#include <functional>

#include "sim/exchange.h"
#include "sim/stop_signal.h"

namespace quorvane::sim {

// Puts `reply` into httplib's response. Every body goes out through a
// fixed-length content provider, which httplib never compresses on its own:
// only Reply::gzip ever gives a Content-Encoding.
// The status `reply` goes out with: a redirect is a 302 unless it names another.
int reply_status(const Reply& reply);

// `sent`, when given, runs once the last byte of the body has been handed
// to the socket (at once for an empty body).
void write_reply(const Reply& reply, httplib::Response& response, const StopSignal& stop,
                 std::function<void()> sent = {});

}  // namespace quorvane::sim
