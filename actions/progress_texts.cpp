/*
 * Builds the progress bar's wording from plain numbers, retry notices and exceptions. The
 * functions keep no state, so each text depends on its arguments alone. Retry and failure texts
 * put the step's own text in front of a short reason, and both draw on status_reason, so a
 * server's status reads the same while retrying and after giving up. Failures are told apart by
 * exception type, not by their what() text.
 */
#include "actions/progress_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "actions/action_errors.h"
#include "files/file_error.h"
#include "platform/answer_error.h"
#include "platform/status_error.h"

namespace quorvane {
namespace {

std::string of(std::int64_t done, std::int64_t all) { return std::to_string(done) + "/" + std::to_string(all); }

// A megabyte is 1024 * 1024 bytes here, so 12582912 bytes print as "12.0". Even the largest 64-bit
// count needs only some 15 characters, well within the buffer.
std::string megabytes(std::int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

// The order matters: single codes come before the ranges that contain them, and 500 and up before
// 400 and up. So 404 gets its own words, 403 reads as a refusal and 503 as a server error. A
// status below 400, such as a 200 whose body was no track, falls through to the last line.
std::string status_reason(long status) {
  const std::string code = std::to_string(status);
  if (status == 404 || status == 410) return "未找到 " + code;
  if (status == 408) return "请求超时 " + code;
  if (status == 429) return "请求过多 " + code;
  if (status >= 500) return "服务器错误 " + code;
  if (status >= 400) return "请求被拒绝 " + code;
  return "意外的回答 " + code;
}

std::string http_reason(const HttpError& error) {
  switch (error.kind()) {
    case HttpFailure::connect:
      return "连接失败";
    case HttpFailure::timed_out:
      return "连接超时";
    case HttpFailure::broken:
      return "连接中断";
    case HttpFailure::name_lookup:
      return "找不到服务器";
    case HttpFailure::tls:
      return "证书校验失败";
    case HttpFailure::refused_url:
      return "不支持的跳转地址";
    case HttpFailure::too_many_redirects:
      return "跳转次数过多";
    case HttpFailure::stopped:
      return "已停止";
    case HttpFailure::too_large:
      return "回答超过大小上限";
    default:
      return "连接失败";
  }
}

// `other` leaves the switch for the general text below, which also keeps the function from ending
// without a value.
std::string file_reason(FileProblem problem) {
  switch (problem) {
    case FileProblem::not_a_folder:
      return "下载目录不是文件夹";
    case FileProblem::no_space:
      return "磁盘空间不足";
    case FileProblem::no_permission:
      return "没有写入权限";
    case FileProblem::read_only:
      return "磁盘只读";
    case FileProblem::other:
      break;
  }
  return "无法写入文件";
}

}  // namespace

std::string search_probe_text() { return "搜索 读取页数"; }
std::string search_page_text(std::int64_t page, std::int64_t pages) { return "搜索 第" + of(page, pages) + "页"; }
std::string search_done_text(std::size_t albums) {
  return albums == 0 ? "搜索完成 没有找到专辑" : "搜索完成 共" + std::to_string(albums) + "张专辑";
}
std::string listing_probe_text() { return "解析专辑 读取页数"; }
std::string listing_page_text(std::int64_t page, std::int64_t pages) { return "解析专辑 第" + of(page, pages) + "页"; }
std::string listing_done_text(std::size_t tracks) {
  return tracks == 0 ? "解析完成 专辑里没有曲目" : "解析完成 共" + std::to_string(tracks) + "首";
}

std::string download_text(std::size_t task, std::size_t tasks) {
  return "下载 第" + of(static_cast<std::int64_t>(task), static_cast<std::int64_t>(tasks)) + "首";
}

// Only a negative total counts as unknown; a total of 0 is still shown, as "0.0/0.0 MB".
std::string bytes_text(std::int64_t received, std::int64_t total) {
  return (total >= 0 ? megabytes(received) + "/" + megabytes(total) : megabytes(received)) + " MB";
}

std::string download_bytes_text(std::size_t task, std::size_t tasks, std::int64_t received, std::int64_t total) {
  return download_text(task, tasks) + " " + bytes_text(received, total);
}

std::string speed_text(double bytes_per_second) {
  const double kilobytes = std::max(bytes_per_second, 0.0) / 1024.0;
  char text[32];
  // 999.96 KB/s would print as "1000.0 KB/s": from there on it is megabytes.
  if (kilobytes < 999.95) {
    std::snprintf(text, sizeof text, "%.1f KB/s", kilobytes);
  } else {
    // Just past the limit, 999.95 KB/s is about 0.98 MB/s and prints as "1.0 MB/s", so the text
    // never drops below that in this unit.
    std::snprintf(text, sizeof text, "%.1f MB/s", kilobytes / 1024.0);
  }
  return text;
}

std::string track_left_text(std::chrono::seconds left) {
  const auto s = std::max<std::int64_t>(left.count(), 1);  // a moment left is still "1 秒"
  const std::string lead = "本首剩余 ";
  if (s < 60) return lead + std::to_string(s) + " 秒";
  if (s < 3600) return lead + std::to_string(s / 60) + " 分 " + std::to_string(s % 60) + " 秒";
  // Seconds are dropped from an hour on: 3725 s gives 3725 / 3600 = 1 hour and 125 / 60 = 2
  // minutes.
  return lead + std::to_string(s / 3600) + " 小时 " + std::to_string(s % 3600 / 60) + " 分";
}

std::string selection_left_text(std::chrono::seconds left) {
  const std::string lead = "全部剩余约 ";
  // The tens of seconds round up, with 10 as the least: 0 shows 10, 40 stays 40 and 41 shows 50.
  // From 50 s on the text is in minutes, so "60 秒" cannot appear.
  const std::int64_t s = std::max<std::int64_t>(left.count(), 0);
  // Under a minute in tens of seconds, then whole minutes: an estimate that
  // changed with every second would claim a precision it does not have.
  if (s < 50) return lead + std::to_string(std::max<std::int64_t>((s + 9) / 10 * 10, 10)) + " 秒";
  // Rounds to the nearest minute: 89 s gives 1, 90 s gives 2. The hour is chosen from the rounded
  // figure, so 3570 s becomes 60 minutes and reads as 1 hour, not as "60 分钟".
  const std::int64_t minutes = (s + 30) / 60;
  if (minutes < 60) return lead + std::to_string(minutes) + " 分钟";
  const std::string hours = lead + std::to_string(minutes / 60) + " 小时";
  return minutes % 60 == 0 ? hours : hours + " " + std::to_string(minutes % 60) + " 分钟";
}

std::string download_done_text(std::size_t tasks) { return "下载完成 共" + std::to_string(tasks) + "首"; }
std::string nothing_selected_text() { return "没有选中曲目，未下载"; }

std::string others_running_text(const std::string& text, std::size_t others) {
  return (text.empty() ? std::string() : text + "  ") + "（另有" + std::to_string(others) + "项进行中）";
}

std::string retry_text(const std::string& step, const RetryNotice& notice) {
  // `attempt` counts the first try too, so attempt 2 is the first retry.
  const std::string retry = "第" + std::to_string(notice.attempt - 1) + "次重试";
  if (notice.phase == RetryNotice::Phase::retrying) {
    return step + "：" + retry;
  }
  const std::string lead = step + "：" + retry_reason(notice.cause, notice.status) + "，";
  if (notice.wait <= std::chrono::milliseconds::zero()) {
    return lead + "立即" + retry;
  }
  // Whole seconds, rounded, but a short wait never reads "0秒".
  const auto seconds = std::llround(static_cast<double>(notice.wait.count()) / 1000.0);
  // 2500 ms reads as 3 seconds and 200 ms, which rounds to 0, as 1. The 1LL matches the type
  // llround returns, as std::max needs both arguments alike.
  return lead + std::to_string(std::max(seconds, 1LL)) + "秒后" + retry;
}

// The step is empty when an action fails before its first step, as with no album selected; the
// text then starts at "失败".
std::string failure_text(const std::string& step, const std::exception_ptr& failure) {
  return (step.empty() ? std::string() : step + " ") + "失败：" + failure_reason(failure);
}

std::string retry_reason(RetryCause cause, long status) {
  switch (cause) {
    case RetryCause::connect_failed:
      return "连接失败";
    case RetryCause::connection_broken:
      return "连接中断";
    case RetryCause::timed_out:
      return "连接超时";
    case RetryCause::server_status:
      return status_reason(status);
    case RetryCause::resume_refused:
      return "无法续传";
  }
  return "连接失败";
}

// Rethrows the stored exception so that the handlers can sort it by type. They are tried from top
// to bottom, so a handler for a base class must stay below those for its derived classes.
// `failure` must hold an exception, since rethrowing a null pointer is undefined.
std::string failure_reason(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const HttpStatusError& error) {
    return status_reason(error.status());
  } catch (const HttpError& error) {
    return http_reason(error);
  } catch (const FileError& error) {
    return file_reason(error.problem());
  } catch (const AnswerError&) {
    return "平台回答有误";
  } catch (const InputError& error) {
    return error.reason();
  } catch (const StartError& error) {
    return error.reason();
  } catch (const std::bad_alloc&) {
    return "内存不足";
  } catch (...) {
    // Every failure of the platform, the network and this machine has its
    // type above: anything else is a fault of the program itself.
    return "程序内部错误";
  }
}

}  // namespace quorvane
