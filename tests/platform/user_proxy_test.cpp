// The proxy of the user's Internet settings (Windows) as libcurl options.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/user_proxy.h"

namespace quorvane {
namespace {

// The first two fields are the input, the rest the expected result. An empty http or https means
// that the scheme has no proxy.
struct SettingsCase {
  const char* servers;
  const char* bypass;
  const char* http;
  const char* https;
  const char* no_proxy;
  bool plain_names_direct;
};

// Entries are split at ';' and spaces. One without a scheme serves both http and https, one with
// "http=" or "https=" serves that scheme alone, and "ftp=" is dropped. SOCKS fills in only where a
// scheme has no entry of its own: "socks=s;https=b:2" sends http to s:1080 and https to b:2.
TEST(UserProxy, SettingsBecomeProxiesPerSchemeAndABypassList) {
  // These three head the bypass list unless it contains "<-loopback>", which takes all of them
  // out.
  const char* loopback = "localhost,127.0.0.1,::1";
  const std::vector<SettingsCase> cases = {
      {"", "", "", "", loopback, false},
      {"127.0.0.1:3128", "", "http://127.0.0.1:3128", "http://127.0.0.1:3128", loopback, false},
      // Windows' own port for a proxy named without one, not libcurl's 1080.
      {"proxy.corp", "", "http://proxy.corp:80", "http://proxy.corp:80", loopback, false},
      {"http://Proxy.Corp:8080", "", "http://proxy.corp:8080", "http://proxy.corp:8080", loopback, false},
      {"[::1]:8080", "", "http://[::1]:8080", "http://[::1]:8080", loopback, false},
      {"http=a:1;https=b:2", "", "http://a:1", "http://b:2", loopback, false},
      {" http=a:1  https=b:2 ftp=c:3 ", "", "http://a:1", "http://b:2", loopback, false},
      // A scheme without a proxy of its own goes direct, or through SOCKS.
      {"http=a:1", "", "http://a:1", "", loopback, false},
      {"https=b:2", "", "", "http://b:2", loopback, false},
      {"socks=s:1081", "", "socks4://s:1081", "socks4://s:1081", loopback, false},
      {"socks=s;https=b:2", "", "socks4://s:1080", "http://b:2", loopback, false},
      {"ftp=c:3", "", "", "", loopback, false},
      {"p:1", "<local>", "http://p:1", "http://p:1", loopback, true},
      {"p:1", "<-loopback>", "http://p:1", "http://p:1", "", false},
      {"p:1", "*.corp.example;intranet 10.*;192.168.1.*;<local>", "http://p:1", "http://p:1",
       "localhost,127.0.0.1,::1,corp.example,intranet,10.0.0.0/8,192.168.1.0/24", true},
      {"p:1", "<-loopback>;.Example.COM;http://wiki:8080;[fe80::1];172.16.*.*;*", "http://p:1", "http://p:1",
       "example.com,wiki,fe80::1,172.16.0.0/16,*", false},
      // Wildcards libcurl cannot express are left out.
      {"p:1", "<-loopback>;*corp*;www.*.com;10.*.3.*;300.*;1.2.3.4.*", "http://p:1", "http://p:1", "", false},
  };
  for (const SettingsCase& c : cases) {
    const UserProxy proxy = user_proxy_from_settings(c.servers, c.bypass);
    EXPECT_EQ(proxy.http, c.http) << c.servers;
    EXPECT_EQ(proxy.https, c.https) << c.servers;
    EXPECT_EQ(proxy.no_proxy, c.no_proxy) << c.bypass;
    // "<local>" adds no entry to no_proxy; it is carried by this flag alone.
    EXPECT_EQ(proxy.direct_for_plain_names, c.plain_names_direct) << c.bypass;
  }
}

// An unset option and an empty one differ: unset leaves the choice to libcurl and its environment
// variables, while an empty proxy tells it to connect directly.
struct RequestCase {
  const char* url;
  std::set<std::string> environment;
  std::optional<std::string> proxy;
  std::optional<std::string> no_proxy;
};

TEST(UserProxy, EachRequestTakesItsSchemesProxyUnlessTheEnvironmentNamesOne) {
  const UserProxy proxy = user_proxy_from_settings("http=h:1;https=s:2", "<local>;*.corp");
  const std::string bypass = "localhost,127.0.0.1,::1,corp";
  const std::vector<RequestCase> cases = {
      {"http://203.0.113.10/mobile/v1", {}, "http://h:1", bypass},
      {"https://www.example.com/revision/search?kw=a", {}, "http://s:2", bypass},
      {"HTTPS://WWW.EXAMPLE.COM:8443/", {}, "http://s:2", bypass},
      // "<local>": a name without a dot goes direct, an address never counts as one.
      {"http://intranet/x", {}, "", bypass},
      {"http://[::1]:8080/x", {}, "http://h:1", bypass},
      // What libcurl reads itself wins: the variable of the scheme, or all_proxy.
      {"http://a.b/", {"http_proxy"}, std::nullopt, std::nullopt},
      {"http://a.b/", {"https_proxy"}, "http://h:1", bypass},
      {"https://a.b/", {"HTTPS_PROXY"}, std::nullopt, std::nullopt},
      {"https://a.b/", {"https_proxy"}, std::nullopt, std::nullopt},
      {"https://a.b/", {"all_proxy"}, std::nullopt, std::nullopt},
      {"http://a.b/", {"ALL_PROXY"}, std::nullopt, std::nullopt},
      {"https://a.b/", {"no_proxy"}, "http://s:2", std::nullopt},
      {"http://a.b/", {"NO_PROXY"}, "http://h:1", std::nullopt},
      {"ftp://a.b/", {}, std::nullopt, std::nullopt},
      {"not a url", {}, std::nullopt, std::nullopt},
  };
  for (const RequestCase& c : cases) {
    // The environment is passed in as a function, so the cases need not change the variables of
    // the test process. A variable for the bypass list displaces only no_proxy; the proxy from the
    // settings stays.
    const ProxyOptions options =
        proxy_options_for(proxy, c.url, [&c](const char* name) { return c.environment.count(name) > 0; });
    EXPECT_EQ(options.proxy, c.proxy) << c.url;
    EXPECT_EQ(options.no_proxy, c.no_proxy) << c.url;
  }
}

// Without a proxy there is nothing to bypass, so even a plain name under "<local>" leaves both
// options unset, not empty.
TEST(UserProxy, WithoutSettingsNothingIsSet) {
  const ProxyOptions options =
      proxy_options_for(user_proxy_from_settings("", "<local>"), "http://intranet/", [](const char*) { return false; });
  EXPECT_FALSE(options.proxy);
  EXPECT_FALSE(options.no_proxy);
}

}  // namespace
}  // namespace quorvane
