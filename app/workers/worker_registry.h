#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace quorvane {

// The one line on standard error that tells of a failed worker.
void report_worker_failure(const std::string& action_name, const char* reason);
// What that line says of a failure.
std::string failure_message(const std::exception_ptr& failure);

// The workers that the window has started. Each runs one action; a failure
// ends its worker and goes to standard error as one line, never to the window.
class WorkerRegistry {
 public:
  WorkerRegistry() = default;
  WorkerRegistry(const WorkerRegistry&) = delete;
  WorkerRegistry& operator=(const WorkerRegistry&) = delete;
  ~WorkerRegistry();

  // `action`: the number by which request_stop() finds this worker.
  void start(std::string action_name, std::function<void(std::stop_token)> body, int action = 0);
  // Asks the worker of `action` to stop, as the close asks them all; nothing
  // when it has ended.
  void request_stop(int action);
  // Asks every running worker to stop; an in-flight request aborts at once.
  void request_stop_all();
  // Waits for every worker started so far.
  void join_all();
  std::size_t running() const;

 private:
  struct Worker {
    int action = 0;
    std::shared_ptr<std::atomic<bool>> finished;
    std::jthread thread;
  };

  void reap_finished();  // holds mutex_

  mutable std::mutex mutex_;
  std::list<Worker> workers_;
};

}  // namespace quorvane
