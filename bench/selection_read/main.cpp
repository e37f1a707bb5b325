// bench_selection_read: what "下载选中" costs the UI thread before the first
// request, reading a scattered selection of a 10,000-track album.
//
// Fills the real window's track list with 10,000 entries and selects every
// other one (5,000 separate ranges, as Ctrl-clicks make them), then times
// the window's own read of the selection beside the plain per-item read
// (asking each entry whether it is selected), which scans every range for
// every entry.
//
// Run: bench_selection_read [runs]   (default 3; QT_QPA_PLATFORM defaults to offscreen)
#include <QApplication>
#include <QItemSelectionModel>
#include <QListWidget>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/window/main_window.h"
#include "bench/support/figures.h"
#include "bench/support/run_count.h"
#include "bench/support/stopwatch.h"

namespace quorvane::bench {
namespace {

constexpr int kTracks = 10'000;

std::size_t per_item_read(const QListWidget& list) {
  std::size_t selected = 0;
  for (int i = 0; i < list.count(); ++i) {
    selected += list.item(i)->isSelected() ? 1 : 0;
  }
  return selected;
}

int run(int runs) {
  MainWindow window;
  for (int i = 0; i < kTracks; ++i) {
    window.append_track({"track " + std::to_string(i), "http://127.0.0.1/" + std::to_string(i)});
  }
  auto* list = window.findChild<QListWidget*>(QStringLiteral("Listbox1"));
  for (int i = 0; i < kTracks; i += 2) {
    list->selectionModel()->select(list->model()->index(i, 0), QItemSelectionModel::Select);
  }
  std::vector<double> window_ms;
  std::vector<double> per_item_ms;
  std::size_t read = 0;
  std::size_t reference = 0;
  for (int i = 0; i < runs; ++i) {
    Stopwatch watch;
    read = window.selected_tracks().size();
    window_ms.push_back(watch.millis());
    watch.restart();
    reference = per_item_read(*list);
    per_item_ms.push_back(watch.millis());
  }
  std::printf("tracks %d, selected %zu (per-item read: %zu)\n", kTracks, read, reference);
  std::printf("window's read:  %s ms\n", spread_text(spread_of(window_ms), 2).c_str());
  std::printf("per-item read:  %s ms\n", spread_text(spread_of(per_item_ms), 1).c_str());
  return read == reference ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace
}  // namespace quorvane::bench

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  const int runs = quorvane::bench::run_count(argc, argv, 3);
  QApplication application(argc, argv);
  return quorvane::bench::run(runs);
}
