// Everything a screen shows or asks of the user, and the few machine services it uses (beeper,
// clock, busy cursor, removable media), behind one interface: the controls and the setup tool
// both take it. Production uses the Qt implementation; tests hand a scripted one that answers
// from a queue and records all it was asked to show.
#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>


// MakeQtUiServices stays visible in the shared libraries that link this one (QuorvanexX hands it
// to hosts).
#define QV_UI_SERVICES_EXPORT __attribute__((visibility("default")))

class QDialog;
class QWidget;

namespace qv::controls {

enum class MsgIcon { kNone, kInformation, kWarning, kError, kQuestion };

class IUiServices {
 public:
  virtual ~IUiServices() = default;

  // A message box with an OK button. `owner` may be nullptr (a box of no window).
  virtual void MessageBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool AskYesNo(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon) = 0;
  // A confirmation with OK and Cancel; true for OK.
  virtual bool AskOkCancel(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon) = 0;
  // A one-line input; nullopt when cancelled.
  virtual std::optional<QString> InputBox(QWidget* owner, const QString& caption, const QString& prompt,
                                          const QString& initial) = 0;
  // File dialogs; empty when cancelled. `filter` in Qt's form ("Text (*.txt)").
  virtual QString OpenFileName(QWidget* owner, const QString& caption, const QString& folder, const QString& filter) = 0;
  virtual QString SaveFileName(QWidget* owner, const QString& caption, const QString& folder, const QString& filter) = 0;
  // A save dialog for a file the caller appends to: choosing an existing file asks nothing, as
  // it is kept, not replaced.
  virtual QString AppendFileName(QWidget* owner, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
  // Shows a modal dialog the control built and returns its result (QDialog::Accepted ...).
  // Every modal dialog of the controls goes through here.
  virtual int ExecDialog(QDialog& dialog) = 0;

  // A tone of `frequency` Hz for `ms` milliseconds; the system's default beep.
  virtual void Beep(int frequency, int ms) = 0;
  virtual void SystemBeep() = 0;
  virtual QDateTime Now() = 0;
  // Lets the waiting events through once, without waiting for more: the controls' long device
  // loops call it once per record so the window repaints and a stop or close gets in.
  virtual void ProcessEvents() = 0;
  // Waits `ms` milliseconds without letting events through (the loops' short sleeps).
  virtual void Pause(int ms) = 0;
  // Busy cursor on (nested calls count) and off.
  virtual void SetBusy(bool busy) = 0;
  // Root paths of the mounted removable media (USB sticks).
  virtual QStringList RemovableMedia() = 0;
};

// The production implementation on Qt's dialogs and event loop. The beeper is the plain system
// beep: a desktop has no way to choose a tone's frequency. Making it loads Qt's own Chinese texts
// (LoadQtChineseTexts).
QV_UI_SERVICES_EXPORT std::shared_ptr<IUiServices> MakeQtUiServices();

// Installs Qt's Chinese translations (qtbase_zh_CN from Qt's translations folder) into the
// running application once, so Qt's own buttons and dialogs speak the screens' language. False
// when there is no application yet or the translations are not installed (Qt's English stays).
QV_UI_SERVICES_EXPORT bool LoadQtChineseTexts();

}  // namespace qv::controls
