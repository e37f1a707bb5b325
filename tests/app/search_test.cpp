// The album search through the real window against the fake platform.
#include <nlohmann/json.hpp>

#include <QScrollBar>

#include <algorithm>

#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

// Runs album searches through the real window and compares the requests sent, the table rows and
// the log text. paged_search builds the fake server's answers, and run_search types a keyword,
// clicks and waits for the workers, so the assertions after it see a finished search. A log equal
// to kStart means that the worker stopped before its end, kDone that it ran through. Those
// comparisons take in the whole log, so tests that search repeatedly put Text1 back to its first
// line before each run.
const std::string kStart = "> 启动成功！\n> 搜索线程开始\n";
const std::string kDone = kStart + "> 搜索线程结束\n";
const std::string kQueryTail = "&spellchecker=true&rows=20&condition=relation&device=iPhone";

std::string search_answer(const std::string& total_page, const nlohmann::json& docs) {
  return R"({"data":{"result":{"response":{"totalPage":)" + total_page + R"(,"docs":)" + docs.dump() + "}}}}";
}

// Pages of the form page -> docs, the probe answering with `probe_docs`.
sim::Handler paged_search(const std::string& total_page, std::vector<nlohmann::json> pages,
                          nlohmann::json probe_docs = nlohmann::json::array()) {
  // Captures by copy, because the handler runs long after this function and its parameters are
  // gone.
  return [=](const sim::Request& request) -> std::optional<sim::Reply> {
    // A target without a page parameter is the probe, which asks for the page count before any
    // page.
    const auto at = request.target.find("&page=");
    if (at == std::string::npos) {
      return json_reply(search_answer(total_page, probe_docs));
    }
    // Skips the six characters of "&page="; stoul then stops at the next "&", so
    // "&page=2&spellchecker=true" gives 2.
    const size_t page = std::stoul(request.target.substr(at + 6));
    // Pages count from 1 and the vector from 0; a page past the end gets an empty list instead of
    // an error.
    return json_reply(search_answer(total_page, page <= pages.size() ? pages[page - 1] : nlohmann::json::array()));
  };
}

class SearchTest : public AppFixture {
 protected:
  // A timeout in the wait fails the test, but the assertion returns from this helper alone, so the
  // caller's next lines still run.
  void run_search(const std::string& keyword) {
    type_into("Entry1", keyword);
    click("Button1");
    ASSERT_TRUE(wait_for_workers());
  }
};

TEST_F(SearchTest, ProbeThenEveryPageInOrderFillsTheTable) {
  // The probe brings an album of its own, ID 99. It is missing from the rows expected below, as
  // the table takes albums from the numbered pages alone.
  platform().set_handler(paged_search(
      "3",
      {nlohmann::json::parse(R"([{"title":"一","id":1},{"title":"二","id":2}])"),
       nlohmann::json::parse(R"([{"title":"三","id":"0042"}])"),
       nlohmann::json::parse(
           R"([{"title":"四","id":9007199254740993},{"title":null,"id":1.5},{"title":"六","id":{"a":[1]}}])")},
      nlohmann::json::parse(R"([{"title":"probe","id":99}])")));
  run_search("a b/c");

  const std::string base = "/revision/search?core=album&kw=a%20b/c";
  EXPECT_EQ(targets("web"), (std::vector<std::string>{base + kQueryTail, base + "&page=1" + kQueryTail,
                                                      base + "&page=2" + kQueryTail, base + "&page=3" + kQueryTail}));
  using Row = std::pair<std::string, std::string>;
  // 9007199254740993 is 2^53 + 1, which a double would round to an even neighbour, so the ID has
  // to stay an integer throughout. The string ID keeps its leading zeros, a null title shows as
  // "null" and an object ID as its JSON text.
  EXPECT_EQ(rows(), (std::vector<Row>{{"一", "1"},
                                      {"二", "2"},
                                      {"三", "0042"},
                                      {"四", "9007199254740993"},
                                      {"null", "1.5"},
                                      {"六", R"({"a":[1]})"}}));
  EXPECT_EQ(log(), kDone);
  for (const sim::Request& request : platform().requests()) {
    ASSERT_EQ(request.headers.count("user-agent"), 1u);
    EXPECT_EQ(request.headers.find("user-agent")->second, std::string(kUserAgent));
  }
}

TEST_F(SearchTest, ChineseAndEmptyKeywordsAreEncoded) {
  // With a page count of 0 each search sends just its probe, so two searches leave exactly two
  // targets to compare.
  platform().set_handler(paged_search("0", {}));
  run_search("有声");
  run_search("");
  EXPECT_EQ(targets("web"), (std::vector<std::string>{"/revision/search?core=album&kw=%E6%9C%89%E5%A3%B0" + kQueryTail,
                                                      "/revision/search?core=album&kw=" + kQueryTail}));
}

TEST_F(SearchTest, PageCountsBelowOneSendOnlyTheProbe) {
  // Both the probe and page 1 offer an album here, so an empty table shows that neither was used,
  // while the log still ends normally.
  for (const char* total : {"0", "-3"}) {
    SCOPED_TRACE(total);
    platform().clear_requests();
    widget<QPlainTextEdit>("Text1")->setPlainText("> 启动成功！\n");
    platform().set_handler(paged_search(total, {nlohmann::json::parse(R"([{"title":"x","id":1}])")},
                                        nlohmann::json::parse(R"([{"title":"x","id":1}])")));
    run_search("k");
    EXPECT_EQ(targets("web").size(), 1u);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(log(), kDone);
  }
}

TEST_F(SearchTest, BadAnswersEndTheWorkerQuietlyAndTheNextSearchWorks) {
  // In turn: a float count, a string count, no response object, null data, a body that is not
  // JSON, and an empty body.
  const std::vector<std::string> bad_probes = {
      search_answer("3.0", nlohmann::json::array()),
      search_answer("\"3\"", nlohmann::json::array()),
      R"({"data":{"result":{}}})",
      R"({"data":null})",
      "<html>busy</html>",
      "",
  };
  for (const std::string& probe : bad_probes) {
    SCOPED_TRACE(probe);
    // Puts a row in first, so that the empty table below proves the search cleared it even though
    // the answer was useless.
    window().append_row({"old", "1"});
    widget<QPlainTextEdit>("Text1")->setPlainText("> 启动成功！\n");
    platform().set_handler([probe](const sim::Request&) { return json_reply(probe); });
    run_search("k");
    EXPECT_EQ(log(), kStart);
    EXPECT_TRUE(rows().empty());
  }
  widget<QPlainTextEdit>("Text1")->setPlainText("> 启动成功！\n");
  platform().set_handler(paged_search("1", {nlohmann::json::parse(R"([{"title":"ok","id":5}])")}));
  run_search("k");
  EXPECT_EQ(log(), kDone);
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(SearchTest, FailureMidwayKeepsEarlierRows) {
  // The probe and page 1 answer normally; page 2 parses as JSON but lacks the result.
  platform().set_handler([](const sim::Request& request) -> std::optional<sim::Reply> {
    if (request.target.find("&page=2") != std::string::npos) return json_reply(R"({"data":{}})");
    return json_reply(search_answer("3", nlohmann::json::parse(R"([{"title":"p","id":1}])")));
  });
  run_search("k");
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_EQ(log(), kStart);
  // Probe, page 1 and page 2 make three: page 3 is not requested after the failure, though the
  // count promised it.
  EXPECT_EQ(targets("web").size(), 3u);
}

// Rows that arrive below the visible ones are laid out less often; once
// the last has arrived, the table paints again and scrolls to every row.
TEST_F(SearchTest, RowsBelowTheVisibleOnesAllReachTheTable) {
  std::vector<nlohmann::json> pages;
  for (int page = 0; page < 30; ++page) {
    nlohmann::json docs = nlohmann::json::array();
    // IDs run on across pages, 30 * 20 = 600 in all, so row n holds ID n and the last row must
    // read 599.
    for (int row = 0; row < 20; ++row) docs.push_back({{"title", "专辑"}, {"id", page * 20 + row}});
    pages.push_back(docs);
  }
  platform().set_handler(paged_search("30", pages));
  run_search("many");
  auto* tree = widget<QTreeWidget>("treeview1");
  ASSERT_EQ(rows().size(), 600u);
  // The workers may be done while painting is still held back, so wait for it to resume before
  // measuring the layout.
  ASSERT_TRUE(QTest::qWaitFor([tree] { return tree->updatesEnabled(); }, 2000));
  QScrollBar* scroll = tree->verticalScrollBar();
  ASSERT_GT(scroll->maximum(), 0);
  scroll->setValue(scroll->maximum());
  const QRect last = tree->visualRect(tree->model()->index(599, 0));
  EXPECT_GE(last.top(), 0);
  EXPECT_LE(last.bottom(), tree->viewport()->height());
  EXPECT_EQ(tree->topLevelItem(599)->text(1).toStdString(), "599");
}

TEST_F(SearchTest, SecondSearchClearsTheFirstAndTwoAtOnceBothRun) {
  using Row = std::pair<std::string, std::string>;
  // "kw=old" answers one page of two albums, "kw=new" three pages of two.
  const auto old_search =
      paged_search("1", {nlohmann::json::parse(R"([{"title":"旧一","id":1},{"title":"旧二","id":2}])")});
  const auto new_search =
      paged_search("3", {nlohmann::json::parse(R"([{"title":"新一","id":11},{"title":"新二","id":12}])"),
                         nlohmann::json::parse(R"([{"title":"新三","id":13},{"title":"新四","id":14}])"),
                         nlohmann::json::parse(R"([{"title":"新五","id":15},{"title":"新六","id":16}])")});
  // One handler serves both keywords, as it cannot be swapped while searches overlap.
  platform().set_handler([=](const sim::Request& request) {
    return request.target.find("kw=old") != std::string::npos ? old_search(request) : new_search(request);
  });
  const std::vector<Row> new_rows = {{"新一", "11"}, {"新二", "12"}, {"新三", "13"},
                                     {"新四", "14"}, {"新五", "15"}, {"新六", "16"}};
  run_search("old");
  ASSERT_EQ(rows().size(), 2u);
  run_search("new");
  EXPECT_EQ(rows(), new_rows);

  // Two at once over the old rows: each clears the table, then appends every
  // album. Rows the first appends after the second's clear stay, so each
  // album shows once or twice, whichever way the two interleave.
  run_search("old");
  // Forgets the earlier searches' requests, so the count below covers the two simultaneous ones.
  platform().clear_requests();
  widget<QPlainTextEdit>("Text1")->setPlainText("");
  type_into("Entry1", "new");
  click("Button1");
  // Clicks again without waiting, so the second worker can start while the first is still running.
  click("Button1");
  ASSERT_TRUE(wait_for_workers());
  EXPECT_EQ(targets("web").size(), 2u * (1 + 3));
  const std::string text = log();
  auto lines = [&text](const std::string& line) {
    size_t count = 0;
    for (size_t at = 0; (at = text.find(line, at)) != std::string::npos; at += line.size()) ++count;
    return count;
  };
  EXPECT_EQ(lines("> 搜索线程开始\n"), 2u) << text;
  EXPECT_EQ(lines("> 搜索线程结束\n"), 2u) << text;
  // Together with the two counts above, the exact length leaves no room for another line or a torn
  // one.
  EXPECT_EQ(text.size(), 2 * (std::string("> 搜索线程开始\n").size() + std::string("> 搜索线程结束\n").size()));
  const std::vector<Row> shown = rows();
  for (const Row& row : shown) {
    EXPECT_NE(std::find(new_rows.begin(), new_rows.end(), row), new_rows.end()) << row.first << " stayed";
  }
  for (const Row& row : new_rows) {
    const auto times = std::count(shown.begin(), shown.end(), row);
    EXPECT_TRUE(times == 1 || times == 2) << row.first << " shows " << times << " times";
  }
}

}  // namespace
}  // namespace quorvane::test
