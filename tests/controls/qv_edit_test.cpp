// TQVEdit: properties and defaults, the key filter of every input style (typed through real key
// events), the cut on key release, the clamp on focus-out and the value reads.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "setup/qv_edit.h"

namespace qv::controls {
namespace {

// Drives a TQVEdit through real key and focus events and compares its text afterwards. Typed
// covers the key filter and the cut on key release; LoseFocus covers the range clamp by moving the
// focus to a plain edit in the same parent. The table tests reuse one edit for their rows, so
// properties carry over and a row sets those it depends on. The style must be set before the text,
// because changing the style can replace the text.
class QVEdit : public testing::Test {
 protected:
  QWidget parent;
  // Owned by the parent widget, which deletes it. The parent also matters to the tests, since the
  // edit takes its style's alignment only when it has one.
  TQVEdit* edit = new TQVEdit(&parent);
  QLineEdit* other = new QLineEdit(&parent);

  // Sets the text, the caret (and a selection of `selected` characters from it), types `keys`.
  QString Typed(const QString& text, int caret, const QString& keys, int selected = 0) {
    // The text goes in first because setText moves the caret to the end and drops any selection.
    edit->setText(text);
    if (selected > 0)
      edit->setSelection(caret, selected);
    else
      edit->setCursorPosition(caret);
    // keyClick sends a press and a release, so the returned text has passed both the key filter
    // and the cut on release. The conversion limits the keys to Latin-1.
    for (const QChar c : keys) QTest::keyClick(edit, c.toLatin1());
    return edit->text();
  }
  // The focus moves to another edit of the shown window, as a user's Tab does.
  void LoseFocus() {
    // Focus needs a shown, active window. This is done on the first call only; later rows find the
    // window already visible.
    if (!parent.isVisible()) {
      other->move(0, 40);
      parent.show();
      parent.activateWindow();
      QApplication::processEvents();
    }
    // The edit has to gain the focus first, otherwise moving it to the other edit would send no
    // focus-out to the one under test.
    edit->setFocus(Qt::TabFocusReason);
    // A failed ASSERT leaves this helper, not the calling test, so the caller's own comparison
    // still runs.
    ASSERT_TRUE(edit->hasFocus());
    other->setFocus(Qt::TabFocusReason);
    ASSERT_FALSE(edit->hasFocus());
  }
};

TEST_F(QVEdit, DefaultsAndPropertySetters) {
  EXPECT_EQ(edit->Integrals(), 3);
  EXPECT_EQ(edit->Decimals(), 1);
  EXPECT_EQ(edit->InputStyle(), TQVEdit::IsAll);
  EXPECT_EQ(edit->Align(), TQVEdit::taLeft);
  EXPECT_EQ(edit->MaxValue(), 0.0);
  EXPECT_EQ(edit->MinValue(), 0.0);
  EXPECT_TRUE(edit->text().isEmpty());

  // Values below 1 are raised to 1 rather than refused, so -3 and 0 both give 1.
  edit->SetIntegrals(-3);
  EXPECT_EQ(edit->Integrals(), 1);
  edit->SetIntegrals(0);
  EXPECT_EQ(edit->Integrals(), 1);
  edit->SetDecimals(2);
  // Unlike Integrals, a value below 1 is ignored here and the earlier 2 stays.
  edit->SetDecimals(0);
  EXPECT_EQ(edit->Decimals(), 2);
  edit->SetDecimals(-1);
  EXPECT_EQ(edit->Decimals(), 2);

  edit->setText(QStringLiteral("abc"));
  // Going to a numeric style replaces text that is no number with "0" and aligns the edit to the
  // right.
  edit->SetInputStyle(TQVEdit::IsFloat);
  EXPECT_EQ(edit->text(), "0");
  EXPECT_EQ(edit->Align(), TQVEdit::taRight);
  EXPECT_TRUE(edit->alignment() & Qt::AlignRight);
  edit->setText(QStringLiteral("12"));
  // "12" survives the change to hex, whereas the change back to IsAll below empties the edit.
  edit->SetInputStyle(TQVEdit::IsHex);
  EXPECT_EQ(edit->text(), "12");
  edit->SetInputStyle(TQVEdit::IsAll);
  EXPECT_TRUE(edit->text().isEmpty());
  edit->SetAlign(TQVEdit::taCentre);
  EXPECT_TRUE(edit->alignment() & Qt::AlignHCenter);

  // Without a parent the alignment is not taken.
  TQVEdit lone;
  // The text still becomes "0", so a missing parent holds back just the alignment.
  lone.SetInputStyle(TQVEdit::IsInteger);
  EXPECT_EQ(lone.text(), "0");
  EXPECT_EQ(lone.Align(), TQVEdit::taLeft);
}

// What each style lets through, with a selection (step 1) and without one.
TEST_F(QVEdit, KeyFilterOfEachStyle) {
  // The selection starts at the caret; a count of 0 means none. The keys are typed one after
  // another, and a refused key leaves the text as it was.
  struct Row {
    TQVEdit::TInputStyle style;
    const char* text;
    int caret;
    int selected;
    const char* keys;
    const char* after;
  };
  // With "12" fully selected in hex, "x" is refused and the selection is not deleted, while "e"
  // replaces it and leaves "e". In "456" with the 5 selected, "7" gives "476". The integer rows
  // also refuse "-", as the range has not been set below 0.
  const Row rows[] = {
      {TQVEdit::IsHex, "", 0, 0, "09afAFgGz-.", "09afAF"},
      {TQVEdit::IsHex, "12", 0, 2, "x", "12"},
      {TQVEdit::IsHex, "12", 0, 2, "e", "e"},
      {TQVEdit::IsBinary, "", 0, 0, "0123a1", "011"},
      {TQVEdit::IsBinary, "10", 0, 1, "2", "10"},
      {TQVEdit::IsInteger, "", 0, 0, "12a.-3%'", "123"},
      {TQVEdit::IsInteger, "456", 1, 1, "7", "476"},
      {TQVEdit::IsInteger, "456", 1, 1, ".", "456"},
      {TQVEdit::IsIntWord, "", 0, 0, "a1.-z", "a1.-z"},
      {TQVEdit::IsAll, "", 0, 0, "x-9.", "x-9."},
      {TQVEdit::IsAll, "ab", 0, 2, "%", "%"},
      // IsFloat with a selection: digits only, no point.
      {TQVEdit::IsFloat, "12.5", 0, 2, ".", "12.5"},
      {TQVEdit::IsFloat, "12.5", 0, 2, "7", "7.5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " + " + row.keys);
    // Set before Typed puts the row's text in, since a style change could overwrite that text.
    edit->SetInputStyle(row.style);
    EXPECT_EQ(Typed(QString::fromLatin1(row.text), row.caret, QString::fromLatin1(row.keys), row.selected),
              QString::fromLatin1(row.after));
  }
}

// IsFloat without a selection: the digit limits of the integer and decimal parts (Integrals 4,
// Decimals 1 unless the row says).
TEST_F(QVEdit, FloatDigitLimits) {
  struct Row {
    const char* what;
    int integrals;
    int decimals;
    const char* text;
    int caret;
    const char* keys;
    const char* after;
  };
  // With Integrals 3 and Decimals 2, "12345.678" keeps 123, refuses 4 and 5, takes the point,
  // keeps 6 and 7 and refuses 8. A point typed inside existing digits must not leave too many
  // behind it: in "123" with one decimal it is refused after the 1 but accepted after the 2,
  // giving "12.3".
  const Row rows[] = {
      {"four digits refuse a fifth at the end", 4, 1, "1234", 4, "5", "1234"},
      {"four digits take a point at the end", 4, 1, "1234", 4, ".", "1234."},
      {"the decimal part is full", 4, 1, "12.3", 3, "4", "12.3"},
      {"the decimal part is full, caret at the end", 4, 1, "12.3", 4, "4", "12.3"},
      {"a second point", 4, 2, "1.2", 3, ".", "1.2"},
      {"a free integer part takes digits before the point", 4, 1, "12.3", 0, "9", "912.3"},
      {"a full integer part refuses digits before the point", 2, 1, "12.3", 1, "9", "12.3"},
      {"letters and signs are refused", 4, 1, "1", 1, "a-+ ", "1"},
      {"digits up to Integrals, then a point, then Decimals digits", 3, 2, "", 0, "12345.678", "123.67"},
      {"a point Decimals before the end of a short integer part", 3, 1, "12", 1, ".", "1.2"},
      {"a point that leaves two decimals when one is allowed", 3, 1, "123", 1, ".", "123"},
      {"a point Decimals before the end of a full text", 3, 1, "123", 2, ".", "12.3"},
      {"a full integer part takes a point Decimals before the end", 2, 1, "12", 1, ".", "1.2"},
      {"a full integer part refuses a point elsewhere", 2, 1, "12", 0, ".", "12"},
  };
  edit->SetInputStyle(TQVEdit::IsFloat);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Both limits are set for each row, because the edit would otherwise keep those of the row
    // before.
    edit->SetIntegrals(row.integrals);
    edit->SetDecimals(row.decimals);
    EXPECT_EQ(Typed(QString::fromLatin1(row.text), row.caret, QString::fromLatin1(row.keys)),
              QString::fromLatin1(row.after));
  }
}

// A "-" only at the start of an IsInteger or IsFloat edit whose range goes below 0.
TEST_F(QVEdit, MinusSignOnlyWhenTheRangeGoesBelowZero) {
  struct Row {
    TQVEdit::TInputStyle style;
    const char* min;
    const char* text;
    int caret;
    const char* keys;
    const char* after;
  };
  // A minimum of -0.01 is enough to allow the sign, even for an integer. Once the text starts with
  // "-", neither a second sign nor a digit may go in front of it, so "-5" with the caret at 0
  // refuses both "-" and "3".
  const Row rows[] = {
      {TQVEdit::IsFloat, "0", "", 0, "-5", "5"},
      {TQVEdit::IsInteger, "0", "", 0, "-5", "5"},
      {TQVEdit::IsFloat, "-100", "", 0, "-12.5", "-12.5"},
      {TQVEdit::IsInteger, "-0.01", "", 0, "-7", "-7"},
      {TQVEdit::IsFloat, "-100", "5", 1, "-", "5"},
      {TQVEdit::IsFloat, "-100", "-5", 0, "-", "-5"},
      {TQVEdit::IsFloat, "-100", "-5", 0, "3", "-5"},
      {TQVEdit::IsFloat, "-100", "5", 0, "-", "-5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.min) + ": " + row.text + " + " + row.keys);
    edit->SetInputStyle(row.style);
    edit->SetIntegrals(3);
    edit->SetDecimals(1);
    // The minimum decides whether "-" is accepted, so it has to be in place before the keys are
    // typed.
    edit->SetMinValueText(QString::fromLatin1(row.min));
    edit->SetMaxValueText(QStringLiteral("100"));
    EXPECT_EQ(Typed(QString::fromLatin1(row.text), row.caret, QString::fromLatin1(row.keys)),
              QString::fromLatin1(row.after));
  }
}

TEST_F(QVEdit, NavigationAndDeletionPassInFilteredStyles) {
  edit->SetInputStyle(TQVEdit::IsBinary);
  edit->setText(QStringLiteral("1010"));
  edit->setCursorPosition(4);
  // Backspace gives "101" with the caret at 3, two steps left put it at 1, Delete removes the 0 to
  // leave "11", and after one step right the typed 1 makes "111".
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClick(edit, Qt::Key_Left);
  QTest::keyClick(edit, Qt::Key_Left);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClick(edit, Qt::Key_Right);
  QTest::keyClick(edit, '1');
  EXPECT_EQ(edit->text(), "111");
}

TEST_F(QVEdit, KeyReleaseCutsAFloatWithoutPointToIntegrals) {
  edit->SetInputStyle(TQVEdit::IsFloat);
  edit->SetIntegrals(3);
  edit->setText(QStringLiteral("123456"));
  // End changes no text itself; its key release triggers the cut, which keeps the first three
  // digits.
  QTest::keyClick(edit, Qt::Key_End);
  EXPECT_EQ(edit->text(), "123");
  // With a point in the text nothing is cut, although five digits stand before it and Integrals is
  // 3.
  edit->setText(QStringLiteral("12345.6"));
  QTest::keyClick(edit, Qt::Key_End);
  EXPECT_EQ(edit->text(), "12345.6");
  // The cut belongs to the float style: the same six digits stay whole in an integer edit.
  edit->SetInputStyle(TQVEdit::IsInteger);
  edit->setText(QStringLiteral("123456"));
  QTest::keyClick(edit, Qt::Key_End);
  EXPECT_EQ(edit->text(), "123456");
}

TEST_F(QVEdit, FocusOutClampsToTheRange) {
  struct Row {
    TQVEdit::TInputStyle style;
    const char* min;
    const char* max;
    const char* text;
    const char* after;
  };
  // Bounds of 0 and 0 mean no range, so 99999 and -5 both stay. Text inside the range is not
  // rewritten: -0.50 equals the minimum and keeps its last zero. Text that is no number is judged
  // as 0, so "abc" becomes "5" in 5..10 but stays in -1..10. Hex and IsAll edits are not clamped.
  const Row rows[] = {
      {TQVEdit::IsInteger, "0", "255", "300", "255"},
      {TQVEdit::IsInteger, "0", "255", "-5", "0"},
      {TQVEdit::IsInteger, "0", "255", "200", "200"},
      {TQVEdit::IsFloat, "0", "0", "99999", "99999"},
      {TQVEdit::IsFloat, "0", "0", "-5", "-5"},
      {TQVEdit::IsFloat, "0.3", "9.99", "0.29", "0.3"},
      {TQVEdit::IsFloat, "0.3", "9.99", "9.991", "9.99"},
      {TQVEdit::IsFloat, "-0.5", "1", "-0.50", "-0.50"},
      {TQVEdit::IsFloat, "5", "10", "abc", "5"},
      {TQVEdit::IsFloat, "-1", "10", "abc", "abc"},
      {TQVEdit::IsHex, "0", "255", "300", "300"},
      {TQVEdit::IsAll, "0", "255", "300", "300"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " in " + row.min + ".." + row.max);
    edit->SetInputStyle(row.style);
    edit->SetMinValueText(QString::fromLatin1(row.min));
    edit->SetMaxValueText(QString::fromLatin1(row.max));
    edit->setText(QString::fromLatin1(row.text));
    // The clamp happens here; setText alone leaves a value outside the range in place.
    LoseFocus();
    EXPECT_EQ(edit->text(), QString::fromLatin1(row.after));
  }
  // Bounds set as floats keep their shortest decimal text.
  edit->SetInputStyle(TQVEdit::IsFloat);
  edit->SetMinValue(0.1);
  edit->SetMaxValue(255);
  EXPECT_EQ(edit->MinValueText(), "0.1");
  // 0.05 lies below the minimum, so the edit receives the bound's own text, "0.1".
  edit->setText(QStringLiteral("0.05"));
  LoseFocus();
  EXPECT_EQ(edit->text(), "0.1");
}

TEST_F(QVEdit, ValueReadsAndWrites) {
  struct Row {
    const char* text;
    int as_integer;
    double as_float;
  };
  // AsInteger wants a whole number that fits an int: "1.5" gives 0, not 1, and 99999999999 gives 0
  // while AsFloat still reads it. Outer spaces are ignored; a decimal comma and "inf" read as 0.
  const Row rows[] = {
      {"", 0, 0}, {"12", 12, 12}, {"1.5", 0, 1.5}, {"-7", -7, -7}, {" 42 ", 42, 42}, {"abc", 0, 0},
      {"1,5", 0, 0}, {"99999999999", 0, 99999999999.0}, {"inf", 0, 0}, {".25", 0, 0.25},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    edit->setText(QString::fromLatin1(row.text));
    EXPECT_EQ(edit->AsInteger(), row.as_integer);
    EXPECT_EQ(edit->AsFloat(), row.as_float);
  }
  edit->SetAsFloat(0.1);
  EXPECT_EQ(edit->text(), "0.1");
  edit->SetAsFloat(-2.5);
  EXPECT_EQ(edit->text(), "-2.5");
  // Large values are written out in digits, without an exponent.
  edit->SetAsFloat(1e20);
  EXPECT_EQ(edit->text(), "100000000000000000000");
  edit->SetAsInteger(-12);
  EXPECT_EQ(edit->text(), "-12");

  // The exact decimal value: 0.29 yuan is 29 cents.
  edit->setText(QStringLiteral("0.29"));
  // The argument is the number of decimal places to scale by, so 0.29 becomes the integer 29 with
  // no binary rounding error.
  EXPECT_EQ(edit->AsDecimal(2), 29);
  edit->setText(QStringLiteral("-0.555"));
  // Scaled by two places the value is -55.5. Rounding down gives -56, while the default rounding
  // gives -55.
  EXPECT_EQ(edit->AsDecimal(2, text::DecimalRounding::kFloor), -56);
  EXPECT_EQ(edit->AsDecimal(2), -55);
  edit->setText(QStringLiteral("x"));
  // No number gives an empty result, which a caller can tell apart from a real 0, unlike with
  // AsInteger and AsFloat.
  EXPECT_EQ(edit->AsDecimal(2), std::nullopt);
  // The reverse of AsDecimal: 1250 with two places is 12.50, written without the trailing zero.
  edit->SetDecimal(1250, 2);
  EXPECT_EQ(edit->text(), "12.5");
}

}  // namespace
}  // namespace qv::controls
