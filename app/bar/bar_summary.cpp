/*
 * Builds the bar's wording from plain values and keeps no state; callers pass the ended actions
 * oldest first, and both the summary and the tooltip rely on that order.
 */
#include "app/bar/bar_summary.h"

#include <algorithm>

namespace quorvane {

std::string stopped_text(const std::string& step) { return step.empty() ? "已停止" : "已停止：" + step; }

std::string failures_beside_text(const std::string& text, std::size_t failures) {
  return (text.empty() ? std::string() : text + "  ") + "（" + std::to_string(failures) + "项失败）";
}

EndedAction summary_of(const std::vector<EndedAction>& ended) {
  // The calls to back() below need at least one element.
  if (ended.empty()) {
    return {ProgressState::running, {}, {}, 0};
  }
  const auto failed = [](const EndedAction& end) { return end.state == ProgressState::failed; };
  if (std::none_of(ended.begin(), ended.end(), failed)) {
    return ended.back();
  }
  std::vector<EndedAction> ordered = ended;
  // Stable, so each group keeps its order: done A, failed B, stopped C, failed D reads B；D；A；C,
  // with the fill of D, the last to end.
  std::stable_partition(ordered.begin(), ordered.end(), failed);
  EndedAction summary{ProgressState::failed, {}, {}, ended.back().fraction};
  for (const EndedAction& end : ordered) {
    summary.text += (summary.text.empty() ? "" : "；") + end.text;
  }
  return summary;
}

std::string bar_tooltip(const std::string& text, const std::vector<EndedAction>& ended) {
  // Searched from the back, so the newest failure is found even when later actions succeeded.
  const auto last_failure = std::find_if(ended.rbegin(), ended.rend(),
                                         [](const EndedAction& end) { return end.state == ProgressState::failed; });
  if (last_failure == ended.rend()) {
    return text;
  }
  std::string tooltip = text + "\n最后一项失败：" + last_failure->text;
  if (!last_failure->failure.empty()) {
    tooltip += "\n" + last_failure->failure;
  }
  return tooltip;
}

}  // namespace quorvane
