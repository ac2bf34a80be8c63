// TQVEdit: the controls' single-line edit for numbers. It filters typed keys by an input style,
// limits integer and decimal digits while typing (IsFloat), clamps the value to a range when the
// edit loses the focus and reads its text as an integer, a float or an exact decimal.
//
// Properties and defaults: Integrals 3 (0 or less is stored as 1), Decimals 1 (only values above 0
// are taken), InputStyle IsAll, Align taLeft, MaxValue = MinValue = 0 (no range), empty text.
// Setting InputStyle IsInteger or IsFloat sets the text to "0" and the alignment to taRight; IsAll
// empties the text. Align is taken only while the edit has a parent widget.
//
// Typed characters (navigation keys, backspace, delete and shortcuts always pass):
//   with a selection: IsHex 0-9 A-F a-f, IsBinary 0 1, IsInteger and IsFloat digits, others all;
//   without one the same, except IsFloat, which limits digits and the point (rules in qv_edit.cpp).
//   A "-" passes at the start of an IsInteger or IsFloat edit whose MinValue is below 0 (and
//   holds no sign yet), so a negative bound can be typed.
// After every key release an IsFloat text without a point longer than Integrals digits is cut.
// On focus-out (IsInteger, IsFloat) the value (a non-number counts as 0) is clamped to
// [MinValue, MaxValue] unless the two are equal; a changed value is written back in its shortest
// form. Bounds are kept as exact decimal texts, so 0.29 compares as 0.29.
#pragma once
#include <QLineEdit>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "text/exact_decimal.h"

namespace qv::controls {

class TQVEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(int Integrals READ Integrals WRITE SetIntegrals)
  Q_PROPERTY(int Decimals READ Decimals WRITE SetDecimals)
  Q_PROPERTY(double AsFloat READ AsFloat WRITE SetAsFloat)
  Q_PROPERTY(int AsInteger READ AsInteger WRITE SetAsInteger)
  Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)
  Q_PROPERTY(double MinValue READ MinValue WRITE SetMinValue)
  Q_PROPERTY(TInputStyle InputStyle READ InputStyle WRITE SetInputStyle)
  Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)

 public:
  enum TInputStyle { IsHex, IsBinary, IsInteger, IsIntWord, IsFloat, IsAll };
  Q_ENUM(TInputStyle)
  enum TAlign { taLeft, taCentre, taRight };
  Q_ENUM(TAlign)

  explicit TQVEdit(QWidget* parent = nullptr);

  int Integrals() const { return integrals_; }
  void SetIntegrals(int value);
  int Decimals() const { return decimals_; }
  void SetDecimals(int value);

  // The text as a number, read without locale ('.' is the point): 0 for an empty text or one that
  // is no number. AsInteger takes whole numbers only ("1.5" gives 0).
  double AsFloat() const;
  void SetAsFloat(double value);  // the shortest text that reads back as the value
  int AsInteger() const;
  void SetAsInteger(int value);

  // The text as an exact decimal in units of 10^-places (money: places 2); nullopt when the text
  // is no decimal.
  std::optional<int64_t> AsDecimal(int places, text::DecimalRounding rounding = text::DecimalRounding::kCut) const;
  void SetDecimal(int64_t value, int places);  // shortest form ("12.5", "12", "-0.05")

  double MaxValue() const;
  void SetMaxValue(double value);
  double MinValue() const;
  void SetMinValue(double value);
  // The bounds as exact decimal texts; a text that is no decimal is ignored.
  QString MaxValueText() const { return QString::fromStdString(max_text_); }
  void SetMaxValueText(const QString& value);
  QString MinValueText() const { return QString::fromStdString(min_text_); }
  void SetMinValueText(const QString& value);

  TInputStyle InputStyle() const { return style_; }
  void SetInputStyle(TInputStyle style);
  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);

  // Whether the typed character `key` is taken at the current caret and selection.
  bool AcceptsKey(QChar key) const;
  // The focus-out step: clamps the value to the range (IsInteger and IsFloat only).
  void ClampToRange();
  // The key-release step: cuts an IsFloat text without a point to Integrals digits.
  void CutToIntegrals();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int integrals_ = 3;
  int decimals_ = 1;
  TInputStyle style_ = IsAll;
  TAlign align_ = taLeft;
  std::string max_text_ = "0";
  std::string min_text_ = "0";
};

}  // namespace qv::controls
