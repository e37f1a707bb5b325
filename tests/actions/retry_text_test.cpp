// What the bar says about a retry: why, when, and which one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/progress_texts.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using Phase = RetryNotice::Phase;

// The first attempt is no retry, so the second number of a notice shows less one: 2 reads as retry
// 1. Waits appear in whole seconds, 1600 ms as 2 and 300 ms as 1 rather than 0, and no wait reads
// as "at once". While retrying, cause and wait are left out, even 8000 ms.
TEST(RetryText, NamesTheCauseTheWaitAndTheRetry) {
  struct Case {
    RetryNotice notice;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{Phase::waiting, 2, 2000ms, RetryCause::server_status, 503}, "下载 第2/6首：服务器错误 503，2秒后第1次重试"},
      {{Phase::waiting, 3, 1600ms, RetryCause::connection_broken, 0}, "下载 第2/6首：连接中断，2秒后第2次重试"},
      {{Phase::waiting, 2, 300ms, RetryCause::timed_out, 0}, "下载 第2/6首：连接超时，1秒后第1次重试"},
      {{Phase::waiting, 3, 0ms, RetryCause::resume_refused, 0}, "下载 第2/6首：无法续传，立即第2次重试"},
      {{Phase::retrying, 3, 0ms, RetryCause::resume_refused, 0}, "下载 第2/6首：第2次重试"},
      {{Phase::retrying, 5, 8000ms, RetryCause::connect_failed, 0}, "下载 第2/6首：第4次重试"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(retry_text(download_text(2, 6), c.notice), c.text);
  }
}

}  // namespace
}  // namespace quorvane
