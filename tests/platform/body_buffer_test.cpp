// How much room a body gets: its announced length only while that is
// believable, else what has arrived plus a bounded step.
#include <gtest/gtest.h>

#include <string>

#include "platform/body_buffer.h"
#include "platform/http_session.h"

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

}  // namespace
}  // namespace quorvane
