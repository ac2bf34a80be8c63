#include "setup/interval_edit.h"

#include <QLineEdit>
#include <climits>
#include <optional>

#include "controls/server_wrappers.h"
#include "setup/fdevsetup.h"
#include "text/exact_decimal.h"

namespace qv::controls {
namespace {

QString Decimal(int32_t v) { return QString::number(v); }

// The value an edit stands for: the value read while it shows the text read, else the
// thousandths of its text x multiply / divide, cut toward zero.
int32_t IntervalValue(const QLineEdit& edit, const QString& shown, int32_t read, int64_t multiply, int64_t divide) {
  if (!shown.isEmpty() && edit.text() == shown) return read;
  const std::optional<int64_t> units = text::ParseDecimal(edit.text().toStdString(), 3);
  if (!units || *units > INT64_MAX / multiply || *units < INT64_MIN / multiply) return 0;
  const int64_t value = *units * multiply / divide;
  return value < INT32_MIN || value > INT32_MAX ? 0 : static_cast<int32_t>(value);
}

}  // namespace

CallResult SwipeIntervalEdits::Read(TFDevSetup& control, QLineEdit& same_card, QLineEdit& between) {
  int32_t same_value = 0, between_value = 0;
  const CallResult call = control.server().Dev.ReadCardTimeInterval(control.devId(), same_value, between_value);
  if (!call.ok()) {
    same_card.setText(QStringLiteral("0"));
    between.setText(QStringLiteral("0"));
    shown_same_card_.clear();
    shown_between_.clear();
    return call;
  }
  control.cache().Remember(QStringLiteral("TheSaveCard"), Decimal(same_value));
  control.cache().Remember(QStringLiteral("BetweenToCard"), Decimal(between_value));
  shown_same_card_ = Decimal(same_value / same_card_unit_);
  shown_between_ = QString::fromStdString(text::FormatDecimalFixed(between_value, 3, 2));
  read_same_card_ = same_value;
  read_between_ = between_value;
  same_card.setText(shown_same_card_);
  between.setText(shown_between_);
  return call;
}

CallResult SwipeIntervalEdits::Write(TFDevSetup& control, const QLineEdit& same_card, const QLineEdit& between) {
  // Thousandths of the same-card unit to whole seconds; thousandths of seconds are milliseconds.
  const int32_t same_value = IntervalValue(same_card, shown_same_card_, read_same_card_, same_card_unit_, 1000);
  const int32_t between_value = IntervalValue(between, shown_between_, read_between_, 1, 1);
  SettingCache& cache = control.cache();
  if (cache.IsUnchanged(QStringLiteral("TheSaveCard"), Decimal(same_value)) &&
      cache.IsUnchanged(QStringLiteral("BetweenToCard"), Decimal(between_value)))
    return CallResult::Code(0);
  const CallResult call = control.server().Dev.SetCardTimeInterval(control.devId(), same_value, between_value);
  if (call.ok()) {
    cache.Remember(QStringLiteral("TheSaveCard"), Decimal(same_value));
    cache.Remember(QStringLiteral("BetweenToCard"), Decimal(between_value));
  }
  return call;
}

}  // namespace qv::controls
