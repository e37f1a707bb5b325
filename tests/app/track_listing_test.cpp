// Listing an album's tracks, from the results table and from a pasted link,
// through the real window against the fake platform.
#include <QHeaderView>

#include <nlohmann/json.hpp>

#include <mutex>
#include <random>
#include <thread>

#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

// Lists an album's tracks from a double-clicked result row or a pasted link, then compares the
// requests, the log and the two lists, Listbox1 for titles and Listbox2 for URLs. A listing first
// requests page 1 for the page count and then walks the pages from 1, so page 1 is fetched twice.
// double_click_row and open_link wait for the workers, so their callers can read the lists at
// once; the test of two simultaneous listings clicks directly to avoid that wait. A log that stays
// at kSolveStart marks a listing that broke off.
const std::string kSolveStart = "> 启动成功！\n> 解析线程开始\n";
const std::string kSolveDone = kSolveStart + "> 解析线程结束\n";
const std::string kLinkDone = "> 启动成功！\n> 解析专辑成功\n";

// The album goes in unchanged, so a test with special characters must pass the percent-encoded
// form.
std::string track_page(const std::string& album, const std::string& page) {
  return "/mobile/v1/album/track/ts-1534855383505?albumId=" + album +
         "&device=android&isAsc=true&isQueryInvitationBrand=true&pageId=" + page + "&pageSize=20&pre_page=0";
}

// Takes the page count as JSON text, so tests can also send it as a float or a quoted string.
std::string tracks_answer(const std::string& max_page, const nlohmann::json& list) {
  return R"({"data":{"maxPageId":)" + max_page + R"(,"list":)" + list.dump() + "}}";
}

class TrackListingTest : public AppFixture {
 protected:
  QTreeWidget* tree() { return widget<QTreeWidget>("treeview1"); }
  // The rectangle is in viewport coordinates, so clicks at this point must be sent to the tree's
  // viewport and not to the tree.
  QPoint row_centre(int row) { return tree()->visualItemRect(tree()->topLevelItem(row)).center(); }

  void add_albums(const std::vector<std::string>& ids) {
    for (const std::string& id : ids) window().append_row({"album " + id, id});
  }

  void double_click_row(int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, modifiers, row_centre(row));
    ASSERT_TRUE(wait_for_workers());
  }

  void open_link(const std::string& link) {
    type_into("Entry2", link);
    click("Button3");
    ASSERT_TRUE(wait_for_workers());
  }

  // Gives the same body whatever page is asked for, so a one-track list adds one entry per page
  // walked.
  void answer_tracks(const std::string& body) {
    platform().set_handler([body](const sim::Request&) { return json_reply(body); });
  }

  // Leaves an entry that a new listing has to clear; if it stayed, the counts and empty checks
  // would be off by one.
  void fill_lists_with_old_entries() { window().append_track({"old", "http://old"}); }
};

TEST_F(TrackListingTest, DoubleClickListsTheAlbumPageByPage) {
  add_albums({"20250001", "20250002"});
  fill_lists_with_old_entries();
  double_click_row(1);
  EXPECT_EQ(targets("mobile"), (std::vector<std::string>{track_page("20250002", "1"), track_page("20250002", "1"),
                                                         track_page("20250002", "2"), track_page("20250002", "3")}));
  // 45 tracks at 20 a page make pages of 20, 20 and 5, and the old entry is gone.
  EXPECT_EQ(entries("Listbox1").size(), 45u);
  EXPECT_EQ(entries("Listbox2").size(), 45u);
  EXPECT_EQ(log(), kSolveDone);
  for (const sim::Request& request : platform().requests()) {
    // Unlike the album search, these requests must carry no User-Agent header at all.
    EXPECT_EQ(request.headers.count("user-agent"), 0u) << request.target;
  }
  // Entry i of both lists is the same track, in page and list order.
  const auto& album = *platform().catalogue().find("20250002");
  ASSERT_EQ(album.tracks.size(), 45u);
  for (size_t i = 0; i < album.tracks.size(); ++i) {
    EXPECT_EQ(entries("Listbox1")[i], album.tracks[i].title);
    EXPECT_EQ(entries("Listbox2")[i],
              platform().mobile_api_base() + "/audio/20250002/" + std::to_string(i + 1) + ".mp3");
  }
}

TEST_F(TrackListingTest, OpenLinkTakesTheFifthPieceOfTheLink) {
  struct Case {
    std::string link;
    std::string album;  // empty: nothing may be requested
  };
  // Splitting at "/" gives "https:", an empty piece, the host, "album" and then the ID as the
  // fifth. Without the scheme there are just three pieces, so nothing is sent. The piece is
  // encoded whole, which keeps "&pageId=9" inside the album ID instead of adding a parameter.
  const std::vector<Case> cases = {
      {"https://www.quorvane.com/album/20250002", "20250002"},
      {"https://www.quorvane.com/album/20250002/", "20250002"},
      {"https://www.quorvane.com/album/20250002/extra/pieces", "20250002"},
      {"https://h/album/1 2&pageId=9", "1%202%26pageId%3D9"},
      {"www.quorvane.com/album/20250002", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    platform().clear_requests();
    widget<QPlainTextEdit>("Text1")->setPlainText("> 启动成功！\n");
    fill_lists_with_old_entries();
    open_link(c.link);
    if (c.album.empty()) {
      EXPECT_TRUE(platform().requests().empty());
      EXPECT_EQ(log(), "> 启动成功！\n");
      // A link without an ID still empties the lists, although no request follows.
      EXPECT_TRUE(entries("Listbox1").empty());
    } else {
      ASSERT_FALSE(targets("mobile").empty());
      EXPECT_EQ(targets("mobile")[0], track_page(c.album, "1"));
    }
  }
  // The catalogue's album 20250002 has three pages; the injected ID is unknown.
  open_link("https://www.quorvane.com/album/20250002");
  EXPECT_EQ(entries("Listbox1").size(), 45u);
  // Compares just the tail, as the log still holds what the last case of the loop left there.
  EXPECT_EQ(log().substr(log().size() - std::string("> 解析专辑成功\n").size()), "> 解析专辑成功\n");
}

TEST_F(TrackListingTest, TheBottomMostSelectedRowNamesTheAlbum) {
  add_albums({"101", "102", "103", "104"});
  // A page count of 0 ends each listing after one request, so the targets name the chosen album
  // and nothing else.
  answer_tracks(tracks_answer("0", nlohmann::json::array()));
  QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, row_centre(2));
  // Control adds row 0 to the selected row 2. Album 103 is listed because its row is lower,
  // although 101 was clicked last.
  double_click_row(0, Qt::ControlModifier);
  EXPECT_EQ(targets("mobile"), std::vector<std::string>{track_page("103", "1")});

  platform().clear_requests();
  QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, row_centre(1));
  // Shift extends the selection from row 1 to row 3, that is 102 to 104, and the lowest is 104.
  double_click_row(3, Qt::ShiftModifier);
  EXPECT_EQ(targets("mobile"), std::vector<std::string>{track_page("104", "1")});
}

TEST_F(TrackListingTest, DoubleClickOnHeadingUsesTheEarlierSelection) {
  add_albums({"101", "102"});
  answer_tracks(tracks_answer("0", nlohmann::json::array()));
  // With nothing selected the worker starts but has no album to request, so the log stays at its
  // start line.
  QTest::mouseDClick(tree()->header()->viewport(), Qt::LeftButton, {}, QPoint(50, 5));
  ASSERT_TRUE(wait_for_workers());
  EXPECT_TRUE(platform().requests().empty());
  EXPECT_EQ(log(), kSolveStart);

  QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, row_centre(1));
  QTest::mouseDClick(tree()->header()->viewport(), Qt::LeftButton, {}, QPoint(50, 5));
  ASSERT_TRUE(wait_for_workers());
  EXPECT_EQ(targets("mobile"), std::vector<std::string>{track_page("102", "1")});
}

TEST_F(TrackListingTest, PageCountRules) {
  add_albums({"7"});
  const nlohmann::json one = nlohmann::json::parse(R"([{"title":"t","playUrl64":"http://u"}])");
  struct Case {
    std::string max_page;
    size_t requests;
    bool finishes;
  };
  // Counts below 1 finish with no page fetched, while a float or a string breaks the listing off.
  // A count of 2 costs three requests, the first one and two pages.
  for (const Case& c :
       std::vector<Case>{{"0", 1, true}, {"-1", 1, true}, {"1.0", 1, false}, {"\"2\"", 1, false}, {"2", 3, true}}) {
    SCOPED_TRACE(c.max_page);
    platform().clear_requests();
    widget<QPlainTextEdit>("Text1")->setPlainText("> 启动成功！\n");
    answer_tracks(tracks_answer(c.max_page, one));
    double_click_row(0);
    EXPECT_EQ(platform().requests().size(), c.requests);
    EXPECT_EQ(log(), c.finishes ? kSolveDone : kSolveStart);
    // The first request adds no entries and each page after it adds one track, hence one less than
    // the requests.
    EXPECT_EQ(entries("Listbox1").size(), c.requests - 1);
    EXPECT_EQ(entries("Listbox2").size(), c.requests - 1);
  }
}

TEST_F(TrackListingTest, ElementsOfOtherKindsAndMissingKeys) {
  add_albums({"7"});
  answer_tracks(tracks_answer("1", nlohmann::json::parse(R"([
      {"title":"a","playUrl64":"http://a"},
      {"title":12,"playUrl64":"http://b"},
      {"title":null,"playUrl64":"http://c"},
      {"title":"d","playUrl64":null},
      {"title":"e","playUrl64":7},
      {"playUrl64":"http://f"},
      {"title":"g","playUrl64":"http://g"}])")));
  double_click_row(0);
  // A number becomes its text and a null title an empty one, while a URL that is not a string
  // becomes empty. The element without a title ends the listing, so "g" after it never arrives.
  EXPECT_EQ(entries("Listbox1"), (std::vector<std::string>{"a", "12", "", "d", "e"}));
  EXPECT_EQ(entries("Listbox2"), (std::vector<std::string>{"http://a", "http://b", "http://c", "", ""}));
  EXPECT_EQ(log(), kSolveStart);

  // Here the URL is missing: "b" must not reach the title list either, or the two lists would
  // drift apart.
  answer_tracks(tracks_answer("1", nlohmann::json::parse(R"([{"title":"a","playUrl64":"http://a"},{"title":"b"}])")));
  double_click_row(0);
  EXPECT_EQ(entries("Listbox1"), std::vector<std::string>{"a"});
  EXPECT_EQ(entries("Listbox2"), std::vector<std::string>{"http://a"});
}

TEST_F(TrackListingTest, TwoListingsAtOnceKeepTheListsAligned) {
  add_albums({"A", "B"});
  // Each answer waits a little at random, so the two walks interleave.
  auto seed = std::make_shared<std::mutex>();
  auto random = std::make_shared<std::minstd_rand>(7);
  // Answers may be prepared on several threads at once, so the mutex guards the shared generator.
  // The lock ends before the sleep, which lets pauses of 0 to 9 ms overlap.
  platform().set_handler([seed, random](const sim::Request& request) -> std::optional<sim::Reply> {
    int pause = 0;
    {
      const std::lock_guard lock(*seed);
      pause = static_cast<int>((*random)() % 10);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    const std::string album = request.params.find("albumId")->second;
    const std::string page = request.params.find("pageId")->second;
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < 20; ++i) {
      const std::string track = album + "-" + page + "-" + std::to_string(i);
      list.push_back({{"title", track}, {"playUrl64", "http://audio/" + track}});
    }
    return json_reply(tracks_answer("8", list));
  });
  QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, row_centre(0));
  // The second double click must not change the first one's selection early.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !platform().requests().empty(); }, 20000));
  QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, row_centre(1));
  ASSERT_TRUE(wait_for_workers());
  const auto titles = entries("Listbox1");
  const auto urls = entries("Listbox2");
  ASSERT_EQ(titles.size(), urls.size());
  // One album has 8 * 20 = 160 tracks. The listing that clears last keeps all of its own, and
  // entries the other adds afterwards come on top.
  EXPECT_GE(titles.size(), 160u);
  for (size_t i = 0; i < titles.size(); ++i) {
    EXPECT_EQ(urls[i], "http://audio/" + titles[i]) << i;
  }
}

}  // namespace
}  // namespace quorvane::test
