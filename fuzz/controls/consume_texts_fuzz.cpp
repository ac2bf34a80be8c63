// Texts of the consumption dialogs that come from the device server: the meal list (a comma text
// of comma texts), policy lines (tags) and manager-card numbers. Whatever the text, the readers
// end, give rows of the list's shape, and a card shown in decimal is written back as its value.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "setup/advance_rule_dialog.h"
#include "setup/card_manager_dialog.h"
#include "setup/dinner_params_dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QStringList rows = qv::controls::SplitCommaText(text);
  if (rows.size() > text.size()) __builtin_trap();
  for (const QString& row : rows.mid(0, 4)) (void)qv::controls::SplitCommaText(row);

  if (qv::controls::PolicyRowFromLine(1, text).size() != 11) __builtin_trap();
  for (const char* name : {"CustomCode", "BeginTime", "MinLimit", "Roundto", ""}) {
    const QString value = qv::controls::TagValue(text, QString::fromLatin1(name));
    if (value.contains(QLatin1Char('>'))) __builtin_trap();
  }

  const QString shown = qv::controls::ManagerCardShown(text);
  if (shown != text && !shown.isEmpty()) {
    const auto written = qv::controls::ManagerCardWritten(shown);
    if (!written || written->toULongLong(nullptr, 16) != text.trimmed().toULongLong(nullptr, 16)) __builtin_trap();
  }
  return 0;
}
