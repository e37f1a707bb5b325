#include "app/qt_chinese_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>

namespace quorvane {

QtChineseTexts::QtChineseTexts() {
  // Qt's own folder (Debian: qt6-translations-l10n), then translations/ beside
  // the program, where windeployqt puts them when no qt.conf points elsewhere.
  const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
  // qt_zh_CN is the catalog of every Qt module (windeployqt merges them into
  // it); qtbase_zh_CN alone holds the widgets' texts.
  const QStringList names = {QStringLiteral("qt_zh_CN"), QStringLiteral("qtbase_zh_CN")};
  for (const QString& folder : folders) {
    for (const QString& name : names) {
      if (translator_.load(name, folder)) {
        loaded_ = QCoreApplication::installTranslator(&translator_);
        return;
      }
    }
  }
}

QtChineseTexts::~QtChineseTexts() {
  if (loaded_) QCoreApplication::removeTranslator(&translator_);
}

}  // namespace quorvane
