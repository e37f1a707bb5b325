#pragma once

#include <QTranslator>

namespace quorvane {

// Qt's own texts (the folder chooser's labels, buttons and menus) in
// Simplified Chinese, like the rest of the window, for as long as this lives.
// Needs a QCoreApplication. Without Qt's translations installed the texts
// stay English.
class QtChineseTexts {
 public:
  QtChineseTexts();
  QtChineseTexts(const QtChineseTexts&) = delete;
  QtChineseTexts& operator=(const QtChineseTexts&) = delete;
  ~QtChineseTexts();

  bool loaded() const { return loaded_; }

 private:
  QTranslator translator_;
  bool loaded_ = false;
};

}  // namespace quorvane
