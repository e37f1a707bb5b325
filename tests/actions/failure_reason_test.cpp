// The reason the bar gives for a failure that lies on this machine, not with
// the platform or the connection.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "actions/action_errors.h"
#include "actions/download_folder.h"
#include "actions/progress_texts.h"
#include "platform/body_buffer.h"

namespace quorvane {
namespace {

std::string reason_of(const std::function<void()>& fail) {
  try {
    fail();
  } catch (...) {
    return failure_reason(std::current_exception());
  }
  return "no failure";
}

TEST(FailureReason, LocalCausesAreNamed) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"body past its limit", [] { check_body_limit(90, 20, -1, 100, "http://127.0.0.1/a"); }, "回答超过大小上限"},
      {"announced past its limit", [] { check_body_limit(0, 1, 101, 100, "http://127.0.0.1/a"); }, "回答超过大小上限"},
      {"out of memory", [] { throw std::bad_alloc(); }, "内存不足"},
      {"no home folder", [] { download_folder_from_text("~/Music", "/work", {}); }, "找不到主目录"},
      {"folder is a file", [] { throw FileWriteError("", FileProblem::not_a_folder); }, "下载目录不是文件夹"},
      {"disk full", [] { throw FileWriteError("", FileProblem::no_space); }, "磁盘空间不足"},
      {"no permission", [] { throw FileWriteError("", FileProblem::no_permission); }, "没有写入权限"},
      {"read-only disk", [] { throw FileWriteError("", FileProblem::read_only); }, "磁盘只读"},
      {"another write failure", [] { throw FileWriteError(""); }, "无法写入文件"},
      {"worker set-up", [] { throw StartError("", "无法启动线程"); }, "无法启动线程"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reason_of(c.fail), c.reason) << c.name;
  }
}

}  // namespace
}  // namespace quorvane
