// The HTTP session of the Windows build, run under Wine against the native
// fake platform (tests/windows/peer_server.cpp) on 127.0.0.1: its web server
// over HTTPS (Schannel), its mobile server over plain HTTP. The runner passes
// the two bases and the CA file in QUORVANE_PEER_WEB, QUORVANE_PEER_MOBILE
// and QUORVANE_PEER_CA. The web base names the host "localhost": with a CA
// file, libcurl 7.88 checks the certificate itself under Schannel and matches
// only its DNS names, not its IP address.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/http_session.h"
#include "platform/json_answer.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

const TransferLimits kPage = HttpOptions().json_page;

std::string from_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    throw std::runtime_error(std::string(name) + " is not set: run through scripts/windows_tests.sh");
  }
  return value;
}

class PeerTest : public ::testing::Test {
 protected:
  HttpOptions options() const {
    HttpOptions o;
    o.ca_bundle = ca;
    o.connect_timeout = 3s;
    o.low_speed_time = 2s;
    return o;
  }

  const std::string web = from_environment("QUORVANE_PEER_WEB");
  const std::string mobile = from_environment("QUORVANE_PEER_MOBILE");
  const std::string ca = from_environment("QUORVANE_PEER_CA");
  std::stop_source stop;
};

TEST_F(PeerTest, WebGetsTheUserAgentOverHttpsMobileNoneOverHttp) {
  HttpSession session(options(), stop.get_token());
  ASSERT_EQ(web.rfind("https://localhost:", 0), 0u) << web;
  ASSERT_EQ(mobile.rfind("http://127.0.0.1:", 0), 0u) << mobile;
  const nlohmann::json sent_web = nlohmann::json::parse(session.get(web + "/headers", headers(), kPage).body);
  EXPECT_EQ(sent_web.value("user-agent", ""), std::string(kUserAgent));
  const nlohmann::json sent_mobile = nlohmann::json::parse(session.get(mobile + "/headers", no_headers(), kPage).body);
  EXPECT_FALSE(sent_mobile.contains("user-agent")) << sent_mobile.dump();
}

// With a CA file libcurl verifies the chain itself, through the system's
// crypt32; a server whose CA is not in the file is refused before any request.
TEST_F(PeerTest, CertificateFromACaNotInTheFileFails) {
  HttpOptions o = options();
  o.ca_bundle = ca + ".other";
  HttpSession session(o, stop.get_token());
  EXPECT_THROW(session.get(web + "/headers", headers(), kPage), HttpError);
}

TEST_F(PeerTest, SequentialCallsShareOneConnectionPerHost) {
  HttpSession session(options(), stop.get_token());
  for (const std::string& base : {web, mobile}) {
    const std::string server = base == web ? "web" : "mobile";
    const std::string before = session.get(base + "/connections/" + server, headers(), kPage).body;
    for (int i = 0; i < 5; ++i) session.get(base + "/headers", headers(), kPage);
    EXPECT_EQ(session.get(base + "/connections/" + server, headers(), kPage).body, before) << server;
  }
}

TEST_F(PeerTest, StatusContentTypeRedirectAndGzipArriveAsSent) {
  HttpSession session(options(), stop.get_token());
  const HttpResponse missing = session.get(web + "/status-404", headers(), kPage);
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.content_type, "text/plain; charset=gbk");
  EXPECT_EQ(missing.body, "gone");

  const HttpResponse moved = session.get(web + "/start", headers(), kPage);
  EXPECT_EQ(moved.status, 200);
  EXPECT_EQ(moved.body, R"({"zipped":"有声"})");
}

TEST_F(PeerTest, AnswerInGbkIsDecodedByItsDeclaredCharset) {
  HttpSession session(options(), stop.get_token());
  const std::string url = mobile + "/gbk";
  const nlohmann::json answer = parse_json_answer(session.get(url, no_headers(), kPage), url);
  EXPECT_EQ(answer.value("title", ""), "有声");
}

TEST_F(PeerTest, BrokenAnswersFail) {
  HttpSession session(options(), stop.get_token());
  for (const std::string& url :
       {mobile + "/cut", mobile + "/reset", web + "/reset", std::string("http://127.0.0.1:1/x")}) {
    EXPECT_THROW(session.get(url, headers(), kPage), HttpError) << url;
  }
}

TEST_F(PeerTest, StalledAnswerEndsWithinTheLowSpeedTime) {
  HttpSession session(options(), stop.get_token());
  const auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(session.get(mobile + "/stall", headers(), kPage), HttpError);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

TEST_F(PeerTest, StopRequestAbortsAnInFlightRequest) {
  auto result = std::async(std::launch::async, [&] {
    HttpSession session(options(), stop.get_token());
    try {
      session.get(web + "/stall", headers(), kPage);
      return std::string("completed");
    } catch (const HttpError& error) {
      return std::string(error.what());
    }
  });
  std::this_thread::sleep_for(500ms);
  stop.request_stop();
  ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
  EXPECT_NE(result.get().find("stopped"), std::string::npos);
}

TEST_F(PeerTest, TrackArrivesWholeWithProgress) {
  HttpSession session(options(), stop.get_token());
  std::int64_t last = 0;
  std::int64_t total = 0;
  const HttpResponse response =
      session.get(mobile + "/track", no_headers(), HttpOptions().audio, [&](std::int64_t now, std::int64_t all) {
        last = now;
        total = all;
      });
  EXPECT_EQ(response.body.size(), 3'000'000u);
  EXPECT_EQ(last, 3'000'000);
  EXPECT_EQ(total, 3'000'000);
}

}  // namespace
}  // namespace quorvane
