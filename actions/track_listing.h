#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "actions/action_context.h"

namespace quorvane {

// Appends every track of one album to both track lists, page by page;
// returns the number of tracks appended.
std::size_t walk_album_tracks(ActionContext& context, const std::string& album_id);

// The double click on the results table: lists the album of the last selected row.
void solve(ActionContext& context);

// "打开链接": lists the album whose web link is in Entry2.
void open_link(ActionContext& context);

// The fifth "/"-separated piece of a link, nothing trimmed; empty optional
// when the link has fewer than five pieces.
std::optional<std::string> album_id_from_link(const std::string& link);

}  // namespace quorvane
