#include "app/window/taskbar_progress.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/bar/action_bar.h"

namespace quorvane {

TaskbarLook taskbar_look_of(const BarShown& shown) {
  const auto fill = static_cast<std::uint64_t>(std::lround(std::clamp(shown.fraction, 0.0, 1.0) * kTaskbarSteps));
  if (shown.failure) {
    // Once nothing runs the whole button turns red: a failure must read at a
    // glance, also where the failed action had filled little of it.
    return {TaskbarState::error, shown.busy ? fill : kTaskbarSteps};
  }
  if (!shown.busy) return {};
  return {shown.state == ProgressState::waiting ? TaskbarState::paused : TaskbarState::normal, fill};
}

TaskbarProgress::TaskbarProgress(QWidget& window)
    : QObject(&window), button_(system_taskbar_button(window, [this] { send(look_, true); })) {}

TaskbarProgress::~TaskbarProgress() = default;

void TaskbarProgress::use_button(std::unique_ptr<TaskbarButton> button) {
  button_ = std::move(button);
  send(look_, true);
}

void TaskbarProgress::show(const BarShown& shown) {
  const TaskbarLook look = taskbar_look_of(shown);
  if (look != look_) send(look, false);
}

void TaskbarProgress::send(const TaskbarLook& look, bool whole) {
  const bool new_state = whole || look.state != look_.state;
  look_ = look;
  if (!button_) return;
  if (new_state) button_->set_state(look.state);
  // A value would switch a button without progress back to the normal look.
  if (look.state != TaskbarState::none) button_->set_value(look.value, kTaskbarSteps);
}

#ifndef _WIN32
// Elsewhere the window manager's task lists show no progress.
std::unique_ptr<TaskbarButton> system_taskbar_button(QWidget&, std::function<void()>) { return nullptr; }
#endif

}  // namespace quorvane
