/*
 * Runs each worker's body on a thread of its own and lists it under one mutex. A worker flags
 * itself finished but stays listed until a later start or a join removes it, so the running count
 * reads the flags, not the list's length.
 */
#include "app/workers/worker_registry.h"

#include <cstdio>
#include <exception>

namespace quorvane {

void report_worker_failure(const std::string& action_name, const char* reason) {
  const std::string line = action_name + ": " + reason + "\n";
  std::fputs(line.c_str(), stderr);
}

// `failure` must hold an exception: rethrowing a null one is undefined.
std::string failure_message(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown failure";
  }
}

// All are asked to stop before the first join, so they wind down side by side.
WorkerRegistry::~WorkerRegistry() {
  request_stop_all();
  join_all();
}

void WorkerRegistry::start(std::string action_name, std::function<void(std::stop_token)> body, int action) {
  auto finished = std::make_shared<std::atomic<bool>>(false);
  const std::lock_guard lock(mutex_);
  reap_finished();
  workers_.push_back(
      Worker{action, finished,
             std::jthread([name = std::move(action_name), body = std::move(body), finished](std::stop_token stop) {
               // An exception leaving the thread's function would terminate the program.
               try {
                 body(stop);
               } catch (...) {
                 report_worker_failure(name, failure_message(std::current_exception()).c_str());
               }
               finished->store(true);
             })});
}

void WorkerRegistry::request_stop(int action) {
  const std::lock_guard lock(mutex_);
  for (Worker& worker : workers_) {
    if (worker.action == action) {
      worker.thread.request_stop();
    }
  }
}

void WorkerRegistry::request_stop_all() {
  const std::lock_guard lock(mutex_);
  for (Worker& worker : workers_) {
    worker.thread.request_stop();
  }
}

void WorkerRegistry::join_all() {
  std::list<Worker> joining;
  {
    const std::lock_guard lock(mutex_);
    // Joined outside the lock, so a worker still ending can take it without deadlock.
    joining.swap(workers_);
  }
  for (Worker& worker : joining) {
    worker.thread.join();
  }
}

std::size_t WorkerRegistry::running() const {
  const std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const Worker& worker : workers_) {
    count += worker.finished->load() ? 0 : 1;
  }
  return count;
}

void WorkerRegistry::reap_finished() {
  // Erasing joins the thread under the caller's lock; its body has already ended.
  workers_.remove_if([](Worker& worker) { return worker.finished->load(); });
}

}  // namespace quorvane
