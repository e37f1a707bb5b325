// Whose fault the bar says a failure is: this machine's, the platform's, or
// the program's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "actions/action_errors.h"
#include "actions/download_folder.h"
#include "actions/progress_texts.h"
#include "files/atomic_file.h"
#include "files/file_error.h"
#include "platform/body_buffer.h"
#include "platform/json_answer.h"
#include "tests/files/temp_folder.h"

namespace quorvane {
namespace {

// Runs `fail` and returns the reason the bar would give for what it throws. When nothing is thrown
// the result is "no failure", which no case expects, so a call that wrongly succeeds fails its
// test.
std::string reason_of(const std::function<void()>& fail) {
  try {
    fail();
  } catch (...) {
    // The exception is captured inside the handler, as there is no current one outside it. Its
    // type is kept, and catching everything lets even a thrown int through.
    return failure_reason(std::current_exception());
  }
  return "no failure";
}

struct Case {
  const char* name;
  // Some of these lambdas capture a test's locals by reference, so they may run only while that
  // test's body is active.
  std::function<void()> fail;
  std::string reason;
};

void expect_reasons(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // EXPECT_EQ goes on after a mismatch, so one wrong reason does not hide the cases after it;
    // the name tells them apart.
    EXPECT_EQ(reason_of(c.fail), c.reason) << c.name;
  }
}

// The two size cases pass the limit of 100 in different ways: 90 and 20 make 110 together, while 0
// and 1 fit and only the announced 101 is too much.
TEST(FailureReason, LocalCausesAreNamed) {
  const test::TempFolder temp;
  // An ordinary file, so that no folder can be made beneath it.
  const std::filesystem::path file = temp.path() / "a file";
  test::put_file(file, "x");
  // A folder that bears the name of a track, so that the write finds its target taken by something
  // it cannot replace with a file.
  const std::filesystem::path folder = temp.path() / "track.mp3";
  std::filesystem::create_directory(folder);
  expect_reasons({
      {"body past its limit", [] { check_body_limit(90, 20, -1, 100, "http://127.0.0.1/a"); }, "回答超过大小上限"},
      {"announced past its limit", [] { check_body_limit(0, 1, 101, 100, "http://127.0.0.1/a"); }, "回答超过大小上限"},
      {"out of memory", [] { throw std::bad_alloc(); }, "内存不足"},
      {"no home folder", [] { download_folder_from_text("~/Music", "/work", {}); }, "找不到主目录"},
      {"folder is a file", [] { throw FileError("", FileProblem::not_a_folder); }, "下载目录不是文件夹"},
      {"disk full", [] { throw FileError("", FileProblem::no_space); }, "磁盘空间不足"},
      {"no permission", [] { throw FileError("", FileProblem::no_permission); }, "没有写入权限"},
      {"read-only disk", [] { throw FileError("", FileProblem::read_only); }, "磁盘只读"},
      {"another write failure", [] { throw FileError("", FileProblem::other); }, "无法写入文件"},
      {"worker set-up", [] { throw StartError("", "无法启动线程"); }, "无法启动线程"},
      // What the file code throws itself, not only what it is given to throw.
      {"download folder under a file", [&] { ensure_folder(file / "Music"); }, "下载目录不是文件夹"},
      {"no download folder", [] { ensure_folder(""); }, "无法写入文件"},
      {"a device name", [&] { write_file_atomically(temp.path() / "NUL.mp3", "x"); }, "无法写入文件"},
      {"a folder in the way", [&] { write_file_atomically(folder, "x"); }, "无法写入文件"},
  });
}

TEST(FailureReason, AnAnswerWithoutWhatTheActionNeedsIsThePlatforms) {
  // The status is 200, so only the body can be the cause of the failure.
  HttpResponse page;
  page.status = 200;
  page.body = "<html>busy</html>";
  expect_reasons({
      {"not JSON", [&] { parse_json_answer(page, "http://127.0.0.1/a"); }, "平台回答有误"},
      {"a key missing", [] { member(nlohmann::json::object(), "data"); }, "平台回答有误"},
      {"no object", [] { member(nlohmann::json::array(), "data"); }, "平台回答有误"},
      {"not an array",
       [] {
         // The nested braces make the object {"list":1}: the key is there, and only the kind of
         // its value is wrong.
         array_member(nlohmann::json{{"list", 1}}, "list");
       },
       "平台回答有误"},
      {"a fraction for a page count", [] { page_count(nlohmann::json(2.5), "maxPageId"); }, "平台回答有误"},
  });
}

// at(3) on an empty vector throws std::out_of_range, which is a std::logic_error. Reading JSON as
// the wrong kind directly counts as the program's fault, unlike the same mistake met through
// member or array_member.
TEST(FailureReason, AFaultOfTheProgramIsNamedAsOurs) {
  expect_reasons({
      {"logic error", [] { throw std::logic_error("broken promise"); }, "程序内部错误"},
      {"index out of range", [] { (void)std::vector<int>().at(3); }, "程序内部错误"},
      {"JSON read as the wrong kind", [] { (void)nlohmann::json("x").get<int>(); }, "程序内部错误"},
      {"a runtime error of no known cause", [] { throw std::runtime_error("?"); }, "程序内部错误"},
      {"not even an exception", [] { throw 42; }, "程序内部错误"},
  });
}

}  // namespace
}  // namespace quorvane
