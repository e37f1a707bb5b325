#pragma once

#include <string>

#include "actions/action_context.h"
#include "app/app_config.h"
#include "app/window/main_window.h"
#include "app/workers/ui_handoff.h"
#include "app/workers/window_ops.h"
#include "app/workers/worker_registry.h"

namespace quorvane {

// The window with its event handlers, the hand-off and the workers it
// starts. Destroying it closes the hand-off, stops and joins every worker.
class DownloaderApp {
 public:
  explicit DownloaderApp(AppConfig config);
  ~DownloaderApp();
  DownloaderApp(const DownloaderApp&) = delete;
  DownloaderApp& operator=(const DownloaderApp&) = delete;

  MainWindow& window() { return window_; }
  WorkerRegistry& workers() { return workers_; }
  const UiHandoff& handoff() const { return handoff_; }

  // The event handlers; each starts one worker and returns at once.
  void search_button_click();
  void open_link_button_click();
  void treeview1_click();
  void pass_download();
  void choose_folder();
  // The bar's "停止": ends the worker of `action` as the close ends them all.
  void stop_action(int action);

  // Fails every hand-off and asks every worker to stop; then waits for them.
  void shut_down();

 private:
  using Action = void (*)(ActionContext&);
  void start_worker(const char* name, Action action);
  // A worker's body: whatever fails, from its set-up on, ends as a failure on
  // the bar before it goes on to the registry's line on stderr.
  void run_action(Action action, WindowOps& ui, std::stop_token stop);

  AppConfig config_;
  MainWindow window_;
  UiHandoff handoff_;
  WorkerRegistry workers_;
};

}  // namespace quorvane
