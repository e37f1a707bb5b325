#include "actions/download.h"

#include "actions/download_folder.h"
#include "actions/progress_texts.h"
#include "files/atomic_file.h"
#include "files/file_names.h"
#include "platform/status_error.h"
#include "platform/track_answer.h"

namespace quorvane {
namespace {

// Entry3 names the download folder; empty means the working folder, a
// leading "~" the home folder.
std::filesystem::path download_folder(ActionContext& context) {
  return download_folder_from_text(context.ui.entry3_text(), context.working_folder, user_home_folder());
}

}  // namespace

void download(ActionContext& context) {
  WidgetOps& ui = context.ui;
  const std::filesystem::path folder = download_folder(context);
  const std::vector<SelectedTrack> tasks = ui.selected_tracks();
  // With nothing selected, this line is the whole run: a stop after it
  // would not be how the run ended.
  if (tasks.empty()) ui.reach_end();
  ui.append_log("> " + std::to_string(tasks.size()) + "个任务正在下载\n");
  if (tasks.empty()) {
    ui.set_progress(0, 0);
    context.checkpoints.pass(Checkpoint::last_step_done);
    context.report.done(nothing_selected_text());
    return;
  }
  ensure_folder(folder);

  RunFileNames names;
  const auto total = static_cast<double>(tasks.size());
  for (std::size_t done = 0; done < tasks.size(); ++done) {
    const SelectedTrack& task = tasks[done];
    const std::string name = names.claim(task.title);
    const std::string shown = download_path_text(folder, name);
    context.report.track_step(done + 1, tasks.size());

    const HttpResponse audio = context.platform.fetch_audio(
        task.url, [&](std::int64_t received, std::int64_t length) { context.report.transfer(received, length); });
    if (!is_track_answer(audio)) {
      // The error page's bytes were no part of the run.
      ui.set_progress(static_cast<double>(done), total);
      throw HttpStatusError(audio.status, "GET " + task.url + " answered " + std::to_string(audio.status) + " with " +
                                              std::to_string(audio.body.size()) + " bytes: no track");
    }
    // A file and its line go together: a stop takes effect before the file
    // is put in place or after its line. Once the last one is put in place,
    // the run has done its work, whatever stop comes.
    const bool last = done + 1 == tasks.size();
    write_file_atomically(folder / path_from_utf8(name), audio.body, [&] {
      context.checkpoints.pass(Checkpoint::before_put_in_place);
      if (last) {
        ui.reach_end();
      } else {
        ui.begin_commit();
      }
    });
    context.checkpoints.pass(Checkpoint::after_put_in_place);
    ui.append_log("> " + shown + "下载成功\n");
    ui.set_progress(static_cast<double>(done + 1), total);
    context.report.track_done();
  }
  context.checkpoints.pass(Checkpoint::last_step_done);
  context.report.done(download_done_text(tasks.size()));
}

}  // namespace quorvane
