#include "sim/fake_platform.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

#include <httplib.h>

#include "sim/catalogue_routes.h"
#include "sim/connection_sweep.h"
#include "sim/reply_writer.h"
#include "sim/stop_signal.h"
#include "sim/temp_file.h"
#include "sim/tls_identity.h"

namespace quorvane::sim {
namespace {

constexpr const char* kLoopback = "127.0.0.1";
// A whole album walk, 1,200 tracks and more, must fit on one connection.
constexpr std::size_t kRequestsPerConnection = 1'000'000;
constexpr time_t kKeepAliveSeconds = 5;
// Every worker of a client may hold an idle keep-alive connection, and each
// of those occupies a server thread.
constexpr std::size_t kServerThreads = 32;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

Request record_of(std::string server, const httplib::Request& request) {
  Request record;
  record.server = std::move(server);
  record.method = request.method;
  record.target = request.target;
  record.path = request.path;
  record.params.insert(request.params.begin(), request.params.end());
  for (const auto& [name, value] : request.headers) {
    // httplib adds these itself; they are no header the client sent.
    if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT") {
      record.headers.emplace(lower(name), value);
    }
  }
  record.remote_addr = request.remote_addr;
  record.remote_port = request.remote_port;
  record.received_at = std::chrono::steady_clock::now();
  return record;
}

void configure(httplib::Server& server) {
  server.set_keep_alive_max_count(kRequestsPerConnection);
  server.set_keep_alive_timeout(kKeepAliveSeconds);
  // Headers and body go out as separate writes; without this every small
  // answer waits for the client's delayed acknowledgement (about 40 ms).
  server.set_tcp_nodelay(true);
  // httplib owns the queue it gets here and deletes it when listening ends.
  server.new_task_queue = [] { return std::make_unique<httplib::ThreadPool>(kServerThreads).release(); };
}

int bind_loopback(httplib::Server& server, const char* name, int wanted_port) {
  const int port = wanted_port == 0                              ? server.bind_to_any_port(kLoopback)
                   : server.bind_to_port(kLoopback, wanted_port) ? wanted_port
                                                                 : -1;
  if (port <= 0) {
    throw std::runtime_error(std::string("fake platform: cannot bind the ") + name + " server");
  }
  return port;
}

}  // namespace

struct FakePlatform::Impl {
  explicit Impl(Options options)
      : catalogue(std::move(options.catalogue)), on_answer_sent(std::move(options.on_answer_sent)) {
    if (options.web_https) {
      TlsIdentity identity = make_loopback_tls_identity();
      ca = std::make_unique<TempFile>("quorvane-sim-ca-", ".pem", identity.ca_pem);
      // The server's SSL context takes its own references to both.
      auto tls_server = std::make_unique<httplib::SSLServer>(identity.server_cert.get(), identity.server_key.get());
      if (!tls_server->is_valid()) {
        throw std::runtime_error("fake platform: the TLS server did not accept its certificate");
      }
      web = std::move(tls_server);
    } else {
      web = std::make_unique<httplib::Server>();
    }
    mobile = std::make_unique<httplib::Server>();
    serve_as(*web, "web");
    serve_as(*mobile, "mobile");
    web_port = bind_loopback(*web, "web", options.web_port);
    mobile_port = bind_loopback(*mobile, "mobile", options.mobile_port);
    web_scheme = options.web_https ? "https" : "http";
    // Last, so nothing can leave a thread running if an earlier step throws.
    web_thread = std::jthread([this] { web->listen_after_bind(); });
    mobile_thread = std::jthread([this] { mobile->listen_after_bind(); });
    // httplib's stop() does nothing to a server whose accept loop has not
    // begun, which would leave the destructor joining forever.
    while (!web->is_running() || !mobile->is_running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  ~Impl() {
    stop.trigger();
    web->stop();
    mobile->stop();
    shut_down_connections_to(web_port);
    shut_down_connections_to(mobile_port);
    web_thread.join();
    mobile_thread.join();
  }

  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void serve_as(httplib::Server& server, const char* name) {
    configure(server);
    server.Get(".*", [this, name](const httplib::Request& request, httplib::Response& response) {
      // httplib would cut every body to the request's Range on its own; the
      // platform decides about ranges itself (sim/ranges.h). The request
      // object is the server's own, not a constant.
      const_cast<httplib::Request&>(request).ranges.clear();
      answer(record_of(name, request), response);
    });
  }

  void answer(Request request, httplib::Response& response) {
    std::shared_ptr<const Handler> scripted;
    {
      const std::lock_guard lock(mutex);
      request.attempt = ++attempts[request.server + " " + request.target];
      log.push_back(request);
      scripted = handler;
    }
    std::optional<Reply> reply;
    if (scripted && *scripted) {
      reply = (*scripted)(request);
    }
    if (!reply) {
      reply = catalogue_answer(catalogue, request, mobile_base());
    }
    if (reply->reset) {
      shut_down_connection(request.server == "web" ? web_port : mobile_port, request.remote_port);
      return;
    }
    std::function<void()> sent;
    if (on_answer_sent) {
      const int status = reply_status(*reply);
      const std::size_t bytes = reply->generated_size > 0 ? reply->generated_size : reply->body.size();
      sent = [this, request = std::move(request), status, bytes] { on_answer_sent(request, status, bytes); };
    }
    write_reply(*reply, response, stop, std::move(sent));
  }

  std::string mobile_base() const { return "http://" + std::string(kLoopback) + ":" + std::to_string(mobile_port); }

  const Catalogue catalogue;
  const AnswerObserver on_answer_sent;
  StopSignal stop;
  std::unique_ptr<TempFile> ca;
  std::unique_ptr<httplib::Server> web;
  std::unique_ptr<httplib::Server> mobile;
  std::string web_scheme;
  int web_port = 0;
  int mobile_port = 0;

  mutable std::mutex mutex;
  std::shared_ptr<const Handler> handler;
  std::vector<Request> log;
  std::map<std::string, int> attempts;  // by server and target

  std::jthread web_thread;
  std::jthread mobile_thread;
};

FakePlatform::FakePlatform() : FakePlatform(Options{}) {}

FakePlatform::FakePlatform(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

FakePlatform::~FakePlatform() = default;

std::string FakePlatform::web_base() const {
  return impl_->web_scheme + "://" + kLoopback + ":" + std::to_string(impl_->web_port);
}

std::string FakePlatform::mobile_api_base() const { return impl_->mobile_base(); }

std::string FakePlatform::ca_file() const { return impl_->ca ? impl_->ca->path() : std::string(); }

void FakePlatform::set_handler(Handler handler) {
  auto shared = std::make_shared<const Handler>(std::move(handler));
  const std::lock_guard lock(impl_->mutex);
  impl_->handler = std::move(shared);
}

std::vector<Request> FakePlatform::requests() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->log;
}

void FakePlatform::clear_requests() {
  const std::lock_guard lock(impl_->mutex);
  impl_->log.clear();
  impl_->attempts.clear();
}

std::size_t FakePlatform::connections(std::string_view server) const {
  const std::lock_guard lock(impl_->mutex);
  std::set<std::pair<std::string, int>> peers;
  for (const Request& request : impl_->log) {
    if (request.server == server) {
      peers.emplace(request.remote_addr, request.remote_port);
    }
  }
  return peers.size();
}

const Catalogue& FakePlatform::catalogue() const { return impl_->catalogue; }

}  // namespace quorvane::sim
