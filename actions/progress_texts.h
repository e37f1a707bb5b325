#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <string>

#include "platform/retrying_get.h"

namespace quorvane {

// What the progress bar says, in the window's language. Every text fits the
// bar's width.
std::string search_probe_text();
std::string search_page_text(std::int64_t page, std::int64_t pages);
// The end of a search counts its albums, of a listing its tracks, as the
// user does; an empty result says so.
std::string search_done_text(std::size_t albums);
std::string listing_probe_text();
std::string listing_page_text(std::int64_t page, std::int64_t pages);
std::string listing_done_text(std::size_t tracks);
std::string download_text(std::size_t task, std::size_t tasks);
// "12.3/20.0 MB"; `total` < 0: the length is not known ("12.3 MB").
std::string bytes_text(std::int64_t received, std::int64_t total);
// The track's step with its bytes, as the bar shows it when it has room
// for nothing more: "下载 第3/45首 12.3/20.0 MB".
std::string download_bytes_text(std::size_t task, std::size_t tasks, std::int64_t received, std::int64_t total);
// "512.0 KB/s", "2.1 MB/s": one decimal, in the unit that reads best.
std::string speed_text(double bytes_per_second);
// "本首剩余 12 秒", "本首剩余 3 分 5 秒", "本首剩余 1 小时 2 分".
std::string track_left_text(std::chrono::seconds left);
// An estimate, and marked as one, in round figures: "全部剩余约 40 秒",
// "全部剩余约 4 分钟", "全部剩余约 1 小时 20 分钟".
std::string selection_left_text(std::chrono::seconds left);
std::string download_done_text(std::size_t tasks);
std::string nothing_selected_text();
// What the bar shows while `others` more actions run beside the one it shows.
std::string others_running_text(const std::string& text, std::size_t others);

// "<step>：连接中断，2秒后第1次重试" ("<step>：无法续传，立即第2次重试" when it
// does not wait), and "<step>：第1次重试" once it runs.
std::string retry_text(const std::string& step, const RetryNotice& notice);
// "<step> 失败：<reason>".
std::string failure_text(const std::string& step, const std::exception_ptr& failure);

// A short plain reason: "连接失败", "服务器错误 503", "无法写入文件", and
// "程序内部错误" for a fault of the program itself.
std::string retry_reason(RetryCause cause, long status);
std::string failure_reason(const std::exception_ptr& failure);

}  // namespace quorvane
