#include "app/window/window_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace quorvane {
namespace {

const char kExposedWindow[] = "quorvaneExposedWindow";
const char kLeftOut[] = "quorvaneLeftOutOfAccessibility";

bool left_out(const QObject* object) { return object->property(kLeftOut).toBool(); }

// The window's children as screen readers count them. Asked each time, not
// kept: a child may be left out after the interface exists.
class ExposedWindow : public QAccessibleWidget {
 public:
  explicit ExposedWindow(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

  int childCount() const override {
    int count = 0;
    for (int i = 0; i < QAccessibleWidget::childCount(); ++i) count += shown(i) ? 1 : 0;
    return count;
  }

  QAccessibleInterface* child(int index) const override {
    for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
      if (shown(i) && index-- == 0) return QAccessibleWidget::child(i);
    }
    return nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const int all = QAccessibleWidget::indexOfChild(child);
    if (all < 0 || !shown(all)) return -1;
    int index = 0;
    for (int i = 0; i < all; ++i) index += shown(i) ? 1 : 0;
    return index;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    QAccessibleInterface* found = QAccessibleWidget::childAt(x, y);
    return found != nullptr && found->object() != nullptr && left_out(found->object()) ? nullptr : found;
  }

 private:
  bool shown(int index) const {
    const QAccessibleInterface* child = QAccessibleWidget::child(index);
    return child != nullptr && (child->object() == nullptr || !left_out(child->object()));
  }
};

QAccessibleInterface* window_accessible(const QString&, QObject* object) {
  if (object != nullptr && object->isWidgetType() && object->property(kExposedWindow).toBool()) {
    return new ExposedWindow(static_cast<QWidget*>(object));
  }
  return nullptr;
}

}  // namespace

void expose_window(QWidget& window) {
  QAccessible::installFactory(window_accessible);  // once: Qt keeps each factory only once
  window.setProperty(kExposedWindow, true);
  // Qt keeps the first interface made for an object: one made before this,
  // for an event about the window's title say, gives way to ours.
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&window);
  if (made != nullptr && dynamic_cast<ExposedWindow*>(made) == nullptr) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
}

void leave_out_of_accessibility(QWidget& widget) { widget.setProperty(kLeftOut, true); }

}  // namespace quorvane
