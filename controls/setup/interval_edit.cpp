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

// The device keeps each interval in 16 bits: seconds for the same card, milliseconds between cards.
constexpr int64_t kMostInField = 0xFFFF;

// The value an edit stands for: the value read while it shows the text read, else the
// thousandths of its text x multiply / divide, cut toward zero (a text that is no number is 0; one
// too large for any field gives a value beyond every field).
int64_t IntervalValue(const QLineEdit& edit, const QString& shown, int32_t read, int64_t multiply, int64_t divide) {
  if (!shown.isEmpty() && edit.text() == shown) return read;
  const std::optional<int64_t> units = text::ParseDecimal(edit.text().toStdString(), 3);
  if (!units) return 0;
  if (*units > INT64_MAX / multiply || *units < INT64_MIN / multiply) return INT64_MAX;
  return *units * multiply / divide;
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
  const int64_t same_value = IntervalValue(same_card, shown_same_card_, read_same_card_, same_card_unit_, 1000);
  const int64_t between_value = IntervalValue(between, shown_between_, read_between_, 1, 1);
  // A value the field cannot hold is refused: cut to 16 bits it would become another interval.
  bool refused = false;
  if (same_value < 0 || same_value > kMostInField) {
    control.ExplainStepFailure(same_card_unit_ == 60
                                   ? QStringLiteral("同卡刷卡间隔应为0-%1分钟,").arg(kMostInField / 60)
                                   : QStringLiteral("同卡刷卡间隔应为0-%1秒,").arg(kMostInField));
    refused = true;
  }
  if (between_value < 0 || between_value > kMostInField) {
    control.ExplainStepFailure(QStringLiteral("两次刷卡间隔应为0-%1秒,")
                                   .arg(QString::fromStdString(text::FormatDecimalFixed(kMostInField, 3, 3))));
    refused = true;
  }
  if (refused) return CallResult::Code(kBadValue);
  const QString same_text = Decimal(static_cast<int32_t>(same_value));
  const QString between_text = Decimal(static_cast<int32_t>(between_value));
  SettingCache& cache = control.cache();
  if (cache.IsUnchanged(QStringLiteral("TheSaveCard"), same_text) &&
      cache.IsUnchanged(QStringLiteral("BetweenToCard"), between_text))
    return CallResult::Code(0);
  const CallResult call = control.server().Dev.SetCardTimeInterval(control.devId(), static_cast<int32_t>(same_value),
                                                                   static_cast<int32_t>(between_value));
  if (call.ok()) {
    cache.Remember(QStringLiteral("TheSaveCard"), same_text);
    cache.Remember(QStringLiteral("BetweenToCard"), between_text);
  }
  return call;
}

}  // namespace qv::controls
