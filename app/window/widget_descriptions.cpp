#include "app/window/widget_descriptions.h"

#include <QLineEdit>
#include <QWidget>

#include "app/window/window_accessibility.h"

namespace quorvane {
namespace {

struct Description {
  const char* object_name;
  const char* accessible_name;  // nullptr: the text it shows
  const char* placeholder;      // fields only
};

// The placeholders show only while a field is empty; the fields start
// empty and the program never fills them.
const Description kDescriptions[] = {
    {"Label1", nullptr, nullptr},
    {"Entry1", "搜索关键词", "搜索关键词，例如：三国"},
    {"Entry2", "专辑链接", "专辑链接，例如：https://www.quorvane.com/album/20250002"},
    {"Entry3", "下载目录", "下载目录（留空为当前目录，~ 为主目录）"},
    {"Button1", "搜索", nullptr},
    {"Button2", "下载选中", nullptr},
    {"Button3", "打开链接", nullptr},
    {"Button4", "选择目录", nullptr},
    {"Text1", "日志", nullptr},
    {"treeview1", "专辑列表", nullptr},
    {"Listbox1", "曲目列表", nullptr},
    {"Listbox2", "曲目地址", nullptr},
    {"Progressbar1", "进度", nullptr},
};

}  // namespace

void describe_widgets(QWidget& window) {
  expose_window(window);
  window.setAccessibleName(window.windowTitle());
  for (const Description& d : kDescriptions) {
    auto* widget = window.findChild<QWidget*>(QString::fromLatin1(d.object_name), Qt::FindDirectChildrenOnly);
    if (widget == nullptr) continue;
    if (d.accessible_name != nullptr) widget->setAccessibleName(QString::fromUtf8(d.accessible_name));
    if (auto* field = qobject_cast<QLineEdit*>(widget); field != nullptr && d.placeholder != nullptr) {
      field->setPlaceholderText(QString::fromUtf8(d.placeholder));
      field->setAccessibleDescription(field->placeholderText());
    }
  }
  // The store of the track URLs is never shown: a screen reader met a
  // second, empty-looking track list.
  if (auto* urls = window.findChild<QWidget*>(QStringLiteral("Listbox2"), Qt::FindDirectChildrenOnly)) {
    leave_out_of_accessibility(*urls);
  }
}

}  // namespace quorvane
