#pragma once

#ifdef QUORVANE_TEST_SEAMS
#include <functional>
#include <utility>
#endif

namespace quorvane {

// The moments at which a stop meets a worker's end or its files: where the
// test build can hold a worker, to click exactly there.
enum class Checkpoint {
  before_put_in_place,  // a track's file is complete beside its name, not yet put in place
  after_put_in_place,   // the track's file is in place, its line not yet logged
  last_step_done,       // the action's last step is done, its end not yet told to the bar
};

#ifdef QUORVANE_TEST_SEAMS
// Only in a build with the tests: a worker that passes a checkpoint calls
// `hold` with it, on its own thread.
class Checkpoints {
 public:
  Checkpoints() = default;
  explicit Checkpoints(std::function<void(Checkpoint)> hold) : hold_(std::move(hold)) {}
  void pass(Checkpoint point) const {
    if (hold_) hold_(point);
  }

 private:
  std::function<void(Checkpoint)> hold_;
};
#else
// The program as shipped: nothing, at no cost.
class Checkpoints {
 public:
  void pass(Checkpoint) const {}
};
#endif

}  // namespace quorvane
