#include "setup/qv_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace qv::controls {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A number text without locale: optional sign, digits with an optional point and exponent.
std::optional<double> ReadFloat(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // No "inf", "nan" or hexadecimal forms: the text starts with a sign, a digit or the point.
  const char first = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
  if (!(first == '.' || (first >= '0' && first <= '9'))) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The shortest fixed-point text that reads back as the value ("0" for -0 and non-finite values).
std::string ShortestText(double value) {
  if (!std::isfinite(value) || value == 0) return "0";
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

// A decimal text in its shortest form, nullopt when the text is no decimal.
std::optional<std::string> NormalDecimal(std::string_view text) {
  return text::ShiftDecimal(text, 0);
}

int FractionDigits(std::string_view text) {
  const size_t point = text.find('.');
  return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// Compares two decimal texts in shortest form exactly (through doubles only when the values do
// not fit 64 bits at their common number of places).
int CompareDecimal(const std::string& a, const std::string& b) {
  const int places = std::min(text::kMaxDecimalPlaces, std::max(FractionDigits(a), FractionDigits(b)));
  const auto x = text::ParseDecimal(a, places, text::DecimalRounding::kFloor);
  const auto y = text::ParseDecimal(b, places, text::DecimalRounding::kFloor);
  if (x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
  const double p = ReadFloat(a).value_or(0);
  const double q = ReadFloat(b).value_or(0);
  return p < q ? -1 : (p > q ? 1 : 0);
}

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool IsHexLetter(QChar c) {
  return (c >= QLatin1Char('A') && c <= QLatin1Char('F')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// A typed character the filter judges: printable, without Ctrl or Alt (shortcuts, navigation,
// backspace and delete are keys the edit handles itself).
bool IsTypedCharacter(const QKeyEvent& event) {
  if (event.text().isEmpty()) return false;
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  for (const QChar c : event.text())
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
  return true;
}

}  // namespace

TQVEdit::TQVEdit(QWidget* parent) : QLineEdit(parent) {}

void TQVEdit::SetIntegrals(int value) { integrals_ = value <= 0 ? 1 : value; }

void TQVEdit::SetDecimals(int value) {
  if (value > 0) decimals_ = value;
}

double TQVEdit::AsFloat() const { return ReadFloat(text().toStdString()).value_or(0); }

void TQVEdit::SetAsFloat(double value) { setText(QString::fromStdString(ShortestText(value))); }

int TQVEdit::AsInteger() const {
  const std::string whole = text().toStdString();
  std::string_view digits = Trimmed(whole);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return 0;
  return value;
}

void TQVEdit::SetAsInteger(int value) { setText(QString::number(value)); }

std::optional<int64_t> TQVEdit::AsDecimal(int places, text::DecimalRounding rounding) const {
  return text::ParseDecimal(text().toStdString(), places, rounding);
}

void TQVEdit::SetDecimal(int64_t value, int places) {
  setText(QString::fromStdString(text::FormatDecimal(value, places)));
}

double TQVEdit::MaxValue() const { return ReadFloat(max_text_).value_or(0); }
void TQVEdit::SetMaxValue(double value) { max_text_ = ShortestText(value); }
double TQVEdit::MinValue() const { return ReadFloat(min_text_).value_or(0); }
void TQVEdit::SetMinValue(double value) { min_text_ = ShortestText(value); }

void TQVEdit::SetMaxValueText(const QString& value) {
  if (auto normal = NormalDecimal(value.toStdString())) max_text_ = *normal;
}
void TQVEdit::SetMinValueText(const QString& value) {
  if (auto normal = NormalDecimal(value.toStdString())) min_text_ = *normal;
}

void TQVEdit::SetInputStyle(TInputStyle style) {
  style_ = style;
  if (style == IsInteger || style == IsFloat) {
    setText(QStringLiteral("0"));
    SetAlign(taRight);
  } else if (style == IsAll) {
    clear();
  }
}

void TQVEdit::SetAlign(TAlign align) {
  if (parentWidget() == nullptr) return;
  align_ = align;
  const Qt::Alignment horizontal =
      align == taCentre ? Qt::AlignHCenter : (align == taRight ? Qt::AlignRight : Qt::AlignLeft);
  if (alignment() != (horizontal | Qt::AlignVCenter)) setAlignment(horizontal | Qt::AlignVCenter);
}

bool TQVEdit::AcceptsKey(QChar key) const {
  if (style_ == IsIntWord || style_ == IsAll) return true;
  const QString current = text();
  const bool selected = hasSelectedText();
  const int caret = selected ? selectionStart() : cursorPosition();
  const bool digit = IsDigit(key);

  if (style_ == IsHex) return digit || IsHexLetter(key);
  if (style_ == IsBinary) return key == QLatin1Char('0') || key == QLatin1Char('1');

  // IsInteger and IsFloat: a sign only at the start, only when the range goes below 0.
  QString after = current;
  after.replace(caret, selected ? selectedText().size() : 0, key);
  if (after.indexOf(QLatin1Char('-'), 1) >= 0) return false;
  if (key == QLatin1Char('-')) return CompareDecimal(min_text_, "0") < 0;

  if (style_ == IsInteger || selected) return digit;

  // IsFloat with no selection; the sign does not count as a digit.
  const int sign = current.startsWith(QLatin1Char('-')) ? 1 : 0;
  const QString body = current.mid(sign);
  const int at = caret - sign;
  const int size = static_cast<int>(body.size());
  const int point = static_cast<int>(body.indexOf(QLatin1Char('.')));  // -1: no point
  const bool is_point = key == QLatin1Char('.');

  // 1: digits, and a point while there is none.
  if (!digit && !is_point) return false;
  if (is_point && point >= 0) return false;
  bool accepted = true;
  // 2: the integer part is full.
  if (point >= 0 && at <= point && point >= integrals_) accepted = false;
  if (point < 0 && size >= integrals_) accepted = false;
  // 3: the decimal part is full.
  if (point >= 0 && at > point && size - point - 1 >= decimals_) accepted = false;
  // 4: a point that leaves Decimals digits behind it, or one at the end.
  if (point < 0 && is_point && ((size - at == decimals_ && at < integrals_) || at == size)) accepted = true;
  return accepted;
}

void TQVEdit::CutToIntegrals() {
  if (style_ != IsFloat) return;
  const QString current = text();
  if (current.contains(QLatin1Char('.'))) return;
  const int sign = current.startsWith(QLatin1Char('-')) ? 1 : 0;
  if (current.size() - sign > integrals_) setText(current.left(sign + integrals_));
}

void TQVEdit::ClampToRange() {
  if (style_ != IsInteger && style_ != IsFloat) return;
  if (CompareDecimal(max_text_, min_text_) == 0) return;
  const std::string current = text().toStdString();
  std::string value = NormalDecimal(current).value_or(ShortestText(ReadFloat(current).value_or(0)));
  const std::string read = value;
  if (CompareDecimal(value, min_text_) < 0) value = min_text_;
  if (CompareDecimal(value, max_text_) > 0) value = max_text_;
  if (CompareDecimal(value, read) != 0) setText(QString::fromStdString(value));
}

void TQVEdit::keyPressEvent(QKeyEvent* event) {
  if (IsTypedCharacter(*event) && style_ != IsAll && style_ != IsIntWord) {
    const QString typed = event->text();
    if (typed.size() != 1 || !AcceptsKey(typed.front())) {
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void TQVEdit::keyReleaseEvent(QKeyEvent* event) {
  QLineEdit::keyReleaseEvent(event);
  CutToIntegrals();
}

void TQVEdit::focusOutEvent(QFocusEvent* event) {
  ClampToRange();
  QLineEdit::focusOutEvent(event);
}

}  // namespace qv::controls
