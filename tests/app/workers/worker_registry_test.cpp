// The workers behind the window: a failure ends its worker with one line on
// standard error, and a stop request reaches every running worker.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "app/workers/worker_registry.h"

namespace quorvane {
namespace {

// Runs workers on real threads and looks at the outcome after join_all(): an exception is caught
// at the worker's end and printed after its name, and a stop request arrives through the token
// each worker is given.
TEST(WorkerRegistry, AFailureEndsItsWorkerWithOneLineOnStandardError) {
  testing::internal::CaptureStderr();
  WorkerRegistry workers;
  workers.start("search", [](std::stop_token) { throw std::runtime_error("missing key \"totalPage\""); });
  workers.start("download", [](std::stop_token) { throw 42; });
  workers.start("solve", [](std::stop_token) {});
  // The workers print from their own threads, so the capture is complete only once they are
  // joined.
  workers.join_all();
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("search: missing key \"totalPage\"\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("download: unknown failure\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("solve"), std::string::npos) << printed;
  EXPECT_EQ(workers.running(), 0u);
}

TEST(WorkerRegistry, StopRequestReachesEveryRunningWorker) {
  WorkerRegistry workers;
  std::atomic<int> stopped{0};
  for (int i = 0; i < 3; ++i) {
    workers.start("open_link", [&stopped](std::stop_token stop) {
      std::mutex mutex;
      std::condition_variable_any woken;
      std::unique_lock lock(mutex);
      // The predicate never holds, so nothing but the stop request ends this wait. That also makes
      // the count of 3 below exact: no worker can finish before request_stop_all().
      woken.wait(lock, stop, [] { return false; });
      ++stopped;
    });
  }
  EXPECT_EQ(workers.running(), 3u);
  workers.request_stop_all();
  workers.join_all();
  EXPECT_EQ(stopped.load(), 3);
}

}  // namespace
}  // namespace quorvane
