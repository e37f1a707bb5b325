/*
 * Joins the parts of the bar's text and shortens them to a width; measuring and eliding are passed
 * in, so no widget is touched here.
 */
#include "app/bar/bar_text.h"

namespace quorvane {
namespace {

QString joined(const QString& text, const QStringList& extras, qsizetype count, const QString& notes) {
  QString out = text;
  for (qsizetype i = 0; i < count; ++i) out += extras[i];
  if (!notes.isEmpty()) out += (out.isEmpty() ? QString() : QStringLiteral("  ")) + notes;
  return out;
}

}  // namespace

QString whole_text(const BarText& parts) { return joined(parts.text, parts.extras, parts.extras.size(), parts.notes); }

QString fitted_text(const BarText& parts, int room, const std::function<int(const QString&)>& width,
                    const std::function<QString(const QString&, int)>& elide) {
  // Drops one extra per round from the end: three extras are tried as 3, 2, then 1. Zero is left
  // to the code after the loop, the only place that elides.
  for (qsizetype count = parts.extras.size(); count > 0; --count) {
    QString candidate = joined(parts.text, parts.extras, count, parts.notes);
    if (width(candidate) <= room) return candidate;
  }
  const QString bare = joined(parts.text, parts.extras, 0, parts.notes);
  return width(bare) <= room ? bare : elide(bare, room);
}

}  // namespace quorvane
