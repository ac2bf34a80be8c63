/*
 * Each question is recorded first and then put to Next, which hands over the front of the answer
 * queue only when its kind suits that question. The record list therefore shows what was asked
 * even when nothing answered it. Calls that need no answer only add a record, while time and event
 * processing work on the clock, the counters and the hook. Answers are used strictly in the order
 * they were queued, so a test has to queue them in the order the control asks.
 */
#include "scriptedui/scripted_ui_services.h"

#include <QDialog>

namespace qv::sim {

using controls::MsgIcon;

QStringList ScriptedUiServices::RecordTexts() const {
  QStringList texts;
  // Each line has the form kind, caption, text, for example "MessageBox: Error: Disk full".
  for (auto& r : records_) texts << r.Text();
  return texts;
}

// Only the front answer is looked at. One of the wrong kind stays there and blocks those behind
// it: with Text queued first, AskYesNo returns false and adds one to unanswered_, and a later
// InputBox still gets the text.
std::optional<UiAnswer> ScriptedUiServices::Next(std::initializer_list<UiAnswer::Kind> kinds) {
  if (!answers_.empty())
    for (auto k : kinds)
      if (answers_.front().kind == k) {
        UiAnswer a = std::move(answers_.front());
        answers_.pop_front();
        return a;
      }
  ++unanswered_;
  return std::nullopt;
}

void ScriptedUiServices::MessageBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon) {
  records_.push_back({"MessageBox", caption, text, icon, owner != nullptr});
}

bool ScriptedUiServices::AskYesNo(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon) {
  records_.push_back({"AskYesNo", caption, text, icon, owner != nullptr});
  // Cancel is not an accepted kind here, so a queued Cancel stays in the queue and the question
  // counts as unanswered.
  auto a = Next({UiAnswer::Kind::kYes, UiAnswer::Kind::kNo});
  return a && a->kind == UiAnswer::Kind::kYes;
}

bool ScriptedUiServices::AskOkCancel(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon) {
  records_.push_back({"AskOkCancel", caption, text, icon, owner != nullptr});
  // No and Cancel are both used up and both give false.
  auto a = Next({UiAnswer::Kind::kYes, UiAnswer::Kind::kNo, UiAnswer::Kind::kCancel});
  return a && a->kind == UiAnswer::Kind::kYes;
}

std::optional<QString> ScriptedUiServices::InputBox(QWidget* owner, const QString& caption, const QString& prompt,
                                                    const QString& initial) {
  records_.push_back({"InputBox", caption, prompt + " [" + initial + "]", MsgIcon::kNone, owner != nullptr});
  auto a = Next({UiAnswer::Kind::kText, UiAnswer::Kind::kCancel});
  // A cancel gives nullopt, which keeps it apart from a Text answer holding an empty string.
  if (!a || a->kind == UiAnswer::Kind::kCancel) return std::nullopt;
  return a->text;
}

QString ScriptedUiServices::OpenFileName(QWidget* owner, const QString& caption, const QString& folder,
                                         const QString& filter) {
  records_.push_back({"OpenFileName", caption, folder + " " + filter, MsgIcon::kNone, owner != nullptr});
  auto a = Next({UiAnswer::Kind::kText, UiAnswer::Kind::kCancel});
  return (a && a->kind == UiAnswer::Kind::kText) ? a->text : QString();
}

QString ScriptedUiServices::SaveFileName(QWidget* owner, const QString& caption, const QString& folder,
                                         const QString& filter) {
  records_.push_back({"SaveFileName", caption, folder + " " + filter, MsgIcon::kNone, owner != nullptr});
  auto a = Next({UiAnswer::Kind::kText, UiAnswer::Kind::kCancel});
  return (a && a->kind == UiAnswer::Kind::kText) ? a->text : QString();
}

QString ScriptedUiServices::AppendFileName(QWidget* owner, const QString& caption, const QString& folder,
                                           const QString& filter) {
  records_.push_back({"AppendFileName", caption, folder + " " + filter, MsgIcon::kNone, owner != nullptr});
  auto a = Next({UiAnswer::Kind::kText, UiAnswer::Kind::kCancel});
  return (a && a->kind == UiAnswer::Kind::kText) ? a->text : QString();
}

int ScriptedUiServices::ExecDialog(QDialog& dialog) {
  records_.push_back({"ExecDialog", dialog.windowTitle(), dialog.objectName(), MsgIcon::kNone, dialog.parent() != nullptr});
  // The answer leaves the queue before its callback runs, so questions asked inside the dialog
  // take the answers behind it, and their records follow this one.
  auto a = Next({UiAnswer::Kind::kDialog, UiAnswer::Kind::kCancel});
  if (!a || a->kind == UiAnswer::Kind::kCancel || !a->dialog) {
    dialog.setResult(QDialog::Rejected);
    return QDialog::Rejected;
  }
  const int result = a->dialog(dialog);
  // The callback's return value replaces any result set while it ran, so dialog.result() agrees
  // with what the caller gets.
  dialog.setResult(result);
  return result;
}

void ScriptedUiServices::Beep(int frequency, int ms) {
  // The caption carries the frequency and the text the duration.
  records_.push_back({"Beep", QString::number(frequency), QString::number(ms), MsgIcon::kNone, false});
}

void ScriptedUiServices::SystemBeep() { records_.push_back({"SystemBeep", {}, {}, MsgIcon::kNone, false}); }

void ScriptedUiServices::ProcessEvents() {
  // Counted before the hook runs, so a ProcessEvents made from inside the hook gets the next
  // number.
  const int call = ++process_events_calls_;
  // A copy: the hook may replace itself, or close the control that holds these services.
  if (auto hook = process_events_hook_) hook(call);
}

void ScriptedUiServices::Pause(int ms) {
  // Zero or negative leaves both the clock and the total alone. Pause(250) at 08:00:00.000 gives
  // 08:00:00.250 and adds 250 to paused_ms_, which Advance alone does not touch.
  if (ms <= 0) return;
  paused_ms_ += ms;
  Advance(ms);
}

void ScriptedUiServices::SetBusy(bool busy) {
  // Calls nest: on, on, off leaves a depth of 1.
  busy_ += busy ? 1 : -1;
  records_.push_back({"Busy", {}, busy ? "on" : "off", MsgIcon::kNone, false});
}

}  // namespace qv::sim
