#include "app/bar_accessibility.h"

#include <QAccessible>
#include <QProgressBar>

namespace quorvane {

void publish_bar_text(QProgressBar& bar, const QString& text) {
  if (bar.accessibleDescription() == text) {
    return;
  }
  bar.setAccessibleDescription(text);
  QAccessibleEvent changed(&bar, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&changed);
}

}  // namespace quorvane
