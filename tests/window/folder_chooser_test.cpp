// "选择目录": the dialog starts at Entry3's folder and writes the choice into
// it, and a run that uses it leaves nothing behind outside the download folder.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

#include "tests/support/app_fixture.h"
#include "tests/support/folder_chooser_driver.h"

namespace quorvane::test {
namespace {

// Drives the folder dialog through the real window, then runs a separate program and compares the
// whole file tree it leaves with a fixed list. A dialog test queues its handler before clicking
// Button4, since that click blocks until the dialog closes. The handler works in the dialog, and
// the checks on Entry3 follow the click. The run test needs no window here: it builds its own
// folder tree and points the child process's environment into it.
class FolderChooserTest : public AppFixture {
 protected:
  QTemporaryDir temp_;
  // Creates the folder on disk as well, because the file system model has no valid index for a
  // path that doesn't exist.
  QString folder(const char* name) {
    const QString path = temp_.filePath(QString::fromUtf8(name));
    QDir().mkpath(path);
    return path;
  }
};

TEST_F(FolderChooserTest, StartsAtEntry3AndWritesThePickedFolder) {
  const QString start = folder("开始");
  const QString chosen = folder("选中");
  type_into("Entry3", QDir::toNativeSeparators(start).toStdString());
  // Filled inside the handler and checked after the click, so they must outlive the dialog.
  QString started_in_tree;
  QString started_in_field;
  when_folder_chooser_opens([&](FolderChooser* chooser) {
    // A failed ASSERT here leaves only the lambda; the test body still runs on after the click.
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->windowTitle().toStdString(), "选择目录");
    // Read both before picking, which moves the tree's current entry.
    started_in_tree = current_folder(*chooser);
    started_in_field = folder_field(*chooser)->text();
    pick_folder(*chooser, chosen, QDialogButtonBox::Ok);
  });
  click("Button4");
  // The model gives paths with '/', while the field and Entry3 use native separators.
  EXPECT_EQ(started_in_tree.toStdString(), start.toStdString());
  EXPECT_EQ(started_in_field.toStdString(), QDir::toNativeSeparators(start).toStdString());
  EXPECT_EQ(widget<QLineEdit>("Entry3")->text().toStdString(), QDir::toNativeSeparators(chosen).toStdString());
}

TEST_F(FolderChooserTest, CancelKeepsEntry3AndATypedFolderIsTakenAsTyped) {
  type_into("Entry3", "before");
  when_folder_chooser_opens([&](FolderChooser* chooser) {
    ASSERT_NE(chooser, nullptr);
    // Moves to a folder other than Entry3's first, so an unchanged "before" shows that Cancel
    // dropped the choice.
    pick_folder(*chooser, folder("elsewhere"), QDialogButtonBox::Cancel);
  });
  click("Button4");
  EXPECT_EQ(widget<QLineEdit>("Entry3")->text().toStdString(), "before");

  when_folder_chooser_opens([&](FolderChooser* chooser) {
    ASSERT_NE(chooser, nullptr);
    QLineEdit* field = folder_field(*chooser);
    // Typed keys are inserted into the existing text, so the starting path has to go first.
    field->clear();
    QTest::keyClicks(field, "music/new");
    QTest::keyClick(field, Qt::Key_Return);
  });
  click("Button4");
  EXPECT_EQ(widget<QLineEdit>("Entry3")->text().toStdString(),
            QDir::toNativeSeparators(QStringLiteral("music/new")).toStdString());
}

// Every path under `root` (relative, '/'-separated), folders included,
// leaving out what lies under `skipped`.
std::vector<std::string> tree_of(const QString& root, const QString& skipped) {
  std::vector<std::string> paths;
  // Hidden is needed to see entries such as home/.config.
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  const QDir base(root);
  while (it.hasNext()) {
    const QString relative = base.relativeFilePath(it.next());
    // With "sim" skipped, "sim/x" is dropped but "sim" itself stays, as would "simple".
    if (!relative.startsWith(skipped + QLatin1Char('/'))) paths.push_back(relative.toStdString());
  }
  // QDirIterator promises no order, and the result is compared as a list.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The run is a process of its own with a temporary HOME, so whatever it or
// Qt writes there, also at exit, shows in that HOME afterwards: once with no
// Qt settings, once with another program's, which must stay as they were.
TEST(RunState, ARunLeavesNothingOutsideTheDownloadFolder) {
  for (const bool others_settings : {false, true}) {
    SCOPED_TRACE(others_settings ? "another program's Qt settings" : "no Qt settings");
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const char* sub : {"home/.config", "runtime", "downloads", "work", "sim"}) {
      ASSERT_TRUE(QDir().mkpath(root.filePath(QString::fromLatin1(sub))));
    }
    // Qt expects the runtime folder to be accessible to its owner only.
    QFile::setPermissions(root.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString settings_path = root.filePath("home/.config/QtProject.conf");
    const QByteArray others = "[FileDialog]\nhistory=file:///elsewhere\nlastVisited=file:///elsewhere\n";
    if (others_settings) {
      // The inner scope closes the file, flushing it before the child starts.
      QFile settings(settings_path);
      ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
      settings.write(others);
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", root.filePath("home"));
    // Set besides HOME because an inherited value would take precedence and send settings outside
    // the checked tree.
    environment.insert("XDG_CONFIG_HOME", root.filePath("home/.config"));
    environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    environment.insert("TMPDIR", root.filePath("sim"));  // the fake platform's certificate files
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(root.filePath("work"));
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(QStringLiteral(QUORVANE_NO_STATE_RUN), {root.filePath("downloads")});
    // Also false if the program couldn't be started.
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);

    std::vector<std::string> expected = {"downloads", "downloads/曲一.mp3", "home", "home/.config",
                                         "runtime",   "sim",                "work"};
    // Index 4 falls between "home/.config" and "runtime", which keeps the list sorted as tree_of
    // returns it.
    if (others_settings) expected.insert(expected.begin() + 4, "home/.config/QtProject.conf");
    EXPECT_EQ(tree_of(root.path(), "sim"), expected);
    if (others_settings) {
      // The tree comparison covers names only, so the contents are compared separately.
      QFile settings(settings_path);
      ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
      EXPECT_EQ(settings.readAll().toStdString(), others.toStdString());
    }
  }
}

}  // namespace
}  // namespace quorvane::test
