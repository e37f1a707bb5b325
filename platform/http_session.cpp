#include "platform/http_session.h"

#include <curl/curl.h>

#include "platform/body_buffer.h"
#include "platform/curl_failure.h"
#include "platform/response_head.h"

#include <exception>
#include <optional>
#include <string_view>

namespace quorvane {
namespace {

// A stop request must end a transfer at once, not at libcurl's next timer.
constexpr int kPollMillis = 100;
// libcurl reads 16 KiB at a time by default. Over the bench's network
// profile the download of 420 MiB took 5.2 s of the program's CPU with reads
// of 512 KiB against 6.1 s with libcurl's (4.0 s against 6.1 s in the
// quietest of 3 runs in turn), in the same time.
constexpr long kReceiveBuffer = 512L * 1024;

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

struct Transfer {
  CURL* easy = nullptr;
  HttpResponse* response = nullptr;
  const ProgressFn* progress = nullptr;
  const TransferLimits* limits = nullptr;
  const std::string* url = nullptr;
  // The Content-Length of the final answer; read with its first body bytes.
  std::optional<curl_off_t> announced;
  const HeadCheck* check = nullptr;
  bool head_seen = false;
  bool refused = false;
  // An exception may not cross libcurl's C frames: it waits here, the
  // transfer is aborted, and it is thrown again once libcurl has returned.
  std::exception_ptr failure;
};

// The head of the final answer is complete once its body begins (or the
// transfer ends without one): the caller decides what becomes of the body
// held so far. False: the answer is refused.
bool start_body(Transfer& transfer) {
  transfer.head_seen = true;
  HttpResponse& response = *transfer.response;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &response.status);
  const BodyStart start = transfer.check && *transfer.check ? (*transfer.check)(response) : BodyStart::replace;
  if (start == BodyStart::replace) {
    response.body.clear();
  }
  transfer.refused = start == BodyStart::refuse;
  return !transfer.refused;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  take_header_line(*transfer.response, std::string_view(data, bytes));
  return bytes;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  try {
    if (!transfer.head_seen && !start_body(transfer)) {
      return CURL_WRITEFUNC_ERROR;
    }
    if (!transfer.announced) {
      curl_off_t length = -1;
      if (curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) {
        length = -1;
      }
      transfer.announced = length;
    }
    append_body(transfer.response->body, std::string_view(data, bytes), *transfer.announced, transfer.limits->max_body,
                *transfer.url);
    return bytes;
  } catch (...) {
    transfer.failure = std::current_exception();
    return CURL_WRITEFUNC_ERROR;
  }
}

int on_progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (!transfer.progress || !*transfer.progress || now <= 0) {
    return 0;
  }
  try {
    (*transfer.progress)(now, total > 0 ? total : -1);
    return 0;
  } catch (...) {
    transfer.failure = std::current_exception();
    return 1;
  }
}

void check(CURLcode code, const char* what) {
  if (code != CURLE_OK) {
    throw HttpError(std::string(what) + ": " + curl_easy_strerror(code));
  }
}

HeaderList header_list(const Headers& request_headers) {
  HeaderList list;
  // libcurl adds no user-agent of its own unless asked, so a call without
  // headers goes out without one.
  for (const auto& [name, value] : request_headers) {
    const std::string line = name + ": " + value;
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown) {
      throw HttpError("out of memory building request headers");
    }
    list.release();
    list.reset(grown);
  }
  return list;
}

}  // namespace

struct HttpSession::Impl {
  HttpOptions options;
  std::stop_token stop;
  UserProxy proxy;
  MultiHandle multi{curl_multi_init()};
  EasyHandle easy{curl_easy_init()};
  // libcurl's own words on a failed transfer, for the line on stderr.
  char error_text[CURL_ERROR_SIZE] = {};

  void configure(const std::string& url, curl_slist* list, const TransferLimits& limits, Transfer& transfer) {
    CURL* e = easy.get();
    curl_easy_reset(e);
    error_text[0] = '\0';
    check(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error_text), "error text");
    check(curl_easy_setopt(e, CURLOPT_URL, url.c_str()), "URL");
    check(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"), "protocols");
    check(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"), "redirect protocols");
    check(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L), "redirects");
    check(curl_easy_setopt(e, CURLOPT_MAXREDIRS, options.max_redirects), "redirect limit");
    check(curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""), "compression");
    check(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L), "signals");
    // A stop during a slow name lookup must not wait for the resolver thread.
    check(curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L), "quick exit");
    check(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L), "certificate check");
    check(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L), "host name check");
    if (!options.ca_bundle.empty()) {
      check(curl_easy_setopt(e, CURLOPT_CAINFO, options.ca_bundle.c_str()), "CA bundle");
    }
#ifdef _WIN32
    // Revocation is checked when its servers answer; behind proxies and captive
    // networks they often do not, and a strict check would fail every call.
    check(curl_easy_setopt(e, CURLOPT_SSL_OPTIONS,
                           static_cast<long>(CURLSSLOPT_NATIVE_CA | CURLSSLOPT_REVOKE_BEST_EFFORT)),
          "system certificates");
#endif
    const ProxyOptions proxy_options = proxy_options_for(proxy, url, &process_environment_has);
    if (proxy_options.proxy) check(curl_easy_setopt(e, CURLOPT_PROXY, proxy_options.proxy->c_str()), "proxy");
    if (proxy_options.no_proxy)
      check(curl_easy_setopt(e, CURLOPT_NOPROXY, proxy_options.no_proxy->c_str()), "proxy bypass");
    check(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count())),
          "connect time-out");
    check(curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L), "low-speed limit");
    check(curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.low_speed_time.count())),
          "low-speed time");
    check(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total_time.count())), "total time-out");
    check(curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBuffer), "receive buffer");
    check(curl_easy_setopt(e, CURLOPT_HTTPHEADER, list), "headers");
    check(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &on_body), "body callback");
    check(curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer), "body callback");
    check(curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &on_header), "header callback");
    check(curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer), "header callback");
    check(curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &on_progress), "progress callback");
    check(curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer), "progress callback");
    check(curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L), "progress callback");
  }

  CURLcode run(const std::string& url) {
    CURLM* m = multi.get();
    if (curl_multi_add_handle(m, easy.get()) != CURLM_OK) {
      throw HttpError("cannot start request for " + url);
    }
    // Wakes the poll below the moment the worker is asked to stop.
    std::stop_callback wake(stop, [m] { curl_multi_wakeup(m); });
    CURLcode result = CURLE_OK;
    bool finished = false;
    while (!finished) {
      if (stop.stop_requested()) {
        curl_multi_remove_handle(m, easy.get());
        throw HttpError("request stopped: " + url, HttpFailure::stopped);
      }
      int running = 0;
      if (curl_multi_perform(m, &running) != CURLM_OK) {
        curl_multi_remove_handle(m, easy.get());
        throw HttpError("transfer failed: " + url);
      }
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(m, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy.get()) {
          result = message->data.result;
          finished = true;
        }
      }
      if (!finished) {
        curl_multi_poll(m, nullptr, 0, kPollMillis, nullptr);
      }
    }
    curl_multi_remove_handle(m, easy.get());
    return result;
  }
};

HttpSession::HttpSession(HttpOptions options, std::stop_token stop) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->stop = std::move(stop);
#ifdef _WIN32
  if (impl_->options.user_proxy) impl_->proxy = read_user_proxy();
#endif
  if (!impl_->multi || !impl_->easy) {
    throw HttpError("cannot create an HTTP session");
  }
}

HttpSession::~HttpSession() = default;
HttpSession::HttpSession(HttpSession&&) noexcept = default;
HttpSession& HttpSession::operator=(HttpSession&&) noexcept = default;

HttpResponse HttpSession::get(const std::string& url, const Headers& request_headers, const TransferLimits& limits,
                              const ProgressFn& progress) {
  HttpResponse response;
  fetch(url, request_headers, response, limits, progress, {});
  return response;
}

void HttpSession::fetch(const std::string& url, const Headers& request_headers, HttpResponse& response,
                        const TransferLimits& limits, const ProgressFn& progress, const HeadCheck& head_check) {
  clear_head(response);
  Transfer transfer;
  transfer.easy = impl_->easy.get();
  transfer.response = &response;
  transfer.progress = &progress;
  transfer.check = &head_check;
  transfer.limits = &limits;
  transfer.url = &url;
  const HeaderList list = header_list(request_headers);
  impl_->configure(url, list.get(), limits, transfer);
  const CURLcode result = impl_->run(url);
  if (transfer.failure) {
    std::rethrow_exception(transfer.failure);
  }
  if (transfer.refused) {
    throw HttpError("GET " + url + ": answer " + std::to_string(response.status) + " refused",
                    HttpFailure::answer_refused);
  }
  if (result != CURLE_OK) {
    const std::string detail = impl_->error_text[0] != '\0' ? std::string(" (") + impl_->error_text + ")" : "";
    throw HttpError("GET " + url + ": " + curl_easy_strerror(result) + detail, failure_kind(result));
  }
  // An answer without a body still decides what becomes of the one held.
  if (!transfer.head_seen && !start_body(transfer)) {
    throw HttpError("GET " + url + ": answer " + std::to_string(response.status) + " refused",
                    HttpFailure::answer_refused);
  }
  const char* type = nullptr;
  if (curl_easy_getinfo(impl_->easy.get(), CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) {
    response.content_type = type;
  }
}

const HttpOptions& HttpSession::options() const { return impl_->options; }

std::stop_token HttpSession::stop_token() const { return impl_->stop; }

}  // namespace quorvane
