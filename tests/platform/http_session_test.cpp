// The HTTP session against a real HTTP and HTTPS server on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "platform/http_session.h"
#include "platform/platform_client.h"
#include "sim/fake_platform.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

// The default page limits, for tests that are not about limits. Tests of a limit pass their own or
// change the session's options.
const TransferLimits kPage = HttpOptions().json_page;

// GoogleTest builds a new fixture for each test, so the request list, the connection counts and
// the stop source start fresh. Sessions are local to the tests and are gone before the platform
// they talk to.
class HttpSessionTest : public ::testing::Test {
 protected:
  HttpOptions options() const {
    HttpOptions o;
    // The web server's certificate comes from the fake platform's own CA, which the system's
    // bundle does not hold; without this line the handshake would fail.
    o.ca_bundle = platform.ca_file();
    // Generous: a TLS handshake or an answer under ThreadSanitizer on a busy
    // machine can take seconds. Tests of the limits set their own.
    o.low_speed_time = 10s;
    return o;
  }

  std::string web(const std::string& path) const { return platform.web_base() + path; }
  std::string mobile(const std::string& path) const { return platform.mobile_api_base() + path; }

  // Answers every request with the same scripted reply.
  void answer(sim::Reply reply) {
    // The reply is captured by value, so a caller may pass one that goes out of scope, as the loop
    // over redirect locations does.
    platform.set_handler([reply](const sim::Request&) { return reply; });
  }

  sim::FakePlatform platform;
  std::stop_source stop;
};

sim::Reply text_reply(std::string body) {
  sim::Reply reply;
  reply.body = std::move(body);
  return reply;
}

TEST_F(HttpSessionTest, SendsHeadersExactlyAndNoOwnUserAgent) {
  HttpSession session(options(), stop.get_token());
  PlatformClient client(session, {platform.web_base(), platform.mobile_api_base()});
  answer(text_reply(R"({"ok":1})"));

  client.album_search("x", 2);
  client.album_track_page("7", 1);
  const auto requests = platform.requests();
  // An ASSERT, since both requests are indexed below.
  ASSERT_EQ(requests.size(), 2u);

  const auto& search = requests[0];
  EXPECT_EQ(search.server, "web");
  ASSERT_EQ(search.headers.count("user-agent"), 1u);
  EXPECT_EQ(search.headers.find("user-agent")->second, std::string(kUserAgent));

  const auto& tracks = requests[1];
  EXPECT_EQ(tracks.server, "mobile");
  EXPECT_EQ(tracks.headers.count("user-agent"), 0u);
  // Compared as one string, so the order of the parameters is fixed as well as their values.
  EXPECT_EQ(tracks.target,
            "/mobile/v1/album/track/ts-1534855383505?albumId=7&device=android&isAsc=true"
            "&isQueryInvitationBrand=true&pageId=1&pageSize=20&pre_page=0");
}

TEST_F(HttpSessionTest, SequentialCallsShareOneConnectionPerHost) {
  HttpSession session(options(), stop.get_token());
  answer(text_reply("{}"));
  // Ten requests that switch host each time: a session that dropped one host's connection on
  // turning to the other would show five connections per server instead of one.
  for (int i = 0; i < 5; ++i) {
    session.get(web("/a"), headers(), kPage);
    session.get(mobile("/b"), no_headers(), kPage);
  }
  EXPECT_EQ(platform.connections("web"), 1u);
  EXPECT_EQ(platform.connections("mobile"), 1u);
}

TEST_F(HttpSessionTest, StatusAndContentTypeAreReportedNotJudged) {
  HttpSession session(options(), stop.get_token());
  sim::Reply reply = text_reply("gone");
  reply.status = 404;
  reply.content_type = "text/plain; charset=gbk";
  answer(reply);
  // A 404 comes back as a response and does not throw; HttpError is for transfers that fail.
  const HttpResponse response = session.get(web("/x"), headers(), kPage);
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.content_type, "text/plain; charset=gbk");
  EXPECT_EQ(response.body, "gone");
}

TEST_F(HttpSessionTest, CertificateFromUntrustedCaFails) {
  const sim::FakePlatform other;
  HttpOptions o = options();
  // Trusts the CA of a second platform instead of the one that signed the server's certificate.
  o.ca_bundle = other.ca_file();
  HttpSession session(o, stop.get_token());
  answer(text_reply("{}"));
  EXPECT_THROW(session.get(web("/x"), headers(), kPage), HttpError);
  // The handshake fails before any HTTP is sent, so the server must not have seen a request.
  EXPECT_TRUE(platform.requests().empty());
}

TEST_F(HttpSessionTest, RedirectIsFollowedAndGzipUndone) {
  HttpSession session(options(), stop.get_token());
  // An absolute URL on the other server, so the redirect also changes host and port.
  const std::string target = mobile("/final");
  platform.set_handler([target](const sim::Request& request) -> std::optional<sim::Reply> {
    sim::Reply reply;
    if (request.path == "/start") {
      reply.location = target;
    } else {
      reply.body = R"({"zipped":"有声"})";
      reply.gzip = true;
    }
    return reply;
  });
  const HttpResponse response = session.get(web("/start"), headers(), kPage);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, R"({"zipped":"有声"})");
}

TEST_F(HttpSessionTest, RedirectToAnotherProtocolFails) {
  HttpSession session(options(), stop.get_token());
  for (const char* location : {"file:///etc/passwd", "ftp://127.0.0.1/x"}) {
    sim::Reply reply;
    reply.location = location;
    answer(reply);
    EXPECT_THROW(session.get(web("/x"), headers(), kPage), HttpError) << location;
  }
  // The ban covers the URL passed in as well, not just redirect targets.
  EXPECT_THROW(session.get("file:///etc/passwd", headers(), kPage), HttpError);
}

TEST_F(HttpSessionTest, BodyShorterThanAnnouncedFails) {
  HttpSession session(options(), stop.get_token());
  sim::Reply reply = text_reply(std::string(100000, 'x'));
  // The head announces 100000 bytes but the connection ends after 1000; without an error the
  // caller would take the fragment for the whole body.
  reply.cut_after = 1000;
  answer(reply);
  EXPECT_THROW(session.get(mobile("/x"), headers(), kPage), HttpError);
}

TEST_F(HttpSessionTest, NoAnswerFailsWithLibcurlsOwnWords) {
  HttpSession session(options(), stop.get_token());
  try {
    session.get("http://127.0.0.1:1/x", headers(), kPage);
    ADD_FAILURE() << "no failure";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpFailure::connect);
    // Beside the code's general text, what libcurl found: the address and port it tried.
    EXPECT_NE(std::string(error.what()).find("127.0.0.1 port 1"), std::string::npos) << error.what();
  }
}

TEST_F(HttpSessionTest, StalledAnswerEndsWithinTheLowSpeedTime) {
  HttpOptions o = options();
  // Overrides the fixture's generous 10 s. The bound of 30 s below lies between this limit and the
  // 60 s stall, so passing means the limit ended the request, with slack for a slow machine.
  o.low_speed_time = 2s;
  HttpSession session(o, stop.get_token());
  sim::Reply reply = text_reply("{}");
  reply.stall = 60s;
  answer(reply);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(session.get(mobile("/x"), headers(), kPage), HttpError);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

TEST_F(HttpSessionTest, StopRequestAbortsAnInFlightRequest) {
  sim::Reply reply = text_reply("{}");
  reply.stall = 60s;
  answer(reply);
  // get() blocks until the transfer ends, so it runs on a second thread while this one requests
  // the stop.
  auto result = std::async(std::launch::async, [&] {
    HttpSession session(options(), stop.get_token());
    try {
      session.get(mobile("/x"), headers(), kPage);
      return std::string("completed");
    } catch (const HttpError& error) {
      return std::string(error.what());
    }
  });
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Waits until the server has the request; a stop before that would test a request that never
  // started. The deadline keeps a lost request from hanging the loop.
  while (platform.requests().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_FALSE(platform.requests().empty()) << "the request never arrived";
  stop.request_stop();
  ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
  // The wording matters: the low-speed limit could also end the stalled request, but its error
  // would not say "stopped".
  EXPECT_NE(result.get().find("stopped"), std::string::npos);
}

TEST_F(HttpSessionTest, ProgressReportsReceivedAndTotal) {
  HttpSession session(options(), stop.get_token());
  sim::Reply reply;
  reply.content_type = "audio/mpeg";
  reply.generated_size = 3'000'000;
  answer(reply);
  std::int64_t last = 0;
  std::int64_t total = 0;
  // Each call overwrites the last, so the checks below see the final report, where received and
  // total must agree.
  const HttpResponse response = session.get(mobile("/x"), headers(), kPage, [&](std::int64_t now, std::int64_t all) {
    last = now;
    total = all;
  });
  EXPECT_EQ(response.body.size(), 3'000'000u);
  EXPECT_EQ(last, 3'000'000);
  EXPECT_EQ(total, 3'000'000);
}

TEST_F(HttpSessionTest, BodyPastTheCallsSizeLimitFails) {
  // The total time of 0 sets no time limit, so size alone decides these cases.
  const TransferLimits limits{10'000, 0ms};
  HttpSession session(options(), stop.get_token());
  struct Case {
    const char* what;
    sim::Reply reply;
    bool fits;
  };
  // The announced length is far below the limit, so the limit has to be applied to the inflated
  // bytes as they come out.
  sim::Reply inflating = text_reply(std::string(100'000, 'x'));
  inflating.gzip = true;  // announces a few hundred bytes
  sim::Reply endless;
  // 4 GiB, far more than the limit: the transfer has to be broken off on the way, not judged once
  // it is complete.
  endless.generated_size = std::size_t{1} << 32;
  const std::vector<Case> cases = {
      {"exactly the limit", text_reply(std::string(10'000, 'x')), true},
      {"one byte more", text_reply(std::string(10'001, 'x')), false},
      {"inflates past it", inflating, false},
      {"never ends", endless, false},
  };
  for (const Case& c : cases) {
    // One session serves all the cases, so it must stay usable after a transfer it broke off.
    answer(c.reply);
    if (c.fits) {
      EXPECT_EQ(session.get(mobile("/x"), headers(), limits).body.size(), 10'000u) << c.what;
    } else {
      try {
        session.get(mobile("/x"), headers(), limits);
        ADD_FAILURE() << c.what << ": no failure";
      } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpFailure::too_large) << c.what;
      }
    }
  }
}

TEST_F(HttpSessionTest, JsonPagesHaveATotalTimeLimitAudioHasNone) {
  HttpOptions o = options();
  o.json_page.total_time = 1s;
  HttpSession session(o, stop.get_token());
  RetryPolicy once;
  once.max_attempts = 1;  // a time-out may pass: here one attempt shows the limit
  PlatformClient client(session, {platform.web_base(), platform.mobile_api_base()}, once);
  // Five bytes a second never trip the low-speed rule. The page takes a
  // minute: only the time limit ends it, whatever the machine's pace.
  sim::Reply page = text_reply(R"({"data": {"maxPageId": 1}})" + std::string(273, ' '));
  // The JSON has 26 characters and 273 spaces follow: 299 bytes at 200 ms each make 59.8 s.
  // Trailing spaces keep the page valid JSON, so it could not fail for its content.
  page.drip = 200ms;
  // The audio takes 2 s, twice the pages' limit.
  sim::Reply audio = text_reply(std::string(20, 'a'));
  audio.drip = 100ms;
  platform.set_handler([&](const sim::Request& r) { return r.path == "/a" ? audio : page; });
  // Both kinds of page call are tried, since each has to pass the page limit on for itself.
  for (const auto& call : std::vector<std::function<void()>>{[&] { client.album_search("x", std::nullopt); },
                                                             [&] { client.album_track_page("1", 1); }}) {
    const auto started = std::chrono::steady_clock::now();
    try {
      call();
      ADD_FAILURE() << "the page arrived whole";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.kind(), HttpFailure::timed_out) << error.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
  }
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(client.fetch_audio(mobile("/a")).body, audio.body);
  // The lower bound proves that the audio really outlasted the 1 s limit; a faster answer would
  // show nothing.
  EXPECT_GT(std::chrono::steady_clock::now() - started, 1s) << "the audio came within the pages' limit";
}

}  // namespace
}  // namespace quorvane
