// Which album a pasted link names: the fifth "/"-separated piece, as is.
#include <gtest/gtest.h>

#include "actions/track_listing.h"

namespace quorvane {
namespace {

// Cut at each slash, the first link gives the scheme, an empty piece, the host, "album" and
// "12345". A link ending in "album/" still has an empty fifth piece, so its result is "" rather
// than nullopt; without the scheme only three pieces remain.
TEST(AlbumIdFromLink, TakesTheFifthPieceUntrimmed) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"https://www.quorvane.com/album/12345", "12345"},
      {"https://www.quorvane.com/album/12345/", "12345"},
      {"https://www.quorvane.com/album/12345/p2/x?y=1", "12345"},
      {"https://www.quorvane.com/album/12345?from=share", "12345?from=share"},
      {" https://h/album/ 12 ", " 12 "},
      {"https://h/album/abc", "abc"},
      {"https://h/album/", ""},
      {"www.quorvane.com/album/12345", std::nullopt},
      {"https://h/album", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [link, id] : cases) {
    EXPECT_EQ(album_id_from_link(link), id) << link;
  }
}

}  // namespace
}  // namespace quorvane
