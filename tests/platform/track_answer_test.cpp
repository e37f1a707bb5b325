// Which audio answers are tracks: only a 2xx success with content.
#include <gtest/gtest.h>

#include "platform/track_answer.h"

namespace quorvane {
namespace {

// Status and body must both fit: 404 with "ID3" is refused, and so is 200 with an empty body.
TEST(TrackAnswer, OnlyASuccessWithContentIsATrack) {
  struct Case {
    long status;
    const char* body;
    bool track;
  };
  // Both edges of the range are tried: 199 and 300 fail, 200 and 299 pass. The body's format is
  // not judged beyond being non-empty.
  const std::vector<Case> cases = {
      {200, "ID3", true},  {201, "ID3", true},  {299, "ID3", true},   {200, "", false},      {204, "", false},
      {205, "", false},    {199, "ID3", false}, {300, "ID3", false},  {302, "moved", false}, {304, "", false},
      {400, "bad", false}, {404, "ID3", false}, {500, "oops", false},
  };
  for (const Case& c : cases) {
    HttpResponse response;
    response.status = c.status;
    response.body = c.body;
    EXPECT_EQ(is_track_answer(response), c.track) << c.status << " " << c.body;
  }
}

}  // namespace
}  // namespace quorvane
