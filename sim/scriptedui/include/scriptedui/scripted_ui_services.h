// UI services for tests: every question is answered from a queue the test fills, a modal dialog
// is handed to a callback that may fill and accept it, and everything shown is recorded so the
// test can assert it. An empty queue answers "no" / cancel and counts the question unanswered.
// Time is the test's: Now() moves only by Pause, Advance and SetNow, and a loop's ProcessEvents
// runs the test's hook, which may press a stop button or close the control mid-loop.
#pragma once
#include <QDateTime>
#include <deque>
#include <functional>
#include <vector>

#include "uiservices/ui_services.h"

namespace qv::sim {

struct UiAnswer {
  enum class Kind { kYes, kNo, kText, kCancel, kDialog };
  Kind kind = Kind::kNo;
  QString text;
  std::function<int(QDialog&)> dialog;

  static UiAnswer Yes() { return {Kind::kYes, {}, {}}; }
  static UiAnswer No() { return {Kind::kNo, {}, {}}; }
  static UiAnswer Text(QString t) { return {Kind::kText, std::move(t), {}}; }
  static UiAnswer Cancel() { return {Kind::kCancel, {}, {}}; }
  // Called with the dialog; returns its result (QDialog::Accepted ...).
  static UiAnswer Dialog(std::function<int(QDialog&)> f) { return {Kind::kDialog, {}, std::move(f)}; }
};

// One thing the control showed or did: kind ("MessageBox", "AskYesNo", "AskOkCancel",
// "InputBox", "OpenFileName", "SaveFileName", "AppendFileName", "ExecDialog", "Beep", "SystemBeep",
// "Busy"),
// caption, text, icon and whether an owner window was given.
struct UiRecord {
  QString kind;
  QString caption;
  QString text;
  controls::MsgIcon icon = controls::MsgIcon::kNone;
  bool owned = false;
  QString Text() const { return kind + ": " + caption + ": " + text; }
};

class ScriptedUiServices final : public controls::IUiServices {
 public:
  void Answer(UiAnswer answer) { answers_.push_back(std::move(answer)); }

  const std::vector<UiRecord>& records() const { return records_; }
  QStringList RecordTexts() const;
  void ClearRecords() { records_.clear(); }
  int unanswered() const { return unanswered_; }
  size_t pending_answers() const { return answers_.size(); }

  void SetNow(const QDateTime& now) { now_ = now; }
  // Moves Now() on by `ms` milliseconds, as time passing outside the control would.
  void Advance(qint64 ms) { now_ = now_.addMSecs(ms); }

  // Called by every ProcessEvents with the number of the call (1 for the first). Qt's own event
  // loop is not run: a hook that needs posted events delivered sends them itself.
  void SetProcessEventsHook(std::function<void(int call)> hook) { process_events_hook_ = std::move(hook); }
  int process_events_calls() const { return process_events_calls_; }
  // Milliseconds the control has paused in all.
  qint64 paused_ms() const { return paused_ms_; }
  void SetRemovableMedia(const QStringList& roots) { media_ = roots; }
  int busy_depth() const { return busy_; }

  void MessageBox(QWidget* owner, const QString& text, const QString& caption, controls::MsgIcon icon) override;
  bool AskYesNo(QWidget* owner, const QString& text, const QString& caption, controls::MsgIcon icon) override;
  bool AskOkCancel(QWidget* owner, const QString& text, const QString& caption, controls::MsgIcon icon) override;
  std::optional<QString> InputBox(QWidget* owner, const QString& caption, const QString& prompt,
                                  const QString& initial) override;
  QString OpenFileName(QWidget* owner, const QString& caption, const QString& folder, const QString& filter) override;
  QString SaveFileName(QWidget* owner, const QString& caption, const QString& folder, const QString& filter) override;
  QString AppendFileName(QWidget* owner, const QString& caption, const QString& folder, const QString& filter) override;
  int ExecDialog(QDialog& dialog) override;
  void Beep(int frequency, int ms) override;
  void SystemBeep() override;
  QDateTime Now() override { return now_; }
  void ProcessEvents() override;
  // Moves Now() on by `ms` at once; nothing waits.
  void Pause(int ms) override;
  void SetBusy(bool busy) override;
  QStringList RemovableMedia() override { return media_; }

 private:
  // The next answer when it is of one of the kinds; nullopt (and one more unanswered) otherwise.
  std::optional<UiAnswer> Next(std::initializer_list<UiAnswer::Kind> kinds);

  std::deque<UiAnswer> answers_;
  std::vector<UiRecord> records_;
  int unanswered_ = 0;
  int busy_ = 0;
  QDateTime now_ = QDateTime(QDate(2024, 1, 1), QTime(8, 0));
  std::function<void(int)> process_events_hook_;
  int process_events_calls_ = 0;
  qint64 paused_ms_ = 0;
  QStringList media_;
};

}  // namespace qv::sim
