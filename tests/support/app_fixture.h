#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/downloader_app.h"
#include "sim/fake_platform.h"

namespace quorvane::test {

// The real window wired to a fake platform on loopback, with short time-outs.
class AppFixture : public ::testing::Test {
 protected:
  // `checkpoints`: where the test holds the workers.
  explicit AppFixture(sim::FakePlatform::Options options = {}, Checkpoints checkpoints = {})
      : platform_(std::make_unique<sim::FakePlatform>(std::move(options))) {
    AppConfig config;
    config.endpoints = {platform_->web_base(), platform_->mobile_api_base()};
    config.http.ca_bundle = platform_->ca_file();
    config.http.connect_timeout = std::chrono::seconds(5);
    config.http.low_speed_time = std::chrono::seconds(5);
    // Retries as in the product, but without its seconds of waiting.
    config.retry.waits = {std::chrono::milliseconds(1), std::chrono::milliseconds(2), std::chrono::milliseconds(4),
                          std::chrono::milliseconds(8)};
    config.checkpoints = std::move(checkpoints);
    app_ = std::make_unique<DownloaderApp>(config);
    app_->window().show();
  }

  ~AppFixture() override {
    app_.reset();
    platform_.reset();
  }

  sim::FakePlatform& platform() { return *platform_; }
  DownloaderApp& app() { return *app_; }
  MainWindow& window() { return app_->window(); }

  template <class Widget>
  Widget* widget(const char* name) {
    auto* found = window().findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  void type_into(const char* entry, const std::string& text) {
    widget<QLineEdit>(entry)->setText(QString::fromUtf8(text.c_str()));
  }

  void click(const char* button) { QTest::mouseClick(widget<QPushButton>(button), Qt::LeftButton); }

  std::string log() { return widget<QPlainTextEdit>("Text1")->toPlainText().toStdString(); }

  // Pumps the event loop until every worker has ended.
  bool wait_for_workers(int timeout_ms = 20000) {
    return QTest::qWaitFor([this] { return app_->workers().running() == 0; }, timeout_ms);
  }

  std::vector<std::pair<std::string, std::string>> rows() {
    std::vector<std::pair<std::string, std::string>> out;
    auto* tree = widget<QTreeWidget>("treeview1");
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      out.emplace_back(tree->topLevelItem(i)->text(0).toStdString(), tree->topLevelItem(i)->text(1).toStdString());
    }
    return out;
  }

  std::vector<std::string> entries(const char* list_name) {
    std::vector<std::string> out;
    auto* list = widget<QListWidget>(list_name);
    for (int i = 0; i < list->count(); ++i) {
      out.push_back(list->item(i)->text().toStdString());
    }
    return out;
  }

  // The targets of the requests that reached one server, in arrival order.
  std::vector<std::string> targets(const char* server) {
    std::vector<std::string> out;
    for (const sim::Request& request : platform_->requests()) {
      if (request.server == server) {
        out.push_back(request.target);
      }
    }
    return out;
  }

 private:
  std::unique_ptr<sim::FakePlatform> platform_;
  std::unique_ptr<DownloaderApp> app_;
};

// A JSON reply the fake platform sends instead of its catalogue's answer.
inline sim::Reply json_reply(std::string body) {
  sim::Reply reply;
  reply.body = std::move(body);
  return reply;
}

}  // namespace quorvane::test
