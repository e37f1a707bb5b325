#include "actions/download_folder.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvane {
namespace {

namespace fs = std::filesystem;

TEST(DownloadFolder, TildeMeansTheHomeFolder) {
  const fs::path working = "/work/here";
  const fs::path home = "/home/user";
  struct Case {
    std::string text;
    fs::path expected;
  };
  const std::vector<Case> cases = {
      {"", working},
      {"Music", working / "Music"},
      {"/srv/music", "/srv/music"},
      {"~", home},
      {"~/", home},
      {"~/Music", home / "Music"},
      // The expected names as UTF-8 (char8_t): a plain narrow string becomes a
      // Windows path through the C library's code page, not UTF-8.
      {"~/\xE9\x9F\xB3\xE4\xB9\x90/\xE4\xB8\x89\xE5\x9B\xBD",
       home / fs::path(u8"\u97f3\u4e50") / fs::path(u8"\u4e09\u56fd")},
      {"~user/Music", working / "~user" / "Music"},  // another user's home is not looked up
      {"~Music", working / "~Music"},
      {"Music/~/a", working / "Music" / "~" / "a"},
      // Blanks typed or pasted around the path are no part of it; inside, they are.
      {" ~/Music", home / "Music"},
      {" /srv/music ", "/srv/music"},
      {"Music \t", working / "Music"},
      {"\xE3\x80\x80~/\xE9\x9F\xB3\xE4\xB9\x90\xE3\x80\x80", home / fs::path(u8"\u97f3\u4e50")},  // U+3000
      {"\xC2\xA0Music\xC2\xA0", working / "Music"},                                               // U+00A0
      {"My Music", working / "My Music"},
      {" \t ", working},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(download_folder_from_text(c.text, working, home), c.expected) << c.text;
  }
}

TEST(DownloadFolder, TildeWithoutAKnownHomeIsAnError) {
  EXPECT_THROW(download_folder_from_text("~/Music", "/work", fs::path()), std::runtime_error);
  EXPECT_EQ(download_folder_from_text("Music", "/work", fs::path()), fs::path("/work/Music"));
}

// The home folder's variable, set to `value` (unset for nullptr) while alive.
class ScopedHome {
 public:
  explicit ScopedHome(const char8_t* value) {
#ifdef _WIN32
    std::wstring old(32768, L'\0');
    const DWORD length = GetEnvironmentVariableW(kName, old.data(), static_cast<DWORD>(old.size()));
    if (length > 0 && length < old.size()) old_ = old.substr(0, length);
    SetEnvironmentVariableW(kName, value ? fs::path(value).c_str() : nullptr);
#else
    if (const char* old = std::getenv(kName)) old_ = old;
    if (value) {
      ::setenv(kName, reinterpret_cast<const char*>(value), 1);
    } else {
      ::unsetenv(kName);
    }
#endif
  }
  ~ScopedHome() {
#ifdef _WIN32
    SetEnvironmentVariableW(kName, old_ ? old_->c_str() : nullptr);
#else
    if (old_) {
      ::setenv(kName, old_->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
#endif
  }
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;

 private:
#ifdef _WIN32
  static constexpr const wchar_t* kName = L"USERPROFILE";
  std::optional<std::wstring> old_;
#else
  static constexpr const char* kName = "HOME";
  std::optional<std::string> old_;
#endif
};

TEST(DownloadFolder, HomeComesFromTheEnvironment) {
  {
    const ScopedHome home(u8"/srv/\u7528\u6237 \u4e00");  // a profile folder in another script, with a blank
    EXPECT_EQ(user_home_folder(), fs::path(u8"/srv/\u7528\u6237 \u4e00"));
  }
  {
    const ScopedHome home(nullptr);
    EXPECT_EQ(user_home_folder(), fs::path());
    EXPECT_THROW(download_folder_from_text("~", "/work", user_home_folder()), std::runtime_error);
  }
}

}  // namespace
}  // namespace quorvane
