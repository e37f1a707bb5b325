// The simulated platform over real loopback sockets: the catalogue's three
// routes, TLS trust, scripted replies and connection counting.
#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>

#include <nlohmann/json.hpp>

#include "sim/fake_platform.h"
#include "sim/ranges.h"

namespace quorvane::sim {
namespace {

using nlohmann::json;

// The keyword must already be encoded. The parameters have to be complete: the catalogue answers
// 400 to a search target that stops after kw.
std::string search_target(const std::string& encoded_keyword, std::optional<int> page) {
  std::string target = "/revision/search?core=album&kw=" + encoded_keyword;
  if (page) {
    target += "&page=" + std::to_string(*page);
  }
  return target + "&spellchecker=true&rows=20&condition=relation&device=iPhone";
}

// The album id is pasted in without encoding, so that a test can pass escapes such as "%26" of its
// own.
std::string track_page_target(const std::string& album_id, int page) {
  return "/mobile/v1/album/track/ts-1534855383505?albumId=" + album_id +
         "&device=android&isAsc=true&isQueryInvitationBrand=true&pageId=" + std::to_string(page) +
         "&pageSize=20&pre_page=0";
}

// Escapes every byte, even letters: "a" becomes "%61". The loop variable is unsigned because a
// negative char would widen to FFFFFFE6 for the byte E6, and the four-byte buffer would cut that
// to "%FF".
std::string percent_encoded(std::string_view text) {
  std::string out;
  for (const unsigned char c : text) {
    std::array<char, 4> hex{};
    std::snprintf(hex.data(), hex.size(), "%%%02X", c);
    out += hex.data();
  }
  return out;
}

// A client that sends targets exactly as written.
httplib::Client client_for(const std::string& base) {
  httplib::Client client(base);
  // With httplib's own encoding off, the escapes in a target reach the server as the test wrote
  // them.
  client.set_url_encode(false);
  return client;
}

// Each call makes a new client and thus a new connection, which the connection counts further down
// rely on. A failed transfer is recorded with EXPECT, as gtest's ASSERT macros work only in
// functions returning void.
httplib::Result get(const std::string& base, const std::string& target) {
  httplib::Client client = client_for(base);
  httplib::Result result = client.Get(target);
  EXPECT_TRUE(result) << base << target << ": " << httplib::to_string(result.error());
  return result;
}

// The HTTP status is not looked at. A body that is not JSON makes json::parse throw, so tests that
// expect such a body call get() instead.
json get_json(const std::string& base, const std::string& target) {
  const httplib::Result result = get(base, target);
  return result ? json::parse(result->body) : json();
}

// The exit code stays -1 when the process could not be started or did not end by itself.
struct CurlRun {
  int exit_code = -1;
  std::string output;  // stdout and stderr together
};

// A stream from popen must be closed with pclose, not fclose, so the unique_ptr needs its own
// deleter.
struct PipeClose {
  void operator()(FILE* pipe) const { pclose(pipe); }
};

// The curl tool as a child process: no config file, no proxy, loopback only.
CurlRun run_curl(const std::string& arguments) {
  // The arguments go through the shell unchanged, so callers must quote whatever it would
  // interpret. curl honours -q only as its first argument; -sS hides the progress meter but keeps
  // error messages.
  const std::string command = std::string(QUORVANE_CURL_TOOL) + " -q -sS --noproxy '*' " + arguments + " 2>&1";
  std::unique_ptr<FILE, PipeClose> pipe(popen(command.c_str(), "r"));
  CurlRun run;
  if (!pipe) {
    return run;
  }
  std::array<char, 4096> buffer{};
  // Reads until curl closes its end. Closing the pipe earlier would lose output and could make
  // curl fail on a write.
  while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) {
    run.output.append(buffer.data(), n);
  }
  // The exit status comes from pclose, so the pipe is released first; otherwise the deleter would
  // close it a second time.
  const int status = pclose(pipe.release());
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// gtest builds a new fixture for each test, so the handler, the request log and the counters start
// fresh. Turning off HTTPS for the web server lets the httplib clients connect without a
// certificate.
class PlainPlatform : public ::testing::Test {
 protected:
  FakePlatform platform{{.web_https = false}};
};

TEST_F(PlainPlatform, SearchPagesHoldEveryMatchOnce) {
  for (const char* keyword : {"故事", "有声"}) {
    SCOPED_TRACE(keyword);
    const std::string kw = percent_encoded(keyword);
    const json probe = get_json(platform.web_base(), search_target(kw, std::nullopt));
    // A reference into probe, which therefore has to outlive the loop.
    const json& pages = probe["data"]["result"]["response"]["totalPage"];
    ASSERT_TRUE(pages.is_number_integer());
    ASSERT_GE(pages.get<int>(), 3);

    std::set<std::int64_t> ids;
    // Goes one page beyond the last, where the answer must still hold an array, though an empty
    // one.
    for (int page = 1; page <= pages.get<int>() + 1; ++page) {
      const json docs = get_json(platform.web_base(), search_target(kw, page))["data"]["result"]["response"]["docs"];
      if (page < pages.get<int>()) {
        EXPECT_EQ(docs.size(), 20U) << "page " << page;
      } else if (page == pages.get<int>()) {
        EXPECT_TRUE(!docs.empty() && docs.size() <= 20U);
      } else {
        EXPECT_TRUE(docs.is_array() && docs.empty()) << "past the last page";
      }
      for (const json& doc : docs) {
        ASSERT_TRUE(doc["id"].is_number_integer());
        // insert() reports false for an id that an earlier page already listed, so this catches
        // overlapping pages.
        EXPECT_TRUE(ids.insert(doc["id"].get<std::int64_t>()).second);
        EXPECT_NE(doc["title"].get<std::string>().find(keyword), std::string::npos);
      }
    }
    // At least three pages, all full but the last, hold 20 + 20 + 1 = 41 albums or more.
    EXPECT_GT(ids.size(), 40U);
  }

  // A search without matches is still a complete answer: zero pages and an empty array, not
  // missing fields.
  const json none = get_json(platform.web_base(), search_target("xyz", std::nullopt));
  EXPECT_EQ(none["data"]["result"]["response"]["totalPage"], 0);
  EXPECT_EQ(none["data"]["result"]["response"]["docs"], json::array());

  // A wrongly built URL gets no answer from the catalogue.
  EXPECT_EQ(get(platform.web_base(), "/revision/search?core=album&kw=a")->status, 400);
}

// The album has 45 tracks: two pages of 20 and one of 5. Its play URLs lead back to the same
// server that lists them.
TEST_F(PlainPlatform, TrackPagesListPlayableUrls) {
  const std::string& mobile = platform.mobile_api_base();
  const json first = get_json(mobile, track_page_target("20250002", 1));
  ASSERT_EQ(first["data"]["maxPageId"], 3);
  ASSERT_EQ(first["data"]["list"].size(), 20U);
  EXPECT_EQ(first["data"]["list"][0]["playUrl64"], mobile + "/audio/20250002/1.mp3");
  EXPECT_NE(first["data"]["list"][0]["title"], first["data"]["list"][1]["title"]);
  EXPECT_EQ(get_json(mobile, track_page_target("20250002", 3))["data"]["list"].size(), 5U);

  // Decoded, the id is "1&pageId=2". It must be looked up as a whole and found unknown, not split
  // into album 1 and a second page number.
  const json unknown = get_json(mobile, track_page_target("1%26pageId%3D2", 1));
  EXPECT_EQ(unknown, json({{"ret", 404}, {"msg", "album not found"}}));

  // The album whose walk breaks: page 2 answers, page 3 does not speak JSON.
  EXPECT_EQ(get_json(mobile, track_page_target("20250004", 2))["data"]["list"].size(), 20U);
  const httplib::Result broken = get(mobile, track_page_target("20250004", 3));
  ASSERT_TRUE(broken);
  // accept() only tests whether the text is JSON, where parse() would throw.
  EXPECT_FALSE(json::accept(broken->body));
}

TEST_F(PlainPlatform, AudioIsAnMp3OrTheTracksStatus) {
  const httplib::Result audio = get(platform.mobile_api_base(), "/audio/20250002/1.mp3");
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->status, 200);
  EXPECT_EQ(audio->get_header_value("Content-Type"), "audio/mpeg");
  const std::string& body = audio->body;
  // The tag's length is read from bytes 6 to 9 below, so a shorter body has to end the test here.
  ASSERT_GT(body.size(), 10U);
  ASSERT_EQ(body.substr(0, 3), "ID3");
  // An ID3v2 tag stores its length in four bytes of seven bits each, highest first, and does not
  // count its own ten-byte header. Bytes 0, 0, 2, 1 would mean 2 * 128 + 1 = 257, so the audio
  // would begin at 267.
  const std::size_t tag_size =
      10 + (std::size_t{static_cast<unsigned char>(body[6])} << 21 |
            std::size_t{static_cast<unsigned char>(body[7])} << 14 |
            std::size_t{static_cast<unsigned char>(body[8])} << 7 | std::size_t{static_cast<unsigned char>(body[9])});
  EXPECT_NE(body.find("第1集 西游记"), std::string::npos) << "title in the tag";
  ASSERT_EQ(body.substr(tag_size, 4), "\xFF\xFB\x90\x64");
  EXPECT_EQ((body.size() - tag_size) % 417, 0U) << "whole frames only";

  // Track 46 is one past the 45 that the album lists.
  EXPECT_EQ(get(platform.mobile_api_base(), "/audio/20250005/7.mp3")->status, 404);
  EXPECT_EQ(get(platform.mobile_api_base(), "/audio/20250002/46.mp3")->status, 404);
}

// The handler sees each request before the catalogue does; returning nullopt passes the request
// on.
TEST_F(PlainPlatform, ScriptedRepliesReachTheWire) {
  const std::string text = "{\"scripted\": \"" + std::string(300, 'x') + "\"}";
  // The text is captured by reference, so it has to stay alive for as long as requests can arrive.
  platform.set_handler([&](const Request& request) -> std::optional<Reply> {
    Reply reply;
    reply.body = text;
    if (request.path == "/gzip") {
      reply.gzip = true;
    } else if (request.path == "/redirect") {
      reply.location = "/elsewhere";
    } else if (request.path == "/generated") {
      reply.generated_size = 1'000'000;
    } else if (request.path == "/empty") {
      reply.status = 204;
      reply.body.clear();
    } else {
      return std::nullopt;
    }
    return reply;
  });

  httplib::Client client = client_for(platform.mobile_api_base());
  // Decompression is off so that the first request shows the bytes as sent, starting with gzip's
  // 1F 8B.
  client.set_decompress(false);
  const httplib::Result raw = client.Get("/gzip", {{"Accept-Encoding", "gzip"}});
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->get_header_value("Content-Encoding"), "gzip");
  EXPECT_EQ(raw->body.substr(0, 2), "\x1F\x8B");
  client.set_decompress(true);
  // One round of decoding gives the text back: compressed exactly once.
  EXPECT_EQ(client.Get("/gzip", {{"Accept-Encoding", "gzip"}})->body, text);

  // The script sets only a location, and the status 302 follows from it. httplib does not follow
  // redirects unless told to, so the redirect itself is what comes back.
  const httplib::Result redirect = client.Get("/redirect");
  EXPECT_EQ(redirect->status, 302);
  EXPECT_EQ(redirect->get_header_value("Location"), "/elsewhere");

  // The handler also filled in body, but generated_size takes precedence: the answer has exactly
  // that many bytes, with the frame header showing up again at offset 417.
  const httplib::Result generated = client.Get("/generated");
  EXPECT_EQ(generated->body.size(), 1'000'000U);
  EXPECT_EQ(generated->body.substr(417, 4), "\xFF\xFB\x90\x64");

  EXPECT_EQ(client.Get("/empty")->status, 204);
  // Unscripted paths fall through to the catalogue.
  EXPECT_EQ(client.Get(track_page_target("20250001", 1))->status, 200);
}

// The length announced is that of the full body, 100, but only 10 bytes are sent, so curl misses
// 90.
TEST_F(PlainPlatform, CutBodyEndsShortOfItsLength) {
  platform.set_handler([](const Request&) -> std::optional<Reply> {
    Reply reply;
    reply.body = std::string(100, 'a');
    reply.cut_after = 10;
    return reply;
  });
  const CurlRun run = run_curl("-o /dev/null " + platform.mobile_api_base() + "/anything");
  EXPECT_EQ(run.exit_code, 18) << run.output;  // partial file
  EXPECT_NE(run.output.find("transfer closed with 90 bytes remaining"), std::string::npos) << run.output;
}

TEST_F(PlainPlatform, KeepAliveClientCountsAsOneConnection) {
  httplib::Client keep_alive = client_for(platform.mobile_api_base());
  keep_alive.set_keep_alive(true);
  for (int page = 1; page <= 10; ++page) {
    ASSERT_TRUE(keep_alive.Get(track_page_target("20250003", page)));
  }
  // Ten requests over one kept connection count once, and each server has its own count.
  EXPECT_EQ(platform.connections("mobile"), 1U);
  EXPECT_EQ(platform.connections("web"), 0U);

  get(platform.mobile_api_base(), track_page_target("20250003", 1));
  get(platform.mobile_api_base(), track_page_target("20250003", 2));
  // The two calls of get() bring a client each: 1 + 2 = 3.
  EXPECT_EQ(platform.connections("mobile"), 3U);

  // Clearing the log also sets the connection counts back to zero, even while the keep-alive
  // client still exists.
  platform.clear_requests();
  EXPECT_EQ(platform.connections("mobile"), 0U);
}

// A logged request holds both forms: target keeps the escapes as they were sent, while params
// holds the decoded keyword. Header names are stored in lower case, so they must be looked up that
// way.
TEST_F(PlainPlatform, RequestLogKeepsRawTargetsAndLowerCaseHeaders) {
  const std::string target = search_target(percent_encoded("故事"), 2);
  httplib::Client client = client_for(platform.web_base());
  ASSERT_TRUE(client.Get(target, {{"X-Probe", "yes"}}));
  const std::vector<Request> log = platform.requests();
  ASSERT_EQ(log.size(), 1U);
  EXPECT_EQ(log[0].server, "web");
  EXPECT_EQ(log[0].target, target);
  EXPECT_EQ(log[0].path, "/revision/search");
  EXPECT_EQ(log[0].params.find("kw")->second, "故事");
  ASSERT_EQ(log[0].headers.count("x-probe"), 1U);
  EXPECT_EQ(log[0].headers.find("x-probe")->second, "yes");
  EXPECT_EQ(log[0].headers.count("remote_addr"), 0U) << "httplib's own entries are no headers";
  EXPECT_EQ(log[0].remote_addr, "127.0.0.1");
  EXPECT_GT(log[0].remote_port, 0);
}

TEST_F(PlainPlatform, RangesAreServedAsEachKindOfServerDoes) {
  const std::string body = "0123456789";
  struct Case {
    RangeSupport support;
    std::string if_range;
    int status;
    std::string content_range;
    std::string bytes;
  };
  // "bytes=4-" of ten bytes is bytes 4 to 9. A matching ETag or date in If-Range gives that part
  // with 206, an outdated one the whole body with 200. The last two kinds answer 206 but
  // contradict the request or the body: one starts at 0, the other names a total of 11.
  const std::vector<Case> cases = {
      {RangeSupport::honoured, "\"v1\"", 206, "bytes 4-9/10", "456789"},
      {RangeSupport::honoured, "Tue, 01 Dec 2026 10:00:00 GMT", 206, "bytes 4-9/10", "456789"},
      {RangeSupport::honoured, "\"v0\"", 200, "", body},  // the body changed meanwhile
      {RangeSupport::ignored, "\"v1\"", 200, "", body},
      {RangeSupport::wrong_start, "\"v1\"", 206, "bytes 0-9/10", body},
      {RangeSupport::wrong_length, "\"v1\"", 206, "bytes 4-9/11", "456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.support));
    SCOPED_TRACE(c.if_range);
    // The handler is replaced in each round and refers to that round's case. It builds the full
    // reply, and serve_range cuts it according to the request's headers.
    platform.set_handler([&](const Request& request) -> std::optional<Reply> {
      Reply whole;
      whole.body = body;
      whole.headers = {{"ETag", "\"v1\""}, {"Last-Modified", "Tue, 01 Dec 2026 10:00:00 GMT"}};
      return serve_range(whole, request, c.support);
    });
    httplib::Client client = client_for(platform.mobile_api_base());
    const httplib::Result result = client.Get("/a", {{"Range", "bytes=4-"}, {"If-Range", c.if_range}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->get_header_value("Content-Range"), c.content_range);
    EXPECT_EQ(result->body, c.bytes);
  }
}

// Attempts are counted per target, not per client: "/a", "/b", "/a" give 1, 1, 2.
TEST_F(PlainPlatform, FaultsCountAttemptsPerTargetAndCanDropTheConnection) {
  platform.set_handler([](const Request& request) -> std::optional<Reply> {
    Reply reply;
    reply.body = "attempt " + std::to_string(request.attempt);
    reply.reset = request.path == "/reset";
    reply.headers = {{"Retry-After", "7"}};
    return reply;
  });
  httplib::Client client = client_for(platform.mobile_api_base());
  EXPECT_EQ(client.Get("/a")->body, "attempt 1");
  EXPECT_EQ(client.Get("/b")->body, "attempt 1");
  const httplib::Result again = client.Get("/a");
  EXPECT_EQ(again->body, "attempt 2");
  EXPECT_EQ(again->get_header_value("Retry-After"), "7");

  // A reset closes the connection before any byte of the answer, which curl reports as an empty
  // reply and not as a short body.
  const CurlRun reset = run_curl("-o /dev/null " + platform.mobile_api_base() + "/reset");
  EXPECT_EQ(reset.exit_code, 52) << reset.output;  // empty reply from server
  // Clearing the requests also restarts the attempt numbers, so "/a" is at 1 again.
  platform.clear_requests();
  EXPECT_EQ(client.Get("/a")->body, "attempt 1");
}

TEST_F(PlainPlatform, DemoAudioFailsTwiceThenArrivesAndBreaksThenResumes) {
  const std::string flaky = "/audio/20250007/2.mp3";
  std::vector<int> statuses;
  // Every round uses a new connection, so the count behind the pattern is kept by the platform.
  // After a success the cycle of two failures starts over.
  for (int i = 0; i < 6; ++i) statuses.push_back(get(platform.mobile_api_base(), flaky)->status);
  EXPECT_EQ(statuses, (std::vector<int>{503, 503, 200, 503, 503, 200}));

  const std::string large = platform.mobile_api_base() + "/audio/20250008/2.mp3";
  // The option -w prints how many bytes arrived before the break: 20 MiB, which is 20971520, the
  // offset where the second run resumes.
  const CurlRun broken = run_curl("-o /dev/null -w '%{size_download}' " + large);
  EXPECT_EQ(broken.exit_code, 18) << broken.output;
  EXPECT_NE(broken.output.find(std::to_string(20 * 1024 * 1024)), std::string::npos) << broken.output;
  // The If-Range value has to equal the track's ETag, or the whole file would come with 200. The
  // remaining 28 MiB make 48 MiB in total.
  const CurlRun rest =
      run_curl("-o /dev/null -w '%{http_code} %{size_download}' -r 20971520- -H 'If-Range: \"20250008-2\"' " + large);
  EXPECT_EQ(rest.output, "206 " + std::to_string(28 * 1024 * 1024)) << rest.output;
}

TEST(HttpsPlatform, TrustsOnlyItsOwnCa) {
  // Declared outside the block, because the path is checked again after the platform is gone.
  std::string ca_path;
  {
    const FakePlatform platform;
    ca_path = platform.ca_file();
    ASSERT_TRUE(std::filesystem::exists(ca_path));
    // The single quotes keep the shell from taking each '&' in the URL as the end of a command.
    const std::string url = "'" + platform.web_base() + search_target("abc", std::nullopt) + "'";

    const CurlRun trusted = run_curl("--cacert " + ca_path + " " + url);
    ASSERT_EQ(trusted.exit_code, 0) << trusted.output;
    EXPECT_TRUE(json::accept(trusted.output)) << trusted.output;

    // The same URL without the CA file must fail, which shows that the success above came from
    // that file and not from certificates installed on the system.
    const CurlRun untrusted = run_curl(url);
    EXPECT_EQ(untrusted.exit_code, 60) << untrusted.output;  // peer certificate not trusted
  }
  EXPECT_FALSE(std::filesystem::exists(ca_path)) << "the CA file goes with the platform";
}

TEST(PlatformShutdown, EndsStallsInFlight) {
  // Held by pointer so that the test can destroy the platform while a request is still waiting.
  auto platform = std::make_unique<FakePlatform>(FakePlatform::Options{.web_https = false});
  platform->set_handler([](const Request&) -> std::optional<Reply> {
    Reply reply;
    reply.stall = std::chrono::hours(1);
    return reply;
  });
  httplib::Client client = client_for(platform->mobile_api_base());
  // Written by the thread and read only after join(), so it needs no lock.
  std::optional<int> status;  // none: no answer came
  // Get() blocks for as long as the reply stalls, so it runs in a thread of its own.
  std::thread waiting([&] {
    if (const httplib::Result stalled = client.Get("/stalled")) status = stalled->status;
  });
  // Waits until the request is in the log. Destroying the platform sooner could refuse the
  // connection before any stall had begun, and the test would prove nothing.
  while (platform->requests().empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  platform.reset();  // would hang for the hour (and hit the test timeout) if the stall held
  waiting.join();
  // Refused as the server goes, or cut off: never the stalled answer.
  EXPECT_TRUE(!status || *status == 503) << *status;
}

}  // namespace
}  // namespace quorvane::sim
