#pragma once

#include <exception>
#include <string>

#include "actions/widget_ops.h"
#include "platform/retrying_get.h"

namespace quorvane {

// The bar's account of one action: the step under way, a wait before a
// retry, and how the action ended, which names the step it ended at.
class ProgressReport {
 public:
  explicit ProgressReport(WidgetOps& ui) : ui_(ui) {}

  void step(std::string text);
  void detail(std::string text);
  void retry(const RetryNotice& notice);
  void done(std::string text);
  // Never throws: it runs while a failure is on its way out of the worker,
  // possibly after the window has closed.
  void failed(const std::exception_ptr& failure) noexcept;

 private:
  WidgetOps& ui_;
  std::string step_;
};

}  // namespace quorvane
