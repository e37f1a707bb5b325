// How much room a body gets: its announced length only while that is
// believable, else what has arrived plus a bounded step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/body_buffer.h"
#include "platform/http_session.h"
#include "platform/page_filler.h"

namespace quorvane {
namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;
constexpr std::size_t GiB = std::size_t{1} << 30;

TEST(BodyRoom, TrustsOnlyASaneAnnouncedLength) {
  struct Case {
    const char* what;
    std::size_t held, capacity, incoming;
    std::int64_t announced;
    std::size_t expected;
  };
  const std::size_t max = 2 * GiB;
  const std::vector<Case> cases = {
      {"fits the room it has", 10, 100, 5, 1000, 100},
      {"a real track's length", 0, 0, 16384, 20 * MiB, 20 * MiB},
      {"a lying length: what arrives", 0, 0, 16384, GiB, 16384},
      {"a lying length: doubling", MiB, MiB, 16384, GiB, 2 * MiB},
      {"a lying length: one step past", 100 * MiB, 100 * MiB, 16384, GiB,
       100 * MiB + 16384 + kBodyGrowthStep},
      {"more than announced (compressed)", 1000, 1000, 500, 1200, 2000},
      {"unknown length", 1000, 1000, 500, -1, 2000},
      {"never past the call's limit", max - 10, max - 10, 10, -1, max},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(body_room(c.held, c.capacity, c.incoming, c.announced, max), c.expected) << c.what;
  }
}

TEST(AppendBody, FailsPastTheLimitOrOnAnAnnouncementAboveIt) {
  std::string body;
  append_body(body, "abcd", 10, 10, "u");
  append_body(body, "efghij", 10, 10, "u");
  EXPECT_EQ(body, "abcdefghij");
  EXPECT_THROW(append_body(body, "k", 10, 10, "u"), HttpError);
  std::string other;
  EXPECT_THROW(append_body(other, "a", 11, 10, "u"), HttpError);
  EXPECT_TRUE(other.empty());
}

// Large room is brought into memory on another thread while the bytes go
// in; every byte must stay as written, also when the room moves as it grows.
TEST(AppendBody, BytesStayAsWrittenWhileTheRoomIsFilledAhead) {
  constexpr std::size_t size = 40 * MiB + 123;
  for (const std::int64_t announced : {static_cast<std::int64_t>(size), std::int64_t{-1}}) {
    SCOPED_TRACE(announced);
    std::string body;
    {
      PageFiller filler;
      std::string chunk(512 * 1024 + 7, '\0');
      std::size_t written = 0;
      while (written < size) {
        chunk.resize(std::min(chunk.size(), size - written));
        for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>((written + i) * 131 % 251);
        append_body(body, chunk, announced, 2 * GiB, "u", &filler);
        written += chunk.size();
      }
    }
    ASSERT_EQ(body.size(), size);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < size; ++i) wrong += body[i] != static_cast<char>(i * 131 % 251);
    EXPECT_EQ(wrong, 0u);
  }
}

}  // namespace
}  // namespace quorvane
