/*
 * Splits a comma-separated line into items. Blanks (U+0001 to U+0020) separate items as well, and
 * an item in double quotes may hold commas, blanks and doubled quotes.
 */
#include "controls/comma_text.h"

namespace qv::controls {
namespace {

bool IsBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; }

}  // namespace

QStringList SplitCommaText(const QString& whole) {
  // The text ends at a NUL character.
  const QString text = whole.left(whole.indexOf(QChar(0)));
  QStringList items;
  qsizetype p = 0;
  const qsizetype n = text.size();
  while (p < n && IsBlank(text[p])) ++p;
  while (p < n) {
    QString item;
    if (text[p] == QLatin1Char('"')) {
      ++p;
      while (p < n) {
        if (text[p] == QLatin1Char('"')) {
          // A doubled quote inside quotes stands for one: "a""b" gives a"b.
          if (p + 1 < n && text[p + 1] == QLatin1Char('"')) {
            item += QLatin1Char('"');
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += text[p++];
      }
    } else {
      const qsizetype start = p;
      while (p < n && !IsBlank(text[p]) && text[p] != QLatin1Char(',')) ++p;
      item = text.mid(start, p - start);
    }
    items << item;
    while (p < n && IsBlank(text[p])) ++p;
    if (p < n && text[p] == QLatin1Char(',')) {
      // One comma is taken per pass, so a,,b gives an empty middle item.
      do {
        ++p;
      } while (p < n && IsBlank(text[p]));
    }
  }
  return items;
}

}  // namespace qv::controls
