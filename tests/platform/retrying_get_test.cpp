// Retries of failures that may pass, and resuming a broken audio body,
// against the fake platform on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <random>
#include <thread>

#include "platform/platform_client.h"
#include "platform/retry_after.h"
#include "sim/fake_platform.h"
#include "sim/ranges.h"
#include "tests/support/status_reply.h"

namespace quorvane {
namespace {

using test::busy_reply;
using test::status_reply;
using namespace std::chrono_literals;

class RetryTest : public ::testing::Test {
 protected:
  HttpOptions options() const {
    HttpOptions o;
    o.ca_bundle = platform.ca_file();
    // Generous: a TLS handshake or an answer under ThreadSanitizer on a busy
    // machine can take seconds. Tests of the limits set their own.
    o.low_speed_time = 10s;
    return o;
  }

  // The product's policy, without its seconds of waiting.
  static RetryPolicy fast_retries() {
    RetryPolicy policy;
    // Four waits go with five attempts. Other settings keep their defaults, so the number of
    // attempts and the Retry-After cap are the real ones.
    policy.waits = {1ms, 2ms, 4ms, 8ms};
    return policy;
  }

  PlatformClient client_of(HttpSession& session, RetryPolicy policy = fast_retries()) const {
    return PlatformClient(session, {platform.web_base(), platform.mobile_api_base()}, std::move(policy));
  }

  std::string audio_url() const { return platform.mobile_api_base() + "/audio/big.mp3"; }

  std::vector<sim::Request> requests_for(const std::string& path) const {
    std::vector<sim::Request> found;
    for (const sim::Request& request : platform.requests()) {
      if (request.path == path) found.push_back(request);
    }
    return found;
  }

  sim::FakePlatform platform;
  std::stop_source stop;
};

std::string random_bytes(std::size_t size) {
  // The fixed seed gives the same bytes on each run, and a shorter result is the beginning of a
  // longer one. Varied bytes matter for resuming: with a uniform filler, a rest joined at the
  // wrong offset could go unnoticed.
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

std::optional<std::string> header_of(const sim::Request& request, const char* name) {
  // Names are looked up in lower case. An absent header gives nullopt, which the tests tell apart
  // from a header with an empty value.
  const auto found = request.headers.find(name);
  return found == request.headers.end() ? std::nullopt : std::optional(found->second);
}

// The causes of the retries announced, in order; each must come as a wait
// and then the start of the same attempt.
std::vector<RetryCause> announced(const std::vector<RetryNotice>& notices) {
  std::vector<RetryCause> causes;
  // EXPECT and not ASSERT throughout, because ASSERT macros need a function that returns void.
  EXPECT_EQ(notices.size() % 2, 0u) << "a wait and a start per retry";
  // The bound i + 1 keeps an odd list from being read past its end after the check above has
  // failed.
  for (std::size_t i = 0; i + 1 < notices.size(); i += 2) {
    EXPECT_EQ(notices[i].phase, RetryNotice::Phase::waiting);
    EXPECT_EQ(notices[i + 1].phase, RetryNotice::Phase::retrying);
    // The first request is attempt 1 and is not announced, so the first pair carries attempt 2 (0
    // causes so far + 2), the next one 3.
    EXPECT_EQ(notices[i].attempt, static_cast<int>(causes.size()) + 2);
    EXPECT_EQ(notices[i + 1].attempt, notices[i].attempt);
    causes.push_back(notices[i].cause);
  }
  return causes;
}

TEST_F(RetryTest, TrackPageFaultsAreRetriedOnlyWhenTheyMayPass) {
  sim::Reply reset;
  reset.reset = true;
  sim::Reply cut = status_reply(200);
  cut.body = std::string(5000, ' ');
  // 5000 bytes are announced and 100 sent, so the status is a good 200 and the fault shows only in
  // the transfer.
  cut.cut_after = 100;
  const sim::Reply busy = busy_reply("0", 429);
  struct Case {
    const char* name;
    sim::Reply fault;
    // The first so many attempts get the fault. 99 is beyond the five attempts the policy allows,
    // so the catalogue never gets to answer.
    int faulty_attempts;
    int requests;
    bool succeeds;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"503 twice", status_reply(503), 2, 3, true},
      {"500, 502, 504 and 408 pass", status_reply(502), 4, 5, true},
      {"dropped without answer", reset, 2, 3, true},
      {"body cut short", cut, 1, 2, true},
      {"429 with Retry-After 0", busy, 3, 4, true},
      {"503 every time", status_reply(503), 99, 5, false},
      {"reset every time", reset, 99, 5, false},
      {"404 is final", status_reply(404), 1, 1, false},
      {"403 is final", status_reply(403), 1, 1, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case asks for the same page, so the request list and the attempt numbers the handler
    // compares must both start afresh, or leftovers from the previous case would use up the
    // faults.
    platform.clear_requests();
    platform.set_handler([&c](const sim::Request& request) -> std::optional<sim::Reply> {
      if (request.attempt > c.faulty_attempts) return std::nullopt;  // the catalogue answers
      return c.fault;
    });
    HttpSession session(options(), stop.get_token());
    PlatformClient client = client_of(session);
    std::vector<RetryNotice> notices;
    client.on_retry([&](const RetryNotice& notice) { notices.push_back(notice); });

    std::optional<nlohmann::json> page;
    try {
      // On a throw `page` stays empty, which is how the case learns that the call failed. The
      // catch is wide because a final status such as 404 need not fail with the same type as a
      // broken transfer.
      page = client.album_track_page("20250002", 2);
    } catch (const std::exception&) {
    }
    EXPECT_EQ(page.has_value(), c.succeeds);
    if (page) {
      EXPECT_EQ((*page)["data"]["list"][0]["title"], "第21集 西游记 有声故事");
    }
    const std::vector<sim::Request> sent = platform.requests();
    // An ASSERT, because sent[0] is read below.
    ASSERT_EQ(static_cast<int>(sent.size()), c.requests);
    for (const sim::Request& retry : sent) {
      EXPECT_EQ(retry.target, sent[0].target);
      EXPECT_EQ(retry.headers, sent[0].headers) << "a retry is the same request";
    }
    // With "503 every time" there are five requests and four announcements: giving up after the
    // last attempt must not announce another wait.
    EXPECT_EQ(announced(notices).size(), sent.size() - 1) << "every request after the first was announced";
  }
}

TEST_F(RetryTest, RetriedPagesKeepTheOrderOfTheWalk) {
  platform.set_handler([](const sim::Request& request) -> std::optional<sim::Reply> {
    // Attempts are counted per page here: page 2 starts at attempt 1 although page 1 was asked for
    // before it, so it fails twice and arrives on its third request.
    if (request.params.find("pageId")->second == "2" && request.attempt <= 2) return status_reply(503);
    return std::nullopt;
  });
  HttpSession session(options(), stop.get_token());
  PlatformClient client = client_of(session);
  for (int page = 1; page <= 3; ++page) client.album_track_page("20250002", page);
  std::vector<std::string> pages;
  for (const sim::Request& request : platform.requests()) pages.push_back(request.params.find("pageId")->second);
  // The walk must not move on to page 3 while page 2 is still being retried.
  EXPECT_EQ(pages, (std::vector<std::string>{"1", "2", "2", "2", "3"}));
}

TEST_F(RetryTest, RetryAfterReplacesTheWaitUpToItsCap) {
  struct Case {
    std::string retry_after;
    std::chrono::milliseconds cap;
    std::chrono::milliseconds at_least;
  };
  // An HTTP date is written when the answer goes out (a slow sanitizer build
  // must not eat the wait before it is sent): whole seconds only, so three
  // ahead leave more than one after rounding down.
  const std::string http_date = "date in three seconds";
  // The schedule's first wait is 1 ms, so reaching at_least shows that the header was used. In the
  // last case 3600 s is cut to the cap, and the wait has to be exactly 300 ms.
  for (const Case& c : std::vector<Case>{{http_date, 60s, 1s}, {"1", 60s, 1s}, {"3600", 300ms, 300ms}}) {
    SCOPED_TRACE(c.retry_after);
    platform.clear_requests();
    platform.set_handler([&c, &http_date](const sim::Request& request) -> std::optional<sim::Reply> {
      if (request.attempt > 1) return std::nullopt;
      std::string value = c.retry_after;
      if (value == http_date) {
        const std::time_t date = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() + 3s);
        std::tm parts{};
        // gmtime_r writes to a local struct, while gmtime would share a static one with other
        // threads; the handler answers while the test's thread is blocked in the call.
        gmtime_r(&date, &parts);
        char text[64];
        std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
        value = text;
      }
      return busy_reply(value);
    });
    HttpSession session(options(), stop.get_token());
    RetryPolicy policy = fast_retries();
    policy.retry_after_cap = c.cap;
    PlatformClient client = client_of(session, policy);
    std::chrono::milliseconds announced{0};
    // Runs for the waiting notice and again for the retrying one, so the value checked below is
    // the one from the second; that notice has to carry the wait too.
    client.on_retry([&](const RetryNotice& notice) { announced = notice.wait; });
    const auto started = std::chrono::steady_clock::now();
    client.album_track_page("20250001", 1);
    EXPECT_GE(std::chrono::steady_clock::now() - started, c.at_least);
    EXPECT_LE(announced, c.cap);
    EXPECT_GE(announced, c.at_least);
    EXPECT_EQ(platform.requests().size(), 2u);
  }
}

TEST(RetryAfterValue, SecondsOrHttpDate) {
  const auto now = std::chrono::system_clock::from_time_t(1'796'000'000);  // a Thursday of 2026
  char date[64];
  const std::time_t later = 1'796'000'030;
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", std::gmtime(&later));
  EXPECT_EQ(retry_after_wait("120", now), std::chrono::milliseconds(120s));
  EXPECT_EQ(retry_after_wait(date, now), std::chrono::milliseconds(30s));
  // A date already past means no wait, not a negative one.
  EXPECT_EQ(retry_after_wait("Sun, 06 Nov 1994 08:49:37 GMT", now), std::chrono::milliseconds(0));
  // nullopt says that the header gave no usable wait, which is different from a wait of 0;
  // negative seconds and an empty value count as unusable too.
  EXPECT_EQ(retry_after_wait("soon", now), std::nullopt);
  EXPECT_EQ(retry_after_wait("-5", now), std::nullopt);
  EXPECT_EQ(retry_after_wait("", now), std::nullopt);
}

TEST_F(RetryTest, StopEndsAWaitAtOnce) {
  platform.set_handler([](const sim::Request&) -> std::optional<sim::Reply> { return busy_reply("60"); });
  std::promise<void> waiting;
  auto result = std::async(std::launch::async, [&] {
    HttpSession session(options(), stop.get_token());
    PlatformClient client = client_of(session);
    client.on_retry([&](const RetryNotice& notice) {
      // A promise can be set once, and a second set_value would throw. That holds here because the
      // stop ends the first wait, so no second one is announced.
      if (notice.phase == RetryNotice::Phase::waiting) waiting.set_value();
    });
    try {
      client.album_track_page("20250001", 1);
      return std::string("completed");
    } catch (const HttpError& error) {
      return std::string(error.what());
    }
  });
  // The stop must fall into the wait and not into the request before it, so this thread holds back
  // until the wait has been announced.
  waiting.get_future().wait();
  const auto asked = std::chrono::steady_clock::now();
  stop.request_stop();
  ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
  // The server asked for 60 s; returning within 2 s shows that the wait was cut short and not
  // slept through.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);
  EXPECT_NE(result.get().find("stopped"), std::string::npos);
}

TEST_F(RetryTest, ARefusedConnectionIsTriedFiveTimes) {
  std::string gone;
  {
    // This platform lives just for the block. Afterwards its address is still well formed but
    // nothing listens there, so connecting is refused.
    const sim::FakePlatform closed({.web_https = false});
    gone = closed.mobile_api_base();
  }
  HttpSession session(options(), stop.get_token());
  // Built directly, because client_of would point the client at the fixture's running platform.
  PlatformClient client(session, {gone, gone}, fast_retries());
  int retries = 0;
  client.on_retry([&](const RetryNotice& notice) {
    // Each retry sends two notices; counting the waiting ones gives one per retry, so five
    // attempts make 4.
    if (notice.phase == RetryNotice::Phase::waiting) {
      ++retries;
      EXPECT_EQ(notice.cause, RetryCause::connect_failed);
    }
  });
  EXPECT_THROW(client.album_track_page("1", 1), HttpError);
  EXPECT_EQ(retries, 4);
}

// A track broken off at `drop_at` bytes on the first request, then served as
// `support` says; `etag`/`last_modified` are its validators.
struct ResumeCase {
  const char* name;
  // How the fake server treats the Range of the later requests: it honours it, ignores it, or
  // answers with a part that does not fit.
  sim::RangeSupport support;
  std::string etag;
  std::string last_modified;
  bool asks_for_rest;    // the second request carries a Range
  std::string if_range;  // ... and this If-Range
  // In all answers together, as the server began them: a refused answer
  // counts whole, though the client stops reading it at its head.
  std::size_t bytes_offered;
  std::vector<RetryCause> retries;  // as the bar is told of them
  bool changed_on_server = false;   // the body is another one from the second request on
};

TEST_F(RetryTest, BrokenAudioResumesOnlyWhenTheRestFits) {
  constexpr std::size_t kSize = 1 << 20;
  // Leaves 1,048,576 - 700,000 = 348,576 bytes as the rest.
  constexpr std::size_t kDrop = 700'000;
  const std::string whole = random_bytes(kSize);
  const std::string changed = random_bytes(kSize / 2);
  constexpr RetryCause broken = RetryCause::connection_broken;
  // clang-format off
  const std::vector<ResumeCase> cases = {
      {"ETag", sim::RangeSupport::honoured, "\"v1\"", "", true, "\"v1\"", kSize, {broken}},
      {"Last-Modified only", sim::RangeSupport::honoured, "", "Tue, 01 Dec 2026 10:00:00 GMT", true,
       "Tue, 01 Dec 2026 10:00:00 GMT", kSize, {broken}},
      {"no validator", sim::RangeSupport::honoured, "", "", false, "", kDrop + kSize, {broken}},
      {"weak ETag only", sim::RangeSupport::honoured, "W/\"v1\"", "", false, "", kDrop + kSize, {broken}},
      {"Range ignored", sim::RangeSupport::ignored, "\"v1\"", "", true, "\"v1\"", kDrop + kSize, {broken}},
      // The rest refused at its head: whole again, at once, and the bar is told.
      {"206 from the start", sim::RangeSupport::wrong_start, "\"v1\"", "", true, "\"v1\"", kDrop + 2 * kSize,
       {broken, RetryCause::resume_refused}},
      {"206 of another length", sim::RangeSupport::wrong_length, "\"v1\"", "", true, "\"v1\"", 2 * kSize,
       {broken, RetryCause::resume_refused}},
      {"changed meanwhile", sim::RangeSupport::honoured, "\"v1\"", "", true, "\"v1\"", kDrop + kSize / 2, {broken},
       true},
  };
  // clang-format on
  for (const ResumeCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform.clear_requests();
    // Atomic because the handler adds to it on the server's side while the test reads it on its
    // own thread.
    std::atomic<std::size_t> served{0};
    platform.set_handler([&](const sim::Request& request) -> std::optional<sim::Reply> {
      const bool later = request.attempt > 1;
      sim::Reply reply;
      reply.content_type = "audio/mpeg";
      reply.body = later && c.changed_on_server ? changed : whole;
      // The new tag goes with the new body: If-Range still names the old one, so the range no
      // longer applies and the changed body is sent whole.
      if (!c.etag.empty()) reply.headers.emplace_back("ETag", later && c.changed_on_server ? "\"v2\"" : c.etag);
      if (!c.last_modified.empty()) reply.headers.emplace_back("Last-Modified", c.last_modified);
      reply = sim::serve_range(reply, request, c.support);
      // Applied after serve_range and on the first request alone, so whatever is sent later
      // arrives complete.
      if (!later) reply.cut_after = kDrop;
      // What this answer sends is the body from its offset on. The min keeps the unsigned
      // subtraction from wrapping if the offset lies past the end.
      const std::size_t length = reply.body.size() - std::min(reply.offset, reply.body.size());
      // Counts a cut answer up to its cut. "ETag" adds up to 700,000 + 348,576 = kSize; "206 of
      // another length" adds the whole body again after the refused rest, which makes 2 * kSize;
      // "206 from the start" counts the whole body twice after the 700,000.
      served += reply.cut_after ? std::min(*reply.cut_after, length) : length;
      return reply;
    });
    HttpSession session(options(), stop.get_token());
    PlatformClient client = client_of(session);
    std::vector<RetryNotice> notices;
    client.on_retry([&](const RetryNotice& notice) { notices.push_back(notice); });
    std::int64_t last_received = 0;
    std::int64_t last_total = 0;
    const HttpResponse audio = client.fetch_audio(audio_url(), [&](std::int64_t received, std::int64_t total) {
      last_received = received;
      last_total = total;
    });

    const std::string& expected = c.changed_on_server ? changed : whole;
    // A resumed body reports 200 although its last answer was a 206, so callers need not know that
    // it came in parts.
    EXPECT_EQ(audio.status, 200);
    // Compared inside EXPECT_TRUE, so a failure prints the size and not a megabyte of random
    // bytes.
    EXPECT_TRUE(audio.body == expected) << "the body is exactly the served one, not " << audio.body.size() << " bytes";
    // Progress counts the whole body, also after a resume: reporting just the rest would end at
    // 348,576.
    EXPECT_EQ(last_received, static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(last_total, static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(served.load(), c.bytes_offered);
    const std::vector<sim::Request> sent = platform.requests();
    ASSERT_GE(sent.size(), 2u);
    // The range is open-ended and starts at the first missing byte: bytes 0 to 699,999 are held.
    // Without a strong ETag or a Last-Modified date, no Range may be sent at all.
    EXPECT_EQ(header_of(sent[1], "range"),
              c.asks_for_rest ? std::optional<std::string>("bytes=700000-") : std::nullopt);
    EXPECT_EQ(header_of(sent[1], "if-range"), c.asks_for_rest ? std::optional(c.if_range) : std::nullopt);
    EXPECT_EQ(header_of(sent.back(), "user-agent"), std::string(kUserAgent));
    EXPECT_EQ(announced(notices), c.retries);
    EXPECT_EQ(notices.size(), 2 * (sent.size() - 1)) << "every request after the first was announced";
    // The last two notices belong to the last retry, and size() - 2 is its waiting one. The 1 ms
    // of the schedule would fail here.
    if (c.retries.back() == RetryCause::resume_refused) {
      EXPECT_EQ(notices[notices.size() - 2].wait, 0ms) << "whole again, at once";
    }
  }
}

TEST_F(RetryTest, ABusyServerDuringAResumeKeepsTheBodySoFar) {
  constexpr std::size_t kSize = 300'000;
  const std::string whole = random_bytes(kSize);
  platform.set_handler([&](const sim::Request& request) -> std::optional<sim::Reply> {
    // The 503 arrives in place of the rest. Its body must be neither added to the 100,000 bytes
    // held nor put in their place.
    if (request.attempt == 2) return status_reply(503);
    sim::Reply reply;
    reply.body = whole;
    reply.headers = {{"ETag", "\"v1\""}};
    reply = sim::serve_range(reply, request, sim::RangeSupport::honoured);
    if (request.attempt == 1) reply.cut_after = 100'000;
    // The cut counts from the start of this answer, not of the track: 100,000 held + 50,000 new =
    // 150,000.
    if (request.attempt == 3) reply.cut_after = 50'000;  // breaks again, after 150,000 in all
    return reply;
  });
  HttpSession session(options(), stop.get_token());
  PlatformClient client = client_of(session);
  std::vector<RetryNotice> notices;
  client.on_retry([&](const RetryNotice& notice) { notices.push_back(notice); });
  const HttpResponse audio = client.fetch_audio(audio_url());
  EXPECT_TRUE(audio.body == whole);
  EXPECT_EQ(announced(notices), (std::vector<RetryCause>{RetryCause::connection_broken, RetryCause::server_status,
                                                         RetryCause::connection_broken}));
  std::vector<std::optional<std::string>> ranges;
  for (const sim::Request& request : platform.requests()) ranges.push_back(header_of(request, "range"));
  // The second resume repeats the offset of the first because the 503 brought nothing; the third
  // starts at 150,000 and fetches the remaining 150,000 bytes on attempt 4, within the five
  // allowed.
  EXPECT_EQ(ranges,
            (std::vector<std::optional<std::string>>{std::nullopt, "bytes=100000-", "bytes=100000-", "bytes=150000-"}));
}

}  // namespace
}  // namespace quorvane
