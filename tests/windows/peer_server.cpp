// The fake platform as a native process, for the HTTP tests of the Windows
// build that run under Wine: they cannot host it themselves (it is POSIX-only),
// so it answers fixed routes that stand for the scripted answers of the
// in-process tests.
//
//   wine_peer_server CA_FILE
//
// Writes the CA of the web server's certificate to CA_FILE, and another CA,
// which signed nothing this server sends, to CA_FILE.other; prints
// "ready WEB_BASE MOBILE_BASE" and runs until its standard input closes.
//
//   /headers        the request's headers as a JSON object (one value each)
//   /connections/S  how many connections server S ("web", "mobile") has seen
//   /status-404     404, text/plain; charset=gbk, "gone"
//   /start          a redirect to the mobile server's /final (gzip JSON)
//   /cut            announces 100000 bytes, sends 1000, closes
//   /reset          closes without an answer
//   /stall          answers after 60 s (or when the server stops)
//   /gbk            a JSON answer in GBK, declared so
//   /track          3,000,000 bytes of audio
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "sim/fake_platform.h"

namespace {

using namespace std::chrono_literals;
using quorvane::sim::Reply;
using quorvane::sim::Request;

Reply text(std::string body, std::string content_type = "application/json; charset=utf-8") {
  Reply reply;
  reply.body = std::move(body);
  reply.content_type = std::move(content_type);
  return reply;
}

Reply route(const quorvane::sim::FakePlatform& platform, const Request& request) {
  const std::string& path = request.path;
  if (path == "/headers") {
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : request.headers) headers[name] = value;
    return text(headers.dump());
  }
  if (path.rfind("/connections/", 0) == 0) {
    return text(std::to_string(platform.connections(path.substr(13))));
  }
  if (path == "/status-404") {
    Reply reply = text("gone", "text/plain; charset=gbk");
    reply.status = 404;
    return reply;
  }
  if (path == "/start") {
    Reply reply;
    reply.location = platform.mobile_api_base() + "/final";
    return reply;
  }
  if (path == "/final") {
    Reply reply = text(R"({"zipped":"有声"})");
    reply.gzip = true;
    return reply;
  }
  if (path == "/cut") {
    Reply reply = text(std::string(100000, 'x'));
    reply.cut_after = 1000;
    return reply;
  }
  if (path == "/reset") {
    Reply reply;
    reply.reset = true;
    return reply;
  }
  if (path == "/stall") {
    Reply reply = text("{}");
    reply.stall = 60s;
    return reply;
  }
  if (path == "/gbk") {
    // {"title":"有声"} in GBK
    return text("{\"title\":\"\xd3\xd0\xc9\xf9\"}", "application/json; charset=GBK");
  }
  if (path == "/track") {
    Reply reply;
    reply.content_type = "audio/mpeg";
    reply.generated_size = 3'000'000;
    return reply;
  }
  Reply missing = text("no such route", "text/plain");
  missing.status = 404;
  return missing;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::cerr << "usage: wine_peer_server CA_FILE\n";
    return 2;
  }
  try {
    quorvane::sim::FakePlatform platform;
    {
      const quorvane::sim::FakePlatform other;
      std::filesystem::copy_file(other.ca_file(), std::string(argv[1]) + ".other",
                                 std::filesystem::copy_options::overwrite_existing);
    }
    platform.set_handler([&platform](const Request& request) { return route(platform, request); });
    std::filesystem::copy_file(platform.ca_file(), argv[1], std::filesystem::copy_options::overwrite_existing);
    std::cout << "ready " << platform.web_base() << " " << platform.mobile_api_base() << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
  } catch (const std::exception& failure) {
    std::cerr << "wine_peer_server: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
