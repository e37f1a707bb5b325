// What the window's taskbar button is told while actions run, through a
// recording stand-in for the system's button: the fill of the action the bar
// shows, paused during a retry wait, the error look once a failure is on the
// bar, nothing when idle.
#include <QProgressBar>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/window/taskbar_progress.h"
#include "files/file_names.h"
#include "tests/files/temp_folder.h"
#include "tests/support/app_fixture.h"
#include "tests/support/status_reply.h"

namespace quorvane::test {
namespace {

// The calls as the shell would get them.
struct ButtonCall {
  bool state_call = false;  // else a value
  TaskbarState state = TaskbarState::none;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
};

class RecordingButton final : public TaskbarButton {
 public:
  explicit RecordingButton(std::shared_ptr<std::vector<ButtonCall>> calls) : calls_(std::move(calls)) {}
  void set_state(TaskbarState state) override { calls_->push_back({true, state, 0, 0}); }
  void set_value(std::uint64_t done, std::uint64_t total) override { calls_->push_back({false, {}, done, total}); }

 private:
  std::shared_ptr<std::vector<ButtonCall>> calls_;
};

const char* name_of(TaskbarState state) {
  switch (state) {
    case TaskbarState::none:
      return "none";
    case TaskbarState::normal:
      return "normal";
    case TaskbarState::paused:
      return "paused";
    case TaskbarState::error:
      return "error";
  }
  return "?";
}

class TaskbarProgressTest : public AppFixture {
 protected:
  TaskbarProgressTest() {
    auto* taskbar = window().findChild<TaskbarProgress*>();
    EXPECT_NE(taskbar, nullptr);
    if (taskbar) taskbar->use_button(std::make_unique<RecordingButton>(calls_));
  }

  // The looks in the order the button got them.
  std::vector<std::string> states() const {
    std::vector<std::string> out;
    for (const ButtonCall& call : *calls_) {
      if (call.state_call) out.push_back(name_of(call.state));
    }
    return out;
  }

  // The values the button got while in `state`, the n-th time it was in it.
  std::vector<std::uint64_t> values_in(TaskbarState state, int nth = 0) const {
    std::vector<std::uint64_t> out;
    int seen = -1;
    bool in = false;
    for (const ButtonCall& call : *calls_) {
      if (call.state_call) {
        in = call.state == state && ++seen == nth;
      } else if (in) {
        EXPECT_EQ(call.total, kTaskbarSteps);
        out.push_back(call.done);
      }
    }
    return out;
  }

  // "normal 0 120 … | paused 512 | …": what the button went through.
  std::string sequence() const {
    std::string out;
    for (const ButtonCall& call : *calls_) {
      if (call.state_call) {
        out += std::string(out.empty() ? "" : " | ") + name_of(call.state);
      } else {
        out += " " + std::to_string(call.done);
      }
    }
    return out;
  }

  const std::shared_ptr<std::vector<ButtonCall>> calls_ = std::make_shared<std::vector<ButtonCall>>();
  const TempFolder folder_;
};

TEST_F(TaskbarProgressTest, FollowsTheBarThroughADownloadARetryWaitAFailureAndIdle) {
  auto busy_answers = std::make_shared<std::atomic<int>>(0);
  platform().set_handler([busy_answers](const sim::Request& request) -> std::optional<sim::Reply> {
    sim::Reply reply;
    reply.content_type = "audio/mpeg";
    if (request.path == "/paced") {
      // About a second of audio, so that the bar shows it filling.
      reply.generated_size = 2u * 1024 * 1024;
      reply.pace_bytes_per_second = 2u * 1024 * 1024;
    } else if (request.path == "/busy" && busy_answers->fetch_add(1) == 0) {
      reply = busy_reply("1");
    } else if (request.path == "/gone") {
      reply.status = 404;
      reply.content_type = "text/plain";
      reply.body = "no such track";
    } else if (request.server == "mobile") {
      reply.body = "audio of " + request.path;
    } else {
      return std::nullopt;  // the search: the catalogue's answers
    }
    return reply;
  });
  for (const char* path : {"/paced", "/busy", "/gone"}) {
    window().append_track({path, platform().mobile_api_base() + path});
  }
  widget<QListWidget>("Listbox1")->selectAll();
  type_into("Entry3", path_to_utf8(folder_.path()));
  click("Button2");
  ASSERT_TRUE(wait_for_workers());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !states().empty() && states().back() == "error"; }, 5000));
  EXPECT_EQ(states(), (std::vector<std::string>{"none", "normal", "paused", "normal", "error"}));
  std::printf("[ recorded ] %s\n", sequence().c_str());

  // The fill rises while the first track arrives and goes on from there
  // after the wait; the wait keeps the fill it had.
  const std::vector<std::uint64_t> first = values_in(TaskbarState::normal, 0);
  ASSERT_GE(first.size(), 3u) << "a track of a second shows the fill moving";
  EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
  EXPECT_GT(first.back(), first.front());
  EXPECT_EQ(std::adjacent_find(first.begin(), first.end()), first.end()) << "only changes reach the button";
  const std::vector<std::uint64_t> paused = values_in(TaskbarState::paused);
  ASSERT_FALSE(paused.empty());
  EXPECT_GE(paused.front(), first.back());
  EXPECT_LT(paused.back(), kTaskbarSteps);
  const std::vector<std::uint64_t> after = values_in(TaskbarState::normal, 1);
  ASSERT_FALSE(after.empty());
  EXPECT_GE(after.front(), paused.back());
  // Nothing runs and the download failed: the whole button in the error look.
  EXPECT_EQ(values_in(TaskbarState::error), std::vector<std::uint64_t>{kTaskbarSteps});

  // A new action forgets the failure; once it has ended well, nothing shows.
  calls_->clear();
  type_into("Entry1", "三国");
  click("Button1");
  ASSERT_TRUE(wait_for_workers());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !states().empty() && states().back() == "none"; }, 5000));
  EXPECT_EQ(states(), (std::vector<std::string>{"normal", "none"}));
  std::printf("[ recorded ] %s\n", sequence().c_str());
  EXPECT_TRUE(calls_->back().state_call) << "no value after the look without progress";
}

// A failure while another action still runs: that action's fill, in the
// error look; a stop of it leaves the failure on the bar.
TEST_F(TaskbarProgressTest, AFailureBesideARunningActionTurnsItsFillToTheErrorLook) {
  platform().set_handler([](const sim::Request& request) -> std::optional<sim::Reply> {
    sim::Reply reply;
    reply.content_type = "text/plain";
    if (request.server == "web") {
      reply.stall = std::chrono::milliseconds(60000);  // ended by the stop
      return reply;
    }
    reply.status = 404;
    reply.body = "no such track";
    return reply;
  });
  type_into("Entry1", "三国");
  click("Button1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !platform().requests().empty(); }, 20000));
  window().append_track({"gone", platform().mobile_api_base() + "/gone"});
  widget<QListWidget>("Listbox1")->selectAll();
  type_into("Entry3", path_to_utf8(folder_.path()));
  click("Button2");
  ASSERT_TRUE(QTest::qWaitFor([&] { return app().workers().running() == 1; }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return states().back() == "error"; }, 5000));
  EXPECT_EQ(states(), (std::vector<std::string>{"none", "normal", "error"}));
  EXPECT_LT(values_in(TaskbarState::error).back(), kTaskbarSteps) << "the search's own fill";

  click("stopButton");
  ASSERT_TRUE(wait_for_workers());
  EXPECT_EQ(states().back(), "error");
  EXPECT_EQ(values_in(TaskbarState::error).back(), kTaskbarSteps);
}

}  // namespace
}  // namespace quorvane::test
