#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "actions/widget_ops.h"
#include "platform/retrying_get.h"

namespace quorvane {

// The bar's account of one action: the step under way, a wait before a
// retry, and how the action ended, which names the step it ended at.
class ProgressReport {
 public:
  explicit ProgressReport(WidgetOps& ui) : ui_(ui) {}

  void step(std::string text);
  // A step that starts with `done` of `total` on the fill: a wait for a
  // retry puts the fill back there, as nothing of the step is done yet.
  void step(std::string text, double done, double total);
  void detail(std::string text);
  void retry(const RetryNotice& notice);
  void done(std::string text);
  // Never throws: it runs while a failure is on its way out of the worker,
  // possibly after the window has closed.
  void failed(const std::exception_ptr& failure) noexcept;

 private:
  WidgetOps& ui_;
  std::string step_;
  std::optional<std::pair<double, double>> fill_;
};

}  // namespace quorvane
