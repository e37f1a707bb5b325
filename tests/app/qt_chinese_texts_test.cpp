// Qt's own dialogs speak the window's language.
#include "app/qt_chinese_texts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>

namespace quorvane {
namespace {

// Looks up the same Qt string before, during and after a QtChineseTexts object's life: "Look in:"
// turns Chinese inside the inner scope and must be English again once the destructor has run.
QString folder_chooser_label() { return QCoreApplication::translate("QFileDialog", "Look in:"); }

TEST(QtChineseTexts, FolderChooserSpeaksChineseWhileInstalled) {
  ASSERT_EQ(folder_chooser_label(), QStringLiteral("Look in:"));
  {
    const QtChineseTexts texts;
    // Stops here, naming the package, since the lookups below need the loaded catalogue.
    ASSERT_TRUE(texts.loaded()) << "Qt's translations (qt6-translations-l10n) are not installed";
    EXPECT_EQ(folder_chooser_label(), QStringLiteral("查找范围："));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
  }
  EXPECT_EQ(folder_chooser_label(), QStringLiteral("Look in:"));
}

}  // namespace
}  // namespace quorvane
