/*
 * Makes a short silent MP3 by repeating one constant frame, with an ID3 tag in front when there is
 * a title. The frame can also be had alone, so that a long stream can repeat it without being held
 * in memory.
 */
#include "sim/silent_mp3.h"

#include <array>
#include <cstdint>

namespace quorvane::sim {
namespace {

// The exact quotient is 417.96, cut to whole bytes. It must agree with the frame's header, from
// which a decoder works out where the next frame starts.
constexpr std::size_t kFrameLength = 417;  // 144 * 128000 / 44100, no padding
// About 1.25 seconds, in 20016 bytes.
constexpr int kFrameCount = 48;            // 48 * 1152 samples at 44.1 kHz

constexpr std::array<char, kFrameLength> make_frame() {
  std::array<char, kFrameLength> frame{};
  frame[0] = static_cast<char>(0xFF);
  frame[1] = static_cast<char>(0xFB);
  frame[2] = static_cast<char>(0x90);
  frame[3] = static_cast<char>(0x64);
  return frame;
}

constexpr std::array<char, kFrameLength> kFrame = make_frame();

// ID3v2 sizes carry 7 bits a byte.
void append_synchsafe(std::string& out, std::uint32_t value) {
  // Highest group first: 300 is 2 * 128 + 44 and becomes 00 00 02 2C.
  for (int shift = 21; shift >= 0; shift -= 7) {
    out.push_back(static_cast<char>((value >> shift) & 0x7F));
  }
}

// Neither size counts its own 10-byte header: a 3-byte title gives a frame size of 4 and a tag
// size of 14.
std::string id3_tag(std::string_view title) {
  std::string frame_body(1, '\x03');  // text encoding: UTF-8
  frame_body += title;
  std::string frame = "TIT2";
  append_synchsafe(frame, static_cast<std::uint32_t>(frame_body.size()));
  frame.append(2, '\0');  // frame flags
  frame += frame_body;

  std::string tag = "ID3";
  tag.push_back('\x04');  // version 2.4.0
  tag.push_back('\0');
  tag.push_back('\0');  // tag flags
  append_synchsafe(tag, static_cast<std::uint32_t>(frame.size()));
  return tag + frame;
}

}  // namespace

std::string_view silent_mp3_frame() { return {kFrame.data(), kFrame.size()}; }

std::string silent_mp3(std::string_view title) {
  std::string audio = title.empty() ? std::string() : id3_tag(title);
  audio.reserve(audio.size() + kFrameLength * kFrameCount);
  for (int i = 0; i < kFrameCount; ++i) {
    audio += silent_mp3_frame();
  }
  return audio;
}

}  // namespace quorvane::sim
