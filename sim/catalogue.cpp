/*
 * Finds albums by scanning them in order; the pointers returned point into the album vector and
 * hold only until it changes.
 */
#include "sim/catalogue.h"

#include <charconv>

namespace quorvane::sim {

const Album* Catalogue::find(std::string_view id) const {
  std::int64_t wanted = 0;
  const char* end = id.data() + id.size();
  const auto [stop, error] = std::from_chars(id.data(), end, wanted);
  // For "12x" the parse succeeds but stops early, so the end is checked too.
  if (id.empty() || error != std::errc{} || stop != end) {
    return nullptr;
  }
  for (const Album& album : albums) {
    if (album.id == wanted) {
      return &album;
    }
  }
  return nullptr;
}

std::vector<const Album*> Catalogue::matching(std::string_view keyword) const {
  std::vector<const Album*> found;
  for (const Album& album : albums) {
    if (album.title.find(keyword) != std::string::npos) {
      found.push_back(&album);
    }
  }
  return found;
}

}  // namespace quorvane::sim
