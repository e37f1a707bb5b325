#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "actions/widget_ops.h"

namespace quorvane {

// How an action ended, as the bar keeps it until the user starts another one.
struct EndedAction {
  ProgressState state = ProgressState::done;  // done, failed or stopped
  std::string text;
  // A failure's whole reason, libcurl's words included.
  std::string failure;
  double fraction = 0;
};

// "已停止：下载 第3/45首": a stop names the step the action had reached.
std::string stopped_text(const std::string& step);
// What the bar shows of a running action while `failures` ended in failure:
// "搜索 第2/9页  （1项失败）".
std::string failures_beside_text(const std::string& text, std::size_t failures);

// What the bar says once nothing runs. When something failed: every end,
// the failures first in the order they happened, joined with "；", in the
// failure look. Otherwise the last end alone, as nothing needs the user.
EndedAction summary_of(const std::vector<EndedAction>& ended);

// The bar's tooltip: its whole text and, when something failed, the last
// failure with its whole reason.
std::string bar_tooltip(const std::string& text, const std::vector<EndedAction>& ended);

}  // namespace quorvane
