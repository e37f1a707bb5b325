#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// Album search; without a page number it is the probe. The keyword arrives
// already percent-encoded.
std::string album_search_url(std::string_view web_base, std::string_view encoded_keyword,
                             std::optional<std::int64_t> page);

// One page of an album's tracks. The album ID is percent-encoded here, so no
// ID can add, cut or change a query parameter.
std::string album_track_page_url(std::string_view mobile_api_base, std::string_view album_id, std::int64_t page);

}  // namespace quorvane
