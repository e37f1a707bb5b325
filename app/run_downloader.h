#pragma once

#include "app/app_config.h"

namespace quorvane {

// Shows the window, runs the event loop until it closes, then waits for
// every worker. Needs a QApplication.
int run_downloader(const AppConfig& config);

}  // namespace quorvane
