/*
 * Reads typed text strictly. DigitsValue is the core: it takes plain ASCII digits only, so signs,
 * inner blanks and empty text fail, and its callers trim first and add their own ranges. NumberOr
 * goes through Qt's conversion instead and never fails, giving the fallback.
 */
#include "input_checks.h"

#include <QStringList>

namespace qv::setuptool {

namespace {

// Digits of `base` only, at least one, at most `max_digits` (so the value cannot overflow).
std::optional<int> DigitsValue(const QString& text, int base, int max_digits) {
  if (text.isEmpty() || text.size() > max_digits) return std::nullopt;
  int value = 0;
  for (const QChar c : text) {
    int v = -1;
    if (c >= u'0' && c <= u'9') v = c.unicode() - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') v = c.unicode() - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') v = c.unicode() - u'A' + 10;
    if (v < 0) return std::nullopt;
    // "1F" in base 16: 1, then 1 * 16 + 15 = 31.
    value = value * base + v;
  }
  return value;
}

}  // namespace

std::optional<int> ParseClockIdHex(const QString& text) {
  // Leading zeros are allowed ("000a"); the value decides.
  QString digits = text.trimmed();
  while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
  // Stripping zeros first keeps "00000a" within four digits, giving 10; "000" shrinks to "0", not
  // to nothing.
  const auto value = DigitsValue(digits, 16, 4);
  if (!value || *value > 0xFFFF) return std::nullopt;
  return value;
}

std::optional<int> ParsePort(const QString& text) {
  QString digits = text.trimmed();
  while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
  const auto value = DigitsValue(digits, 10, 5);
  // Five digits reach 99999, so the upper bound is still needed.
  if (!value || *value < 1 || *value > 65535) return std::nullopt;
  return value;
}

int NumberOr(const QString& text, int fallback) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok, 10);
  return ok ? value : fallback;
}

bool IsDottedAddress(const QString& text) {
  // Empty parts are kept: "1..2.3" splits into four, and DigitsValue refuses the empty one.
  const QStringList parts = text.trimmed().split(u'.');
  if (parts.size() != 4) return false;
  for (const QString& part : parts) {
    const auto value = DigitsValue(part, 10, 3);
    if (!value || *value > 255) return false;
  }
  return true;
}

bool IsMacText(const QString& text) {
  const QStringList parts = text.trimmed().split(u'-');
  if (parts.size() != 6) return false;
  for (const QString& part : parts)
    if (part.size() != 2 || !DigitsValue(part, 16, 2)) return false;
  return true;
}

QString MacWithDashes(const QString& mac) {
  QString text = mac.trimmed();
  // Trimming came first, so outer blanks do not turn into dashes.
  text.replace(u' ', u'-');
  return text;
}

}  // namespace qv::setuptool
