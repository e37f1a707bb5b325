#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane::sim {

// One MPEG-1 Layer III frame, 128 kbit/s, 44.1 kHz, joint stereo: the header
// FF FB 90 64 and 413 zero bytes, which players decode as silence.
std::string_view silent_mp3_frame();

// About 1.25 s of silence, preceded by an ID3v2.4 tag naming `title` when
// the title is not empty.
std::string silent_mp3(std::string_view title);

}  // namespace quorvane::sim
