// What a body's buffer does while an answer arrives: a believable announced
// length is taken at once, a large one is not believed, room grows with what
// arrives, and the call's limit holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/body_buffer.h"
#include "platform/http_session.h"

namespace quorvane {
namespace {

constexpr std::size_t KiB = std::size_t{1} << 10;
constexpr std::size_t MiB = std::size_t{1} << 20;
constexpr std::size_t GiB = std::size_t{1} << 30;
constexpr std::size_t kTrackLimit = 2 * GiB;

struct Growth {
  std::size_t moves = 0;          // times the body went to a new buffer
  std::size_t most_capacity = 0;  // the largest buffer it had
};

// Appends chunks of `chunk` bytes until the body holds `bytes`, as the
// transfer does.
Growth receive(std::string& body, std::size_t bytes, std::int64_t announced, std::size_t max_body,
               std::size_t chunk = 16 * KiB) {
  const std::string data(chunk, 'x');
  Growth growth;
  while (body.size() < bytes) {
    const char* before = body.data();
    append_body(body, std::string_view(data).substr(0, std::min(chunk, bytes - body.size())), announced, max_body,
                "http://127.0.0.1/a");
    growth.moves += body.data() != before;
    growth.most_capacity = std::max(growth.most_capacity, body.capacity());
  }
  return growth;
}

TEST(BodyBuffer, ARealTracksAnnouncedLengthIsOneBuffer) {
  std::string body;
  const Growth growth = receive(body, 20 * MiB, 20 * MiB, kTrackLimit);
  EXPECT_EQ(growth.moves, 1u) << "the body never moves once it has its length";
  EXPECT_EQ(body.size(), 20 * MiB);
}

TEST(BodyBuffer, ALargeAnnouncedLengthIsNotReservedUpFront) {
  std::string body;
  receive(body, 16 * KiB, GiB, kTrackLimit);
  EXPECT_LT(body.capacity(), MiB) << "a lying Content-Length takes no gibibyte";
  const Growth growth = receive(body, 8 * MiB, GiB, kTrackLimit);
  EXPECT_LE(growth.most_capacity, 2 * body.size()) << "room grows with what arrives";
  EXPECT_LT(growth.moves, 20u) << "geometrically, not chunk by chunk";
}

TEST(BodyBuffer, AnUnknownOrShortLengthStillTakesTheWholeBody) {
  for (const std::int64_t announced : {std::int64_t{-1}, std::int64_t{1000}}) {
    SCOPED_TRACE(announced);
    std::string body;
    const Growth growth = receive(body, 3 * MiB + 5, announced, kTrackLimit, 7000);
    EXPECT_EQ(body, std::string(3 * MiB + 5, 'x')) << "a compressed answer announces fewer bytes than arrive";
    EXPECT_LT(growth.moves, 20u);
  }
}

TEST(BodyBuffer, TheCallsLimitHolds) {
  constexpr std::size_t kLimit = 10 * MiB;
  std::string body;
  const Growth growth = receive(body, kLimit, -1, kLimit);
  EXPECT_LE(growth.most_capacity, kLimit) << "no room is reserved past the limit";
  try {
    append_body(body, "y", -1, kLimit, "http://127.0.0.1/a");
    ADD_FAILURE() << "a byte past the limit was taken";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpFailure::too_large);
    EXPECT_NE(std::string(error.what()).find("http://127.0.0.1/a"), std::string::npos) << error.what();
  }
  EXPECT_EQ(body.size(), kLimit) << "the body is left as it was";

  std::string announced;
  EXPECT_THROW(append_body(announced, "a", kLimit + 1, kLimit, "u"), HttpError)
      << "an announcement past it fails at once";
  EXPECT_TRUE(announced.empty());
}

}  // namespace
}  // namespace quorvane
