#include "app/downloader_app.h"

#include <QDir>

#include <filesystem>

#include "actions/download.h"
#include "actions/search.h"
#include "actions/track_listing.h"
#include "app/folder_chooser.h"
#include "app/window_ops.h"
#include "platform/platform_client.h"

namespace quorvane {

DownloaderApp::DownloaderApp(AppConfig config) : config_(std::move(config)) {
  QObject::connect(&window_, &MainWindow::searchClicked, [this] { search_button_click(); });
  QObject::connect(&window_, &MainWindow::openLinkClicked, [this] { open_link_button_click(); });
  QObject::connect(&window_, &MainWindow::resultsDoubleClicked, [this] { treeview1_click(); });
  QObject::connect(&window_, &MainWindow::downloadClicked, [this] { pass_download(); });
  QObject::connect(&window_, &MainWindow::chooseFolderClicked, [this] { choose_folder(); });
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

void DownloaderApp::choose_folder() {
  const std::string current = window_.entry3_text();
  const QString start = current.empty() ? QDir::currentPath() : QString::fromUtf8(current.c_str());
  FolderChooser chooser(&window_, start);
  if (chooser.exec() != QDialog::Accepted || chooser.folder().isEmpty()) {
    return;
  }
  window_.set_entry3_text(chooser.folder().toUtf8().toStdString());
}

void DownloaderApp::start_worker(const char* name, Action action) {
  const int progress_slot = window_.begin_action();
  workers_.start(name, [this, action, progress_slot](std::stop_token stop) {
    HttpSession session(config_.http, stop);
    PlatformClient platform(session, config_.endpoints);
    WindowOps ui(handoff_, window_, progress_slot);
    ActionContext context{ui, platform, std::filesystem::current_path()};
    platform.on_retry([&context](const RetryNotice& notice) { context.report.retry(notice); });
    try {
      action(context);
    } catch (...) {
      // The bar tells the user; the registry still writes its line to stderr.
      context.report.failed(std::current_exception());
      throw;
    }
  });
}

void DownloaderApp::shut_down() {
  handoff_.close();
  workers_.request_stop_all();
  workers_.join_all();
}

}  // namespace quorvane
