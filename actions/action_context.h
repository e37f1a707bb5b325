#pragma once

#include <filesystem>

#include "actions/checkpoints.h"
#include "actions/progress_report.h"
#include "actions/widget_ops.h"
#include "platform/platform_client.h"

namespace quorvane {

// What every action gets from the worker that runs it.
struct ActionContext {
  WidgetOps& ui;
  PlatformClient& platform;
  // The process's working folder, read when the worker started.
  std::filesystem::path working_folder;
  // Where the tests hold the worker; nothing in the program as shipped.
  Checkpoints checkpoints{};
  // What the progress bar says about this action.
  ProgressReport report{ui};
};

}  // namespace quorvane
