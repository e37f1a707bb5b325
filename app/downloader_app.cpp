/*
 * Turns window signals into background work. A click reaches start_worker, which claims a progress
 * slot and starts a thread in run_action; that builds the network session and platform client and
 * runs one action function against them. Window access from a worker goes through its WindowOps
 * and the shared hand-off, while folder choosing stays on the UI thread. Failures end as text in
 * the action's slot and go on to the registry. Shutdown closes the hand-off before it joins the
 * workers.
 */
#include "app/downloader_app.h"

#include <exception>
#include <filesystem>
#include <new>

#include "actions/action_errors.h"
#include "actions/download.h"
#include "actions/download_folder.h"
#include "actions/progress_texts.h"
#include "actions/search.h"
#include "actions/track_listing.h"
#include "app/common/utf8_qstring.h"
#include "app/folder/folder_picker.h"
#include "app/workers/window_ops.h"
#include "files/file_names.h"
#include "platform/platform_client.h"

namespace quorvane {

DownloaderApp::DownloaderApp(AppConfig config) : config_(std::move(config)) {
  QObject::connect(&window_, &MainWindow::searchClicked, [this] { search_button_click(); });
  QObject::connect(&window_, &MainWindow::openLinkClicked, [this] { open_link_button_click(); });
  QObject::connect(&window_, &MainWindow::resultsDoubleClicked, [this] { treeview1_click(); });
  QObject::connect(&window_, &MainWindow::downloadClicked, [this] { pass_download(); });
  QObject::connect(&window_, &MainWindow::chooseFolderClicked, [this] { choose_folder(); });
  QObject::connect(&window_, &MainWindow::stopClicked, [this](int action) { stop_action(action); });
  // Only asks the workers to stop; the joining is left to shut_down, so the close event doesn't
  // wait for them.
  QObject::connect(&window_, &MainWindow::closing, [this] {
    handoff_.close();
    workers_.request_stop_all();
  });
}

DownloaderApp::~DownloaderApp() { shut_down(); }

void DownloaderApp::search_button_click() { start_worker("search", &search); }
void DownloaderApp::open_link_button_click() { start_worker("open_link", &open_link); }
void DownloaderApp::treeview1_click() { start_worker("solve", &solve); }
void DownloaderApp::pass_download() { start_worker("download", &download); }

void DownloaderApp::stop_action(int action) { workers_.request_stop(action); }

void DownloaderApp::choose_folder() {
  // The folder a download would go to now.
  std::error_code no_working_folder;
  // With an error code this overload doesn't throw; on failure `working` is empty and so is the
  // start folder it seeds.
  const std::filesystem::path working = std::filesystem::current_path(no_working_folder);
  std::filesystem::path start = working;
  try {
    start = download_folder_from_text(window_.entry3_text(), working, user_home_folder());
  } catch (const std::exception&) {
    // "~" without a home folder: the working folder it is.
  }
  const QString chosen = ask_for_folder(window_, to_qstring(path_to_utf8(start)));
  if (chosen.isEmpty()) {
    return;
  }
  window_.set_entry3_text(to_utf8(chosen));
}

namespace {

// A step of a worker's set-up; its failure names what did not work.
template <class Step>
auto setting_up(Step step, const char* reason) {
  // Out of memory passes through unwrapped, as building a StartError would need memory too; other
  // standard exceptions keep their what() and gain the reason.
  try {
    return step();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    throw StartError(error.what(), reason);
  }
}

}  // namespace

void DownloaderApp::start_worker(const char* name, Action action) {
  // Claimed before the thread exists, so the failure path below has a slot to write to, and
  // stop_action can find the worker by the same number.
  const int progress_slot = window_.begin_action();
  try {
    WindowOps ui(handoff_, window_, progress_slot);
    // The lambda holds its own copy of `ui`, since this function returns while the worker runs;
    // `mutable` lets run_action take that copy by non-const reference.
    workers_.start(
        name, [this, action, ui](std::stop_token stop) mutable { run_action(action, ui, stop); }, progress_slot);
  } catch (const std::exception& error) {
    // No worker to tell it: the bar and stderr hear of it here.
    const auto reason =
        std::make_exception_ptr(StartError(std::string("cannot start a worker: ") + error.what(), "无法启动线程"));
    window_.show_status(progress_slot, {ProgressState::failed, failure_text({}, reason)});
    report_worker_failure(name, failure_message(reason).c_str());
  }
}

void DownloaderApp::run_action(Action action, WindowOps& ui, std::stop_token stop) {
  ui.stop_with(stop);
  // Set once the inner handler has reported, so its rethrow isn't shown twice; set-up failures
  // arrive with it false, before any context exists to report through.
  bool told = false;
  try {
    HttpSession session = setting_up([&] { return HttpSession(config_.http, stop); }, "无法建立网络会话");
    PlatformClient platform(session, config_.endpoints, config_.retry);
    const std::filesystem::path working_folder =
        setting_up([] { return std::filesystem::current_path(); }, "无法读取工作目录");
    ActionContext context{ui, platform, working_folder, config_.checkpoints};
    platform.on_retry([&context](const RetryNotice& notice) { context.report.retry(notice); });
    try {
      action(context);
    } catch (...) {
      // The bar tells the user; the registry still writes its line to stderr.
      told = true;
      ui.note_failure(std::current_exception());
      context.report.failed(std::current_exception());
      throw;
    }
  } catch (...) {
    if (!told) {
      ui.note_failure(std::current_exception());
      ProgressReport(ui).failed(std::current_exception());
    }
    throw;
  }
}

// The order matters: joining blocks the calling thread, so a worker still waiting for the UI
// thread would never end if the hand-off stayed open. The closing handler may have done the first
// two steps already, and the destructor repeats all three after an explicit call.
void DownloaderApp::shut_down() {
  handoff_.close();
  workers_.request_stop_all();
  workers_.join_all();
}

}  // namespace quorvane
