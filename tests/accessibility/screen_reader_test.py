"""What a screen reader meets in the window, read over AT-SPI as one does.

Run inside in_private_desktop.sh: screen_reader_test.py PROGRAM, where
PROGRAM is screen_reader_window (the real window on a fake platform). Reads
the window's tree, listens to what the bar announces while a search waits,
fails and succeeds, and walks the folder chooser with the keyboard.
"""

import contextlib
import os
import subprocess
import sys
import tempfile
import time
import unittest
import warnings
from pathlib import Path

import pyatspi
from gi.repository import GLib

warnings.filterwarnings("ignore", category=DeprecationWarning)  # pyatspi over newer libatspi

TITLE = "Quorvane专辑下载3.0 beta  BY:Tolvek"
PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else None


def pump(until, timeout):
    """Runs the event loop, where AT-SPI events arrive, until `until()` holds."""
    context = GLib.MainContext.default()
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        if until():
            return True
        time.sleep(0.02)
    return until()


def children(accessible):
    return [child for child in accessible if child is not None]


def find(accessible, matches):
    """The first child that `matches`."""
    for child in children(accessible):
        try:
            if matches(child):
                return child
        except GLib.GError:  # gone while we looked
            continue
    return None


def named(role, name):
    return lambda a: a.getRoleName() == role and a.name == name


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


class Listener:
    """Collects the events of some types for as long as it is registered."""

    def __init__(self, keep, *types):
        self.events, self._keep, self._types = [], keep, types
        for type_ in types:
            pyatspi.Registry.registerEventListener(self._heard, type_)

    def _heard(self, event):
        kept = self._keep(event)  # read at once: the object moves on
        if kept is not None:
            self.events.append(kept)

    def close(self):
        for type_ in self._types:
            pyatspi.Registry.deregisterEventListener(self._heard, type_)


def notice_shown(event):
    if event.detail1 == 1 and event.source.getRoleName() == "notification":
        return event.source.name
    return None


def focus_gained(event):
    if event.type.startswith("focus") or event.detail1 == 1:
        return (event.source.getRoleName(), event.source.name)
    return None


class ScreenReaderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The working folder is where the folder chooser opens: two folders
        # side by side, the first of them the start.
        cls.work = tempfile.TemporaryDirectory()
        cls.start = Path(cls.work.name) / "下载" / "专辑"
        cls.start.mkdir(parents=True)
        (cls.start.parent / "专辑二").mkdir()
        cls.program = subprocess.Popen([PROGRAM], cwd=cls.start)
        cls.window = None

        def window_up():
            for app in children(pyatspi.Registry.getDesktop(0)):
                if app.get_process_id() == cls.program.pid:
                    cls.app = app
                    cls.window = find(app, lambda a: a.name == TITLE)
            return cls.window is not None

        if not pump(window_up, 30):
            cls.tearDownClass()
            raise RuntimeError("the window did not appear over AT-SPI")

    @classmethod
    def tearDownClass(cls):
        cls.program.terminate()
        cls.program.wait(10)
        cls.work.cleanup()

    def widget(self, role, name):
        found = find(self.window, named(role, name))
        self.assertIsNotNone(found, f"{role} '{name}'")
        return found

    def test_window_tree_names_every_widget_and_leaves_out_the_url_store(self):
        shown = [(child.getRoleName(), child.name) for child in children(self.window)]
        self.assertTrue(all(name for _, name in shown), shown)
        self.assertIn(("label", "这里有个进度条 待更新"), shown)
        self.assertIn(("progress bar", "进度"), shown)
        self.assertEqual([name for role, name in shown if role == "list"], ["曲目列表"])
        self.assertNotIn("曲目地址", [name for _, name in shown])
        value = self.widget("progress bar", "进度").queryValue()
        self.assertLess(value.minimumValue, value.maximumValue)
        self.assertEqual(self.window.getRoleName(), "frame")

    def search(self, keywords, ended):
        """Starts a search for each of `keywords`, one after the other, as a
        screen reader user does; returns what the bar announced until
        `ended(last announcement)`."""
        notices = Listener(notice_shown, "object:state-changed:showing")
        try:
            for keyword in keywords:
                self.widget("text", "搜索关键词").queryEditableText().setTextContents(keyword)
                self.widget("push button", "搜索").queryAction().doAction(0)
                pump(lambda: notices.events, 10)  # the first has started
            pump(lambda: notices.events and ended(notices.events[-1]), 30)
        finally:
            notices.close()
        return notices.events

    def test_bar_announces_start_wait_and_failure_of_a_search_then_its_success(self):
        failure = "搜索 读取页数 失败：未找到 404"
        heard = self.search(["失败"], lambda last: "失败：" in last)
        self.assertTrue(heard, "the bar announced nothing")
        self.assertEqual(heard[0], "搜索 读取页数", heard)
        self.assertIn("搜索 读取页数：服务器错误 503，1秒后第1次重试", heard)
        self.assertEqual(heard[-1], failure, heard)
        self.assertEqual(heard.count(failure), 1, heard)
        bar = self.widget("progress bar", "进度")
        self.assertEqual(bar.description, failure)

        # Three pages arrive, yet only the start and the end are spoken.
        heard = self.search(["故事"], lambda last: last.startswith("搜索完成"))
        self.assertRegex(heard[-1], r"^搜索完成 共\d+张专辑$")
        self.assertLessEqual(len(heard), 2, heard)
        self.assertEqual(bar.description, heard[-1])

        # Two searches: the second is shown with the note that another runs;
        # when the first fails the note says so, which is news too, and once
        # both have failed the bar lists the two.
        both = f"{failure}；{failure}"
        heard = self.search(["慢", "更慢"], lambda last: last == both)
        self.assertEqual(heard[0], "搜索 读取页数", heard)
        self.assertIn("搜索 读取页数  （另有1项进行中）", heard)
        self.assertEqual(heard[-2:], ["搜索 读取页数  （1项失败）", both], heard)

    @contextlib.contextmanager
    def folder_chooser(self):
        """Opens "选择目录" and yields its tree and its path field; Escape closes it."""
        self.widget("push button", "选择目录").queryAction().doAction(0)

        def dialog():
            return find(self.app, named("dialog", "选择目录"))

        # A loaded machine (the suite runs its tests side by side) took over 10 s.
        self.assertTrue(pump(lambda: dialog() is not None, 30), "the folder chooser opens")
        # The keyboard's focus in the dialog, as a window manager gives it.
        window_id = subprocess.run(
            ["xdotool", "search", "--all", "--sync", "--onlyvisible", "--pid", str(self.program.pid), "--name", "选择目录"],
            check=True, capture_output=True, text=True, timeout=10).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True, timeout=10)
        try:
            yield find(dialog(), lambda a: a.name == "文件夹"), find(dialog(), named("text", "选中的文件夹"))
        finally:
            subprocess.run(["xdotool", "key", "Escape"], check=False, timeout=10)
            pump(lambda: dialog() is None, 10)

    def test_folder_chooser_rows_give_level_and_full_path_in_one_column(self):
        with self.folder_chooser() as (tree, _):
            table = tree.queryTable()
            self.assertEqual(table.nColumns, 1, "the model's hidden columns are exposed")

            def start_row():
                cells = (table.getAccessibleAt(row, 0) for row in range(table.nRows))
                return next((cell for cell in cells if cell is not None and cell.name == self.start.name), None)

            self.assertTrue(pump(lambda: start_row() is not None, 10))
            self.assertEqual(start_row().description, f"第{len(self.start.parts)}级，{self.start}")

    def test_folder_chooser_arrows_in_its_field_leave_the_reader_in_the_field(self):
        with self.folder_chooser() as (_, field):
            self.assertTrue(pump(lambda: text_of(field) == str(self.start), 10), text_of(field))
            focus = Listener(focus_gained, "focus:", "object:state-changed:focused")
            try:
                # Down moves the tree to the next folder, and the field with it.
                subprocess.run(["xdotool", "key", "Down"], check=True, timeout=10)
                moved = str(self.start.parent / "专辑二")
                self.assertTrue(pump(lambda: text_of(field) == moved, 10), text_of(field))
                pump(lambda: False, 0.5)
            finally:
                focus.close()
            self.assertTrue(all(name == "选中的文件夹" for _, name in focus.events), focus.events)


if __name__ == "__main__":
    if PROGRAM is None or not os.access(PROGRAM, os.X_OK):
        sys.exit("usage: screen_reader_test.py PROGRAM")
    unittest.main(verbosity=2)
