/*
 * Guards line edits with event filters: one drops refused characters as they are typed, the other
 * checks the whole text as a swipe interval when the focus leaves. The Bind functions install a
 * filter as a child of the edit, so it is deleted with the edit. The exit check parses the text
 * however it got there and does not rely on the key filter.
 */
#include "setup/edit_filters.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "controls/control_helpers.h"
#include "controls/forms.h"
#include "text/exact_decimal.h"

namespace qv::controls {
namespace {

class KeyFilter final : public QObject {
 public:
  KeyFilter(QLineEdit& edit, IUiServices& ui, bool (*accepted)(QChar)) : QObject(&edit), ui_(ui), accepted_(accepted) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    // A key press that carries no text goes on to the edit untested.
    if (typed.isEmpty()) return false;
    for (QChar c : typed)
      if (!accepted_(c)) {
        ui_.SystemBeep();
        // Returning true keeps the event from the edit, so one refused character drops the whole
        // key press.
        return true;
      }
    return false;
  }

 private:
  IUiServices& ui_;
  bool (*accepted_)(QChar);
};

class ExitCheck final : public QObject {
 public:
  ExitCheck(QLineEdit& edit, IUiServices& ui) : QObject(&edit), edit_(edit), ui_(ui) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A popup, a message box or another window taking the focus is no leaving of the edit.
    const auto reason =
        event->type() == QEvent::FocusOut ? static_cast<QFocusEvent*>(event)->reason() : Qt::OtherFocusReason;
    if (event->type() == QEvent::FocusOut && !checking_ && reason != Qt::PopupFocusReason &&
        reason != Qt::ActiveWindowFocusReason) {
      // The message box and setFocus can move the focus again while the check runs; the flag keeps
      // such a nested focus loss from starting a second check.
      checking_ = true;
      RunHandler(QStringLiteral("edBrushSpaceExit"), [this] {
        if (!CheckSwipeIntervalEdit(edit_, ui_)) edit_.setFocus(Qt::OtherFocusReason);
      });
      checking_ = false;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QLineEdit& edit_;
  IUiServices& ui_;
  bool checking_ = false;
};

}  // namespace

bool DigitKeyAccepted(QChar key) {
  // Backspace arrives as the character "\b", so it has to be listed or the filter would refuse it.
  return key == QLatin1Char('\b') || (key >= QLatin1Char('0') && key <= QLatin1Char('9'));
}
bool IntervalKeyAccepted(QChar key) { return key == QLatin1Char('.') || DigitKeyAccepted(key); }

void BindBrushSpaceKeyPress(QLineEdit& edit, IUiServices& ui) {
  edit.installEventFilter(new KeyFilter(edit, ui, IntervalKeyAccepted));
}
void BindRepeatSpaceKeyPress(QLineEdit& edit, IUiServices& ui) {
  edit.installEventFilter(new KeyFilter(edit, ui, DigitKeyAccepted));
}
void BindBrushSpaceExit(QLineEdit& edit, IUiServices& ui) { edit.installEventFilter(new ExitCheck(edit, ui)); }

bool CheckSwipeIntervalEdit(QLineEdit& edit, IUiServices& ui) {
  // Nine places: 2.0000001 seconds is above 2.
  const std::optional<int64_t> ns = text::ParseDecimal(edit.text().toStdString(), 9);
  if (!ns) {
    ShowMsg(ui, QStringLiteral("两次刷卡时间间隔输入不合法！"), QStringLiteral("OK"));
    return false;
  }
  // The value counts billionths of a second: "2" gives 2000000000 and passes, "2.5" gives
  // 2500000000 and is replaced by "2". Text that does not parse is left as typed.
  if (*ns > 2000000000) {
    ShowMsg(ui, QStringLiteral("两次刷卡时间间隔不能超过2秒"), QStringLiteral("OK"));
    edit.setText(QStringLiteral("2"));
    return false;
  }
  return true;
}

}  // namespace qv::controls
