#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The manual proxy a Windows user set in the system's Internet settings, in
// libcurl's terms. libcurl reads only the proxy variables of the
// environment; Windows programs are expected to go through this one.
struct UserProxy {
  std::string http;   // proxy URL for http:// requests; empty: direct
  std::string https;  // proxy URL for https:// requests; empty: direct
  // libcurl's NOPROXY list for the bypass list's entries it can express.
  std::string no_proxy;
  // "<local>": host names without a dot go direct.
  bool direct_for_plain_names = false;

  bool empty() const { return http.empty() && https.empty(); }
};

// From the settings' proxy server list ("host:port" for every scheme, or per
// scheme "http=host:port;https=host:port", entries apart by ';' or blanks)
// and their bypass list (';' or blanks apart, wildcards, "<local>",
// "<-loopback>").
UserProxy user_proxy_from_settings(std::string_view servers, std::string_view bypass);

// What one request sets; an option left empty is not set, so libcurl keeps
// its own choice.
struct ProxyOptions {
  std::optional<std::string> proxy;     // CURLOPT_PROXY; "" goes direct
  std::optional<std::string> no_proxy;  // CURLOPT_NOPROXY
};

// True when the environment variable is set and not empty.
using EnvironmentHas = std::function<bool(const char* name)>;

// The options for a GET of `url`. A proxy variable of the environment that
// libcurl would use for the URL's scheme (http_proxy, https_proxy,
// all_proxy) wins over the settings, and so does no_proxy over their bypass
// list: libcurl reads those itself as long as the options are left unset.
ProxyOptions proxy_options_for(const UserProxy& proxy, std::string_view url, const EnvironmentHas& environment_has);

// The process environment, for proxy_options_for.
bool process_environment_has(const char* name);

#ifdef _WIN32
// The current user's manual proxy (WinHttpGetIEProxyConfigForCurrentUser);
// empty when none is set or the settings cannot be read. An automatic
// configuration (detection or a script) is not followed.
UserProxy read_user_proxy();
#endif

}  // namespace quorvane
