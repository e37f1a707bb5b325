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
#include "tests/support/scoped_env.h"

namespace quorvane::test {
namespace {

// Opens the folder dialog from the window, works it by mouse and keyboard, and checks where it
// starts and what it writes back into Entry3; a last test runs a whole program and lists what it
// left on disk. Each dialog test hands a callback to when_folder_chooser_opens before it clicks
// Button4, because the callback acts while the dialog is open. The callback closes the dialog at
// its end, and results reach the test through variables captured by reference, read after the
// click returns. An ASSERT inside a callback leaves only the callback, not the test.
class FolderChooserTest : public AppFixture {
 protected:
  QTemporaryDir temp_;
  // Creates missing parents too, and an existing folder is no error, so one path can be asked for
  // repeatedly. Returns the full path below temp_.
  QString folder(const char* name) {
    const QString path = temp_.filePath(QString::fromUtf8(name));
    QDir().mkpath(path);
    return path;
  }
};

TEST_F(FolderChooserTest, StartsAtEntry3AndWritesThePickedFolder) {
  const QString start = folder("开始");
  const QString chosen = folder("选中");
  // Entry3 and the dialog's field show the platform's separators, while Qt's own paths use "/";
  // comparisons with either field therefore convert first.
  type_into("Entry3", QDir::toNativeSeparators(start).toStdString());
  QString started_in_tree;
  QString started_in_field;
  when_folder_chooser_opens([&](FolderChooser* chooser) {
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->windowTitle().toStdString(), "选择目录");
    started_in_tree = current_folder(*chooser);
    started_in_field = folder_field(*chooser)->text();
    pick_folder(*chooser, chosen, QDialogButtonBox::Ok);
  });
  click("Button4");
  EXPECT_EQ(started_in_tree.toStdString(), start.toStdString());
  EXPECT_EQ(started_in_field.toStdString(), QDir::toNativeSeparators(start).toStdString());
  EXPECT_EQ(widget<QLineEdit>("Entry3")->text().toStdString(), QDir::toNativeSeparators(chosen).toStdString());
}

TEST_F(FolderChooserTest, CancelKeepsEntry3AndATypedFolderIsTakenAsTyped) {
  type_into("Entry3", "before");
  when_folder_chooser_opens([&](FolderChooser* chooser) {
    ASSERT_NE(chooser, nullptr);
    // A different folder is chosen before cancelling, so a dialog that wrote its choice regardless
    // would change "before".
    pick_folder(*chooser, folder("elsewhere"), QDialogButtonBox::Cancel);
  });
  click("Button4");
  EXPECT_EQ(widget<QLineEdit>("Entry3")->text().toStdString(), "before");

  when_folder_chooser_opens([&](FolderChooser* chooser) {
    ASSERT_NE(chooser, nullptr);
    QLineEdit* field = folder_field(*chooser);
    field->clear();
    // A relative path that the test never creates: it must come back as typed, neither made
    // absolute nor refused.
    QTest::keyClicks(field, "music/new");
    QTest::keyClick(field, Qt::Key_Return);
  });
  click("Button4");
  EXPECT_EQ(widget<QLineEdit>("Entry3")->text().toStdString(),
            QDir::toNativeSeparators(QStringLiteral("music/new")).toStdString());
}

// Where the dialog opens for what Entry3 holds: the folder a download would
// go to, unfolded down to it and in view.
TEST_F(FolderChooserTest, OpensUnfoldedAtTheFolderADownloadWouldUse) {
  const QString home = folder("家");
  const QString work = folder("工作");
  // HOME and the working folder point into the temporary folder, so "~", an empty field and a
  // relative path have known targets.
  const ScopedEnv home_env("HOME", home.toStdString());
  const ScopedWorkingFolder in_work(work.toStdString());
  // A folder among hundreds, listed in parts and sorted after they arrive.
  for (int n = 0; n < 400; ++n) folder(QStringLiteral("多/f%1").arg(n, 3, 10, QLatin1Char('0')).toUtf8().constData());
  struct Case {
    std::string typed;
    QString opens_at;
  };
  // In order: blanks around a path are dropped, "~" is the home folder, nothing typed is the
  // working folder, a relative path starts there, one folder is found among 400, and a path whose
  // last parts do not exist opens at the nearest parent. Building the table also creates the
  // folders passed to folder(), but not the two missing ones.
  const std::vector<Case> cases = {
      {" " + folder("甲/乙/丙").toStdString() + " ", temp_.filePath("甲/乙/丙")},
      {"~/音乐", folder("家/音乐")},
      {"", work},
      {"子目录", folder("工作/子目录")},
      {temp_.filePath("多/f250").toStdString(), temp_.filePath("多/f250")},
      {folder("甲").toStdString() + "/还没有/新的", temp_.filePath("甲")},  // the nearest that exists
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    type_into("Entry3", c.typed);
    QString opened_at;
    bool in_view = false;
    // Starts true because the loop below can only clear it; in_view starts false, so a callback
    // that never runs still fails the test.
    bool unfolded = true;
    when_folder_chooser_opens([&](FolderChooser* chooser) {
      ASSERT_NE(chooser, nullptr);
      QTreeView* tree = folder_tree(*chooser);
      // Polled, because the tree may still be filling and scrolling when the dialog opens.
      in_view = QTest::qWaitFor(
          [&] {
            const QRect shown = tree->visualRect(tree->currentIndex());
            // The rectangle is empty while a folded parent hides the row, and the row must lie
            // wholly inside the viewport, not just touch it.
            return !shown.isEmpty() && tree->viewport()->rect().contains(shown);
          },
          5000);
      opened_at = current_folder(*chooser);
      // Climbs from the current folder's parent to the top, where parent() turns invalid. The
      // current folder itself may stay folded.
      for (QModelIndex above = tree->currentIndex().parent(); above.isValid(); above = above.parent()) {
        unfolded = unfolded && tree->isExpanded(above);
      }
      // Rejected, so the dialog's choice does not reach Entry3.
      chooser->reject();
    });
    click("Button4");
    EXPECT_EQ(opened_at.toStdString(), c.opens_at.toStdString());
    EXPECT_TRUE(in_view);
    EXPECT_TRUE(unfolded);
  }
}

TEST_F(FolderChooserTest, LeavesOutTheSystemsPseudoFilesystems) {
  std::vector<std::string> top;
  when_folder_chooser_opens([&](FolderChooser* chooser) {
    ASSERT_NE(chooser, nullptr);
    QAbstractItemModel* shown = folder_tree(*chooser)->model();
    // The root's folders arrive from a thread of the model's own.
    const auto read_top = [&] {
      // Anew each time: the model sorts the rows as they arrive.
      const QModelIndex root = tree_index(*chooser, QDir::rootPath());
      // Refilled on each poll, so after the wait it holds just the last reading and no repeats.
      top.clear();
      for (int row = 0; row < shown->rowCount(root); ++row) {
        top.push_back(folder_at(*chooser, shown->index(row, 0, root)).toStdString());
      }
      const auto has = [&](const char* path) { return std::find(top.begin(), top.end(), path) != top.end(); };
      // Waits for three ordinary folders before anything is said about missing ones: in a list not
      // yet filled, "/proc" would be absent for the wrong reason.
      return has("/tmp") && has("/usr") && has("/etc");
    };
    EXPECT_TRUE(QTest::qWaitFor(read_top, 20000));
    chooser->reject();
  });
  click("Button4");
  // Guards the checks for absence, which an empty list would pass.
  ASSERT_FALSE(top.empty());
  EXPECT_NE(std::find(top.begin(), top.end(), "/tmp"), top.end());
  for (const char* hidden : {"/proc", "/sys", "/dev"}) {
    EXPECT_EQ(std::find(top.begin(), top.end(), hidden), top.end()) << hidden;
  }
}

TEST_F(FolderChooserTest, MakesANewFolderTheUserNamesAtOnce) {
  const QString start = folder("唱片");
  type_into("Entry3", start.toStdString());
  bool made = false;
  when_folder_chooser_opens([&](FolderChooser* chooser) {
    ASSERT_NE(chooser, nullptr);
    QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("newFolder")), Qt::LeftButton);
    // Read before a name is typed: the folder is on disk under its default name as soon as the
    // button is clicked.
    made = QDir(start + QStringLiteral("/新建文件夹")).exists();
    // The name is being edited: typing replaces it, Enter keeps it.
    auto* editor = folder_tree(*chooser)->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("disc-1"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The new name must be on disk before the next Enter picks the folder.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(start + QStringLiteral("/disc-1")).exists(); }, 5000));
    QTest::keyClick(folder_tree(*chooser), Qt::Key_Return);  // picks it
  });
  click("Button4");
  EXPECT_TRUE(made);
  EXPECT_TRUE(QDir(start + QStringLiteral("/disc-1")).exists());
  // Shows that the default folder was renamed, not left beside a second one.
  EXPECT_FALSE(QDir(start + QStringLiteral("/新建文件夹")).exists());
  EXPECT_EQ(widget<QLineEdit>("Entry3")->text().toStdString(),
            QDir::toNativeSeparators(start + QStringLiteral("/disc-1")).toStdString());
}

TEST_F(FolderChooserTest, ArrowsMoveThroughTheTreeEnterPicksEscapeCancels) {
  const QString first = folder("一/a");
  const QString second = folder("一/b");
  type_into("Entry3", first.toStdString());
  when_folder_chooser_opens([&](FolderChooser* chooser) {
    ASSERT_NE(chooser, nullptr);
    // The field has the focus; the arrows still move the tree.
    QLineEdit* field = folder_field(*chooser);
    // Both siblings must be in the tree before the key is sent; with "b" not yet listed, Down from
    // "a" would have no such row to reach.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return current_folder(*chooser) == first && tree_index(*chooser, second).isValid(); }, 5000));
    // One step down from "一/a" lands on "一/b", which Enter then writes to Entry3.
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Return);
  });
  click("Button4");
  EXPECT_EQ(widget<QLineEdit>("Entry3")->text().toStdString(), QDir::toNativeSeparators(second).toStdString());

  when_folder_chooser_opens([&](FolderChooser* chooser) {
    ASSERT_NE(chooser, nullptr);
    // Up moves off "b" first, so Escape has a changed choice to discard.
    QTest::keyClick(folder_tree(*chooser), Qt::Key_Up);
    QTest::keyClick(folder_tree(*chooser), Qt::Key_Escape);
  });
  click("Button4");
  EXPECT_EQ(widget<QLineEdit>("Entry3")->text().toStdString(), QDir::toNativeSeparators(second).toStdString());
}

// Every path under `root` (relative, '/'-separated), folders included,
// leaving out what lies under `skipped`.
std::vector<std::string> tree_of(const QString& root, const QString& skipped) {
  std::vector<std::string> paths;
  // Hidden and System bring in dot folders such as ".config" and entries that are not regular
  // files, which a plain listing would miss.
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  const QDir base(root);
  while (it.hasNext()) {
    const QString relative = base.relativeFilePath(it.next());
    // The slash matters: with "sim" skipped, "sim/x" is dropped but "sim" itself stays in the
    // list.
    if (!relative.startsWith(skipped + QLatin1Char('/'))) paths.push_back(relative.toStdString());
  }
  // The iterator promises no order, and the caller compares with a sorted list.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The run is a process of its own with a temporary HOME, so whatever it or
// Qt writes there, also at exit, shows in that HOME afterwards: once with no
// Qt settings, once with another program's, which must stay as they were.
TEST(RunState, ARunLeavesNothingOutsideTheDownloadFolder) {
  for (const bool others_settings : {false, true}) {
    SCOPED_TRACE(others_settings ? "another program's Qt settings" : "no Qt settings");
    // A new root for each round, so the first run's files cannot show up in the second.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const char* sub : {"home/.config", "runtime", "downloads", "work", "sim"}) {
      ASSERT_TRUE(QDir().mkpath(root.filePath(QString::fromLatin1(sub))));
    }
    // An XDG runtime folder is meant for its owner alone, and Qt checks its permissions.
    QFile::setPermissions(root.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString settings_path = root.filePath("home/.config/QtProject.conf");
    const QByteArray others = "[FileDialog]\nhistory=file:///elsewhere\nlastVisited=file:///elsewhere\n";
    if (others_settings) {
      QFile settings(settings_path);
      ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
      settings.write(others);
    }

    // Starts from the inherited environment, so the program still finds what it needs to run; the
    // entries below replace only what decides where files go and which display is used.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", root.filePath("home"));
    // Set along with HOME because an inherited value would take precedence and lead the settings
    // out of the temporary home.
    environment.insert("XDG_CONFIG_HOME", root.filePath("home/.config"));
    environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    environment.insert("TMPDIR", root.filePath("sim"));  // the fake platform's certificate files
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(root.filePath("work"));
    // The program's error output goes straight to the test's own, so a failing run explains itself
    // there.
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(QStringLiteral(QUORVANE_NO_STATE_RUN), {root.filePath("downloads")});
    // The tree is read after the process has ended, so files written at exit count as well.
    ASSERT_TRUE(run.waitForFinished(60000));
    // Checked along with the exit code, which means something only when the process did not crash.
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);

    std::vector<std::string> expected = {"downloads", "downloads/曲一.mp3", "home", "home/.config", "runtime", "sim",
                                         "work"};
    // Index 4 comes after "downloads", its file, "home" and "home/.config" and before "runtime",
    // which keeps the expected list sorted like tree_of's result.
    if (others_settings) expected.insert(expected.begin() + 4, "home/.config/QtProject.conf");
    EXPECT_EQ(tree_of(root.path(), "sim"), expected);
    if (others_settings) {
      // The listing shows only that the file exists; reading it back shows that not a byte of the
      // other program's settings changed.
      QFile settings(settings_path);
      ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
      EXPECT_EQ(settings.readAll().toStdString(), others.toStdString());
    }
  }
}

}  // namespace
}  // namespace quorvane::test
