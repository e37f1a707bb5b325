#pragma once

#include "actions/action_context.h"

namespace quorvane {

// Saves every track selected in Listbox1 as an MP3 file in the download folder.
void download(ActionContext& context);

}  // namespace quorvane
