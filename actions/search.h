#pragma once

#include "actions/action_context.h"

namespace quorvane {

// Fills the results table with every album that matches the keyword in Entry1.
void search(ActionContext& context);

}  // namespace quorvane
