// The album search through the real window against the fake platform.
#include <nlohmann/json.hpp>

#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

// Drives the album search from the keyword box to the table and the log, and checks the requests
// that reach the fake platform's web server. A search sends a probe without a page number, takes
// the page count from its answer, then asks for pages 1 to that count and adds their entries as
// rows. Scripted handlers supply the answers, so each test sets one before it searches, except the
// last, which uses the platform's own albums. The log tells how a worker ended: the closing line
// is missing when an answer could not be used.
const std::string kStart = "> 启动成功！\n> 搜索线程开始\n";
const std::string kDone = kStart + "> 搜索线程结束\n";
const std::string kQueryTail = "&spellchecker=true&rows=20&condition=relation&device=iPhone";

// The page count is pasted in as raw JSON text, so a caller can also pass a float (3.0) or a
// quoted string ("3"), not just an integer.
std::string search_answer(const std::string& total_page, const nlohmann::json& docs) {
  return R"({"data":{"result":{"response":{"totalPage":)" + total_page + R"(,"docs":)" +
         docs.dump() + "}}}}";
}

// Pages of the form page -> docs, the probe answering with `probe_docs`.
sim::Handler paged_search(const std::string& total_page, std::vector<nlohmann::json> pages,
                          nlohmann::json probe_docs = nlohmann::json::array()) {
  // Captures by value, because the handler is called long after the arguments of paged_search are
  // gone.
  return [=](const sim::Request& request) -> std::optional<sim::Reply> {
    const auto at = request.target.find("&page=");
    if (at == std::string::npos) {
      return json_reply(search_answer(total_page, probe_docs));
    }
    // Skips the six characters of "&page="; stoul stops at the next "&". Page numbers start at 1,
    // so page 1 is pages[0], and a page past the list gets an empty one.
    const size_t page = std::stoul(request.target.substr(at + 6));
    return json_reply(search_answer(total_page, page <= pages.size() ? pages[page - 1] : nlohmann::json::array()));
  };
}

class SearchTest : public AppFixture {
 protected:
  // Returns once the workers have ended, so rows, log and requests are final. A failed wait leaves
  // only this helper, not the calling test.
  void run_search(const std::string& keyword) {
    type_into("Entry1", keyword);
    click("Button1");
    ASSERT_TRUE(wait_for_workers());
  }
};

// The probe carries an entry of its own (id 99) that must not become a row. 9007199254740993 is
// 2^53 + 1, which a double cannot hold, so the id must stay an integer all the way to the table.
TEST_F(SearchTest, ProbeThenEveryPageInOrderFillsTheTable) {
  platform().set_handler(paged_search(
      "3",
      {nlohmann::json::parse(R"([{"title":"一","id":1},{"title":"二","id":2}])"),
       nlohmann::json::parse(R"([{"title":"三","id":"0042"}])"),
       nlohmann::json::parse(R"([{"title":"四","id":9007199254740993},{"title":null,"id":1.5},{"title":"六","id":{"a":[1]}}])")},
      nlohmann::json::parse(R"([{"title":"probe","id":99}])")));
  run_search("a b/c");

  const std::string base = "/revision/search?core=album&kw=a%20b/c";
  EXPECT_EQ(targets("web"), (std::vector<std::string>{base + kQueryTail, base + "&page=1" + kQueryTail,
                                                      base + "&page=2" + kQueryTail,
                                                      base + "&page=3" + kQueryTail}));
  using Row = std::pair<std::string, std::string>;
  EXPECT_EQ(rows(), (std::vector<Row>{{"一", "1"},
                                      {"二", "2"},
                                      {"三", "0042"},
                                      {"四", "9007199254740993"},
                                      {"null", "1.5"},
                                      {"六", R"({"a":[1]})"}}));
  EXPECT_EQ(log(), kDone);
  for (const sim::Request& request : platform().requests()) {
    // Must stop the test here, since the next line dereferences what find returns.
    ASSERT_EQ(request.headers.count("user-agent"), 1u);
    EXPECT_EQ(request.headers.find("user-agent")->second, std::string(kUserAgent));
  }
}

TEST_F(SearchTest, ChineseAndEmptyKeywordsAreEncoded) {
  platform().set_handler(paged_search("0", {}));
  run_search("有声");
  run_search("");
  EXPECT_EQ(targets("web"),
            (std::vector<std::string>{"/revision/search?core=album&kw=%E6%9C%89%E5%A3%B0" + kQueryTail,
                                      "/revision/search?core=album&kw=" + kQueryTail}));
}

// Probe and page 1 both hold an entry, so a row would appear if either were used.
TEST_F(SearchTest, PageCountsBelowOneSendOnlyTheProbe) {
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
    // A leftover row shows that the table is cleared even when the probe's answer is unusable.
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

// Page 1 gives one row and page 2 has no result, so page 3 is never requested: probe, page 1 and
// page 2 make three requests.
TEST_F(SearchTest, FailureMidwayKeepsEarlierRows) {
  platform().set_handler([](const sim::Request& request) -> std::optional<sim::Reply> {
    if (request.target.find("&page=2") != std::string::npos) return json_reply(R"({"data":{}})");
    return json_reply(search_answer("3", nlohmann::json::parse(R"([{"title":"p","id":1}])")));
  });
  run_search("k");
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_EQ(log(), kStart);
  EXPECT_EQ(targets("web").size(), 3u);
}

TEST_F(SearchTest, SecondSearchClearsTheFirstAndTwoAtOnceBothRun) {
  run_search("故事");
  const size_t first = rows().size();
  ASSERT_GT(first, 40u);
  EXPECT_GE(platform().connections("web"), 1u);

  platform().clear_requests();
  type_into("Entry1", "故事");
  click("Button1");
  click("Button1");
  ASSERT_TRUE(wait_for_workers());
  const std::string after = log().substr(kDone.size());
  EXPECT_EQ(log().substr(0, kDone.size()), kDone);
  EXPECT_EQ(after.size(), 2 * (std::string("> 搜索线程开始\n").size() + std::string("> 搜索线程结束\n").size()));
  // The first end line must directly follow the last start line, so the distance between the two
  // words is exactly the text in between.
  EXPECT_EQ(after.find("结束"), after.rfind("开始") + std::string("开始\n> 搜索线程").size())
      << "both starts come before both ends: " << after;
  // Both walked every page; the later clear may land between the first's rows.
  EXPECT_EQ(targets("web").size(), 2 * (1 + (first + 19) / 20));
  EXPECT_GE(rows().size(), first);
}

}  // namespace
}  // namespace quorvane::test
