/*
 * Builds the same catalogue on every call: nine special albums, each with a size, a fault or odd
 * titles to show, then 69 plain ones made from 23 themes. The special ids are constants because
 * the hints link to the same albums that the builders set up. The hints build a catalogue of their
 * own to count search matches, so they describe this one and not another that a platform may have
 * been given.
 */
#include <array>
#include <string>

#include "sim/catalogue.h"

namespace quorvane::sim {
namespace {

constexpr std::int64_t kOnePageAlbum = 20250001;
constexpr std::int64_t kThreePageAlbum = 20250002;
constexpr std::int64_t kHugeAlbum = 20250003;
constexpr std::int64_t kBrokenWalkAlbum = 20250004;
constexpr std::int64_t kMissingAudioAlbum = 20250005;
constexpr std::int64_t kOddTitlesAlbum = 20250006;
constexpr std::int64_t kFlakyAudioAlbum = 20250007;
constexpr std::int64_t kBrokenTransferAlbum = 20250008;
constexpr std::int64_t kSlowLineAlbum = 20250009;
constexpr std::size_t kMegabyte = 1024 * 1024;
// The 69 plain albums count up from here to 20251069, clear of the special ids.
constexpr std::int64_t kFirstPlainAlbum = 20251001;

// "第N集 <album>", so every track of every album has a title of its own.
std::vector<Track> numbered_tracks(const std::string& album_title, int count) {
  std::vector<Track> tracks;
  tracks.reserve(static_cast<std::size_t>(count));
  for (int n = 1; n <= count; ++n) {
    tracks.push_back({"第" + std::to_string(n) + "集 " + album_title});
  }
  return tracks;
}

Album numbered_album(std::int64_t id, std::string title, int track_count) {
  Album album{id, std::move(title), {}};
  // Reads album.title because `title` has been moved from by now.
  album.tracks = numbered_tracks(album.title, track_count);
  return album;
}

void add_special_albums(std::vector<Album>& albums) {
  albums.push_back(numbered_album(kOnePageAlbum, "小王子 有声故事（短篇）", 12));
  albums.push_back(numbered_album(kThreePageAlbum, "西游记 有声故事", 45));
  albums.push_back(numbered_album(kHugeAlbum, "三国演义 评书全集", 1200));

  Album broken = numbered_album(kBrokenWalkAlbum, "水浒传 有声书", 100);
  // An album of 45 tracks already has three pages, so 100 tracks are enough for the walk to get
  // through pages 1 and 2 and then meet the failure.
  broken.fail_from_page = 3;
  albums.push_back(std::move(broken));

  Album missing = numbered_album(kMissingAudioAlbum, "聊斋志异 有声故事", 25);
  // Index 6 is track 7, since titles count from 1; the hint names it by that number.
  missing.tracks[6].audio_status = 404;
  albums.push_back(std::move(missing));

  // Titles a file name cannot hold as they are.
  albums.push_back({kOddTitlesAlbum,
                    "悬疑剧场: 午夜电台",
                    {{"第1集/上: 开始"}, {"第1集/下: 转折"}, {"第2集: 真相?"}, {"番外 A/B"}}});

  // A busy server: retried after a wait, the run still completes.
  Album flaky = numbered_album(kFlakyAudioAlbum, "红楼梦 有声书（服务器繁忙）", 6);
  // Indexes 1 and 4 are tracks 2 and 5. With two failures each, the third attempt is the first to
  // succeed.
  flaky.tracks[1].flaky_failures = 2;
  flaky.tracks[4].flaky_failures = 2;
  albums.push_back(std::move(flaky));

  // A connection that breaks in the middle of a large track: the rest is
  // asked for, not the whole track again.
  Album broken_transfer = numbered_album(kBrokenTransferAlbum, "大型音频 断点续传", 3);
  // Track 2 breaks with 28 of its 48 MB still to come, which is what a resumed request has to
  // fetch.
  broken_transfer.tracks[1].audio_size = 48 * kMegabyte;
  broken_transfer.tracks[1].drop_after = 20 * kMegabyte;
  albums.push_back(std::move(broken_transfer));

  // Audio over a slow line: the bar's speed and time left have time to show.
  Album slow_line = numbered_album(kSlowLineAlbum, "广播剧 慢速线路", 8);
  for (Track& track : slow_line.tracks) {
    // 6 MB at 1.5 MB/s takes four seconds a track. The rate multiplies before it divides: 3 / 2 in
    // integers would be 1 and lose the half.
    track.audio_size = 6 * kMegabyte;
    track.audio_bytes_per_second = 3 * kMegabyte / 2;
  }
  albums.push_back(std::move(slow_line));
}

// Enough ordinary albums that the broad keywords span three result pages.
void add_plain_albums(std::vector<Album>& albums) {
  constexpr std::array kThemes = {
      "森林", "海洋", "星空", "古城", "山村", "草原", "沙漠", "雪山", "江南", "长安", "丝路", "竹林",
      "小镇", "灯塔", "花园", "河畔", "云端", "月光", "晨曦", "秋叶", "冬夜", "春风", "夏雨",
  };
  std::int64_t id = kFirstPlainAlbum;
  int variety = 0;
  for (const char* theme : kThemes) {
    // `%` and `*` bind alike from the left, so this is 3 + (variety % 5) * 7. The three cycles of
    // 5, 4 and 3 lengths keep the track counts mixed: variety 6 gives albums of 10, 23 and 8
    // tracks.
    albums.push_back(numbered_album(id++, std::string(theme) + "的睡前故事", 3 + variety % 5 * 7));
    albums.push_back(numbered_album(id++, std::string(theme) + "有声故事", 5 + variety % 4 * 9));
    albums.push_back(numbered_album(id++, std::string(theme) + "有声小说", 8 + variety % 3 * 6));
    ++variety;
  }
}

}  // namespace

Catalogue demo_catalogue() {
  Catalogue catalogue;
  add_special_albums(catalogue.albums);
  add_plain_albums(catalogue.albums);
  return catalogue;
}

std::vector<std::string> demo_hints() {
  const Catalogue catalogue = demo_catalogue();
  std::vector<std::string> hints;
  // These counts are computed, so they stay right when albums are added or renamed.
  for (const char* keyword : {"故事", "有声", "三国"}) {
    const std::size_t matches = catalogue.matching(keyword).size();
    hints.push_back("搜索 “" + std::string(keyword) + "”: " + std::to_string(matches) + " 张专辑 / search \"" +
                    keyword + "\": " + std::to_string(matches) + " albums");
  }
  const auto link = [](std::int64_t id) { return "https://www.quorvane.com/album/" + std::to_string(id); };
  // From here on the wording is fixed text that repeats the settings in add_special_albums, such
  // as track numbers, 48 MB or 1.5 MB/s. A change there needs the same change here.
  hints.push_back("单页专辑 / one track page: " + link(kOnePageAlbum));
  hints.push_back("三页专辑 / three track pages: " + link(kThreePageAlbum));
  hints.push_back("1200 集 / 1,200 tracks: " + link(kHugeAlbum));
  hints.push_back("第 3 页起出错 / fails from page 3: " + link(kBrokenWalkAlbum));
  hints.push_back("第 7 集音频 404 / track 7 audio is 404: " + link(kMissingAudioAlbum));
  hints.push_back("标题含 / 和 : / titles with / and : : " + link(kOddTitlesAlbum));
  hints.push_back("第 2、5 集先失败两次再成功 / tracks 2 and 5 fail twice, then succeed: " + link(kFlakyAudioAlbum));
  hints.push_back("第 2 集 (48 MB) 在 20 MB 处断开并续传 / track 2 breaks at 20 MB and resumes: " +
                  link(kBrokenTransferAlbum));
  hints.push_back("8 集 6 MB，1.5 MB/s 的慢速线路 / 8 tracks of 6 MB at 1.5 MB/s: " + link(kSlowLineAlbum));
  return hints;
}

}  // namespace quorvane::sim
