#include "platform/user_proxy.h"

#include <windows.h>
#include <winhttp.h>

#include <filesystem>
#include <memory>

#include "files/file_names.h"

namespace quorvane {
namespace {

struct GlobalFreeDeleter {
  void operator()(wchar_t* text) const { GlobalFree(text); }
};
using GlobalText = std::unique_ptr<wchar_t, GlobalFreeDeleter>;

// Proxy names and bypass lists are host names: plain ASCII in practice, but
// taken as UTF-16 whatever they hold.
std::string utf8(const GlobalText& text) { return text ? path_to_utf8(std::filesystem::path(text.get())) : ""; }

}  // namespace

UserProxy read_user_proxy() {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return {};
  const GlobalText script(config.lpszAutoConfigUrl);
  const GlobalText servers(config.lpszProxy);
  const GlobalText bypass(config.lpszProxyBypass);
  if (!servers) return {};
  return user_proxy_from_settings(utf8(servers), utf8(bypass));
}

}  // namespace quorvane
