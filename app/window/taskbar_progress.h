#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace quorvane {

struct BarShown;

// The looks of a taskbar button, as Windows has them (TBPF_*).
enum class TaskbarState { none, normal, paused, error };

// What the window's taskbar button shows: a look and, but for none, a fill
// of `value` out of kTaskbarSteps.
struct TaskbarLook {
  TaskbarState state = TaskbarState::none;
  std::uint64_t value = 0;
  bool operator==(const TaskbarLook&) const = default;
};
inline constexpr std::uint64_t kTaskbarSteps = 1000;

// The bar's fill in the look it wears: normal while an action runs, paused
// while it waits to retry, the error look once a failure is on the bar, and
// nothing while nothing runs and nothing failed.
TaskbarLook taskbar_look_of(const BarShown& shown);

// The two calls a taskbar button takes: ITaskbarList3's SetProgressState and
// SetProgressValue for the window's own button on Windows.
class TaskbarButton {
 public:
  virtual ~TaskbarButton() = default;
  virtual void set_state(TaskbarState state) = 0;
  virtual void set_value(std::uint64_t done, std::uint64_t total) = 0;
};

// The system's button of `window`, or none where the system has no such
// button (elsewhere than on Windows). `recreated` is called when the shell
// has made the button afresh and has forgotten what it showed.
std::unique_ptr<TaskbarButton> system_taskbar_button(QWidget& window, std::function<void()> recreated);

// Puts what the bar shows on the window's taskbar button, and only what
// changed: the bar shows ten times a second, the button need not hear it.
class TaskbarProgress : public QObject {
  Q_OBJECT

 public:
  explicit TaskbarProgress(QWidget& window);
  ~TaskbarProgress() override;

  // The button the looks go to from now on, null for none; it is shown the
  // look of now at once.
  void use_button(std::unique_ptr<TaskbarButton> button);

  void show(const BarShown& shown);

 private:
  void send(const TaskbarLook& look, bool whole);

  std::unique_ptr<TaskbarButton> button_;
  TaskbarLook look_;
};

}  // namespace quorvane
