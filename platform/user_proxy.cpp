/*
 * Turns a user's proxy settings into the options of a single libcurl request. The server list and
 * the bypass list are first cut into lower-case entries and rewritten as proxy URLs and one
 * comma-separated list of direct hosts. Later, for a given URL, the scheme picks the proxy, unless
 * the environment names one. Nothing is shared between calls, so settings parsed once can serve
 * many URLs.
 */
#include "platform/user_proxy.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <vector>

namespace quorvane {
namespace {

std::vector<std::string> entries_of(std::string_view list) {
  std::vector<std::string> entries;
  std::string entry;
  for (const char c : list) {
    if (c == ';' || std::isspace(static_cast<unsigned char>(c))) {
      if (!entry.empty()) entries.push_back(std::move(entry));
      // A moved-from string has an unspecified value, so it is cleared before the next entry is
      // built in it.
      entry.clear();
    } else {
      // Lower case lets the later comparisons with "http", "socks" or "<local>" be exact.
      entry.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
  }
  if (!entry.empty()) entries.push_back(std::move(entry));
  return entries;
}

std::string without_scheme(const std::string& entry) {
  const std::size_t separator = entry.find("://");
  return separator == std::string::npos ? entry : entry.substr(separator + 3);
}

bool has_port(const std::string& server) {
  // Colons inside brackets belong to the IPv6 address: "[::1]" has no port, "[::1]:8080" has one.
  if (server.starts_with('[')) {
    const std::size_t end = server.find(']');
    return end != std::string::npos && end + 1 < server.size() && server[end + 1] == ':';
  }
  return server.find(':') != std::string::npos;
}

// Windows speaks plain HTTP to a proxy, CONNECT for HTTPS, and takes port 80
// when none is given (libcurl would take 1080).
std::string proxy_url(const std::string& entry, const char* scheme, const char* default_port) {
  const std::string server = without_scheme(entry);
  // Stays empty instead of becoming a URL of scheme and port alone, so the caller's fallbacks
  // still see that no proxy was given.
  if (server.empty()) return {};
  return std::string(scheme) + server + (has_port(server) ? "" : std::string(":") + default_port);
}

bool is_octet(const std::string& part) {
  // The length and digit tests run first, so std::stoi gets one to three digits and cannot throw.
  return !part.empty() && part.size() <= 3 &&
         std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) && std::stoi(part) <= 255;
}

// "10.*" or "192.168.1.*" as an address range; empty for any other pattern.
std::string address_range(const std::string& pattern) {
  std::vector<std::string> parts;
  for (std::size_t begin = 0;;) {
    const std::size_t dot = pattern.find('.', begin);
    parts.push_back(pattern.substr(begin, dot == std::string::npos ? std::string::npos : dot - begin));
    if (dot == std::string::npos) break;
    begin = dot + 1;
  }
  std::size_t fixed = 0;
  std::string range;
  while (fixed < parts.size() && is_octet(parts[fixed])) {
    range += (fixed > 0 ? "." : "") + parts[fixed];
    ++fixed;
  }
  if (fixed == 0 || fixed == parts.size() || parts.size() > 4) return {};
  // Only wildcards may follow the fixed octets: "10.*.5.*" is no single prefix and yields nothing.
  for (std::size_t rest = fixed; rest < parts.size(); ++rest) {
    if (parts[rest] != "*") return {};
  }
  for (std::size_t missing = fixed; missing < 4; ++missing) range += ".0";
  return range + "/" + std::to_string(fixed * 8);
}

// A bypass entry in libcurl's terms: libcurl matches a name and the names
// under it, and knows no wildcard but a lone "*". "*.example.com" thus
// also sends example.com itself direct, a bare name also the names under it;
// a wildcard libcurl cannot express is left out (the request then goes
// through the proxy).
std::string no_proxy_entry(const std::string& entry) {
  std::string host = without_scheme(entry);
  if (host.starts_with('[')) {
    // Dropping the brackets drops a port behind them too: "[::1]:8080" becomes "::1".
    host = host.substr(1, host.find(']') - 1);
  } else if (std::count(host.begin(), host.end(), ':') == 1) {
    host.resize(host.find(':'));
  }
  if (host == "*") return host;
  if (host.starts_with("*.")) host.erase(0, 2);
  if (host.starts_with('.')) host.erase(0, 1);
  // The leading "*." is already gone, so a star found here is one that only an address range can
  // express.
  if (host.find('*') != std::string::npos) return address_range(host);
  return host;
}

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
// Owns the string that curl_url_get allocates, so that both ways out of url_part free it.
struct CurlText {
  char* text = nullptr;
  ~CurlText() { curl_free(text); }
};

bool url_part(CURLU* url, CURLUPart part, std::string& into) {
  CurlText value;
  if (curl_url_get(url, part, &value.text, 0) != CURLUE_OK || !value.text) return false;
  into = value.text;
  return true;
}

}  // namespace

UserProxy user_proxy_from_settings(std::string_view servers, std::string_view bypass) {
  UserProxy proxy;
  std::string every_scheme, http, https, socks;
  for (const std::string& entry : entries_of(servers)) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos) {
      // The first entry without a scheme wins, whereas a later "http=" entry replaces an earlier
      // one.
      if (every_scheme.empty()) every_scheme = proxy_url(entry, "http://", "80");
      continue;
    }
    const std::string scheme = entry.substr(0, equals);
    const std::string server = entry.substr(equals + 1);
    if (scheme == "http") http = proxy_url(server, "http://", "80");
    if (scheme == "https") https = proxy_url(server, "http://", "80");
    // Windows' SOCKS proxy is SOCKS 4, and carries what has no proxy of its own.
    if (scheme == "socks") socks = proxy_url(server, "socks4://", "1080");
  }
  proxy.http = !http.empty() ? http : !every_scheme.empty() ? every_scheme : socks;
  proxy.https = !https.empty() ? https : !every_scheme.empty() ? every_scheme : socks;

  // Windows sends its own machine's names direct unless "<-loopback>" says otherwise.
  bool loopback_direct = true;
  std::vector<std::string> direct;
  for (const std::string& entry : entries_of(bypass)) {
    if (entry == "<local>") {
      proxy.direct_for_plain_names = true;
    } else if (entry == "<-loopback>") {
      loopback_direct = false;
    } else if (std::string host = no_proxy_entry(entry); !host.empty()) {
      direct.push_back(std::move(host));
    }
  }
  // Decided after the loop, so "<-loopback>" works wherever it stands in the list.
  if (loopback_direct) direct.insert(direct.begin(), {"localhost", "127.0.0.1", "::1"});
  for (const std::string& host : direct) {
    proxy.no_proxy += (proxy.no_proxy.empty() ? "" : ",") + host;
  }
  return proxy;
}

ProxyOptions proxy_options_for(const UserProxy& proxy, std::string_view url, const EnvironmentHas& environment_has) {
  if (proxy.empty()) return {};
  const std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  std::string scheme, host;
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK ||
      !url_part(parsed.get(), CURLUPART_SCHEME, scheme) || !url_part(parsed.get(), CURLUPART_HOST, host)) {
    return {};
  }
  // libcurl does not read HTTP_PROXY in capitals, so http fills one slot and https two; the loop
  // below skips a null slot.
  std::array<const char*, 4> variables{"all_proxy", "ALL_PROXY", nullptr, nullptr};
  ProxyOptions options;
  if (scheme == "http") {
    variables[2] = "http_proxy";
    options.proxy = proxy.http;
  } else if (scheme == "https") {
    variables[2] = "https_proxy";
    variables[3] = "HTTPS_PROXY";
    options.proxy = proxy.https;
  } else {
    return {};
  }
  for (const char* variable : variables) {
    if (variable && environment_has(variable)) return {};
  }
  // A bracketed IPv6 address has no dot either, but it is not a plain name.
  if (proxy.direct_for_plain_names && host.find('.') == std::string::npos && !host.starts_with('[')) {
    // Set but empty, which turns the proxy off; left unset, libcurl would choose for itself.
    options.proxy = "";
  }
  if (!environment_has("no_proxy") && !environment_has("NO_PROXY")) options.no_proxy = proxy.no_proxy;
  return options;
}

bool process_environment_has(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace quorvane
