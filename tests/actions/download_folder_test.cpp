#include "actions/download_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
      {"~/\xE9\x9F\xB3\xE4\xB9\x90/\xE4\xB8\x89\xE5\x9B\xBD", home / fs::path(u8"\u97f3\u4e50") / fs::path(u8"\u4e09\u56fd")},
      {"~user/Music", working / "~user" / "Music"},  // another user's home is not looked up
      {"~Music", working / "~Music"},
      {"Music/~/a", working / "Music" / "~" / "a"},
      // Blanks typed or pasted around the path are no part of it; inside, they are.
      {" ~/Music", home / "Music"},
      {" /srv/music ", "/srv/music"},
      {"Music \t", working / "Music"},
      {"\xE3\x80\x80~/\xE9\x9F\xB3\xE4\xB9\x90\xE3\x80\x80", home / fs::path(u8"\u97f3\u4e50")},  // U+3000
      {"\xC2\xA0Music\xC2\xA0", working / "Music"},                                          // U+00A0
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

TEST(DownloadFolder, HomeComesFromTheEnvironment) {
#ifdef _WIN32
  const char* home = std::getenv("USERPROFILE");
#else
  const char* home = std::getenv("HOME");
#endif
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(user_home_folder(), fs::path(home));
}

}  // namespace
}  // namespace quorvane
