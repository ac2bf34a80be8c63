// Small routines every control shares: the result beep, byte blocks to and from the server's
// byte arrays, the host folder, the message helper, the half-hour time edit, the language
// setting and text translation, the version comparison. All run on the UI thread.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <optional>

#include "controls/control_frame.h"
#include "controls/device_server.h"
#include "uiservices/ui_services.h"

class QLineEdit;

namespace qv::controls {

// A step's code from its server call: the call's own code, or the step's failure value when the
// call was raised (the step catches the failure and reports its own value).
inline int32_t StepCode(const CallResult& call, int32_t failure_value) {
  return call.raised() ? failure_value : call.code();
}

// A raised call goes on to the host as the member's error (its HRESULT and message); otherwise
// the call's code.
inline int32_t ThrowIfRaised(const CallResult& call) {
  if (call.raised()) throw RaisedError(call.code(), call.message());
  return call.code();
}

// What a member that opens the device first says when the open fails.
inline const QString& ConnectFailedText() {
  static const QString text = QString::fromUtf8("连接设备失败");
  return text;
}

// What a member gathers from its steps: the failure texts, appended as they are (no
// separators; most end in a comma), and the code of the last failing step. A member hands it
// to the host by replacing ErrMsg (ReplaceErrMsg) or appending to the text the host passed in
// (AppendToErrMsg), and by Result.
class Outcome {
 public:
  Outcome() = default;
  explicit Outcome(int32_t initial_result) : result_(initial_result) {}

  // A step's code: nonzero appends `failure_text` and becomes the result; a step that is not
  // reported changes nothing. True when the step failed (reported or not).
  bool Step(int32_t code, const QString& failure_text, bool reported = true) {
    if (code == 0) return false;
    if (reported) Fail(code, failure_text);
    return true;
  }
  // A failure outside the steps (a check, a refused input): its text is appended, its code kept.
  void Fail(int32_t code, const QString& text) {
    text_ += text;
    result_ = code;
    failed_ = true;
  }
  void SetResult(int32_t code) { result_ = code; }

  int32_t result() const { return result_; }
  const QString& text() const { return text_; }
  // True once a reported step or Fail has recorded a failure.
  bool failed() const { return failed_; }

  void ReplaceErrMsg(QString& ErrMsg) const { ErrMsg = text_; }
  void AppendToErrMsg(QString& ErrMsg) const { ErrMsg += text_; }

 private:
  int32_t result_ = 0;
  QString text_;
  bool failed_ = false;
};

// Sounds 2500 Hz for 1000 ms when `code` is nonzero, else for 100 ms; gives the code back.
int32_t BeepResult(IUiServices& ui, int32_t code);

// `n` bytes as the server's byte array.
QByteArray BufferToVariant(const void* bytes, qsizetype n);
// Copies the array's bytes into `dest`: `n` of them, or all when the array is shorter; the rest
// of `dest` keeps its bytes. A value that is no byte array leaves `dest` untouched.
void VariantToBuffer(const QVariant& value, void* dest, qsizetype n);
// A new buffer of `n` bytes filled as VariantToBuffer fills one, its bytes past a shorter array
// zero; nullopt when the value is no byte array or an empty one.
std::optional<QByteArray> VariantToNewBuffer(const QVariant& value, qsizetype n);

// The folder that stands for the host program's folder (the settings' data folder), with a
// trailing separator.
QString GetExeFolder();

struct ControlContext;
// The folder the control takes for the current directory: the one the context names, else the
// process's working directory; with a trailing separator. A control fixes it at its creation.
QString CurrentFolder(const ControlContext& context);
// Files the controls keep in that folder: the display designer's options.ini, the font library
// files (big_font.bin or small_font.bin under font/) and the card-list manager's TimeClock.ini
// (its column keys; the language and import settings stay in the host folder's one). File dialogs
// start in the folder itself.
QString OptionsIniPath(const ControlContext& context);
QString FontFilePath(const ControlContext& context, bool big_font);
QString CardListIniPath(const ControlContext& context);

// The message helper: a system beep first, then by `kind` (any case): "OK" a box captioned
// "通知", "ERR" a box captioned "ERROR" (both of no owner window, true), "YN" an OK/Cancel
// confirmation with the information icon (true for OK); any other kind shows nothing (false).
bool ShowMsg(IUiServices& ui, const QString& text, const QString& kind);

// The half-hour normaliser of "hh:mm" time edits: hours that are no number or above 24 become
// "00", minutes become "30" from 30 on and "00" below.
QString NormaliseHalfHour(const QString& text);
// Normalises the edit's text in place; true.
bool CheckHalfHour(QLineEdit& edit);

// The library-wide language value: "CHS", "CHT" or whatever the settings file holds; empty until
// the first control is created.
QString LanguageValue();
void SetLanguageValue(const QString& value);
// A "Language" value as read (default "CHS") to the language value: "AUTO" in any case becomes
// "CHT" for a traditional-Chinese locale (zh_TW, zh_HK, zh_MO), else "CHS"; any other text stays.
QString ResolveLanguage(const QString& value, const QString& locale_name);
// Reads [Settings] Language of TimeClock.ini in the host folder and sets the language value.
void LoadLanguageSetting();
// The text in traditional characters (GBK to Big5 and back to text) when the language value is
// exactly "CHT"; otherwise unchanged.
QString TranslateText(const QString& text);
// Whether texts exchanged with devices are shown in traditional characters ([Controls]
// TraditionalText, default off).
bool TraditionalDeviceText();
// A device text as the server hands it over, as shown: in traditional characters under
// TraditionalDeviceText() (those Big5 lacks as '?'), else unchanged but for characters GBK lacks.
QString FromDeviceText(const QString& text);
// A shown text as it goes to the server for the device: through Big5 to GBK traditional
// characters under TraditionalDeviceText(), else as GBK holds it.
QString ToDeviceText(const QString& text);

// True when `device`, rounded to two decimals (half to even), is not below `required` rounded
// the same way.
bool VersionAtLeast(double required, double device);
inline int32_t BoolToInt(bool value) { return value ? 1 : 0; }

// Sunday first.
const QStringList& WeekdayNames();

// TimeClock.ini in the host folder, and its reader and writer of GBK texts.
QString TimeClockIniPath();
QString ReadIniText(const QString& path, const QString& section, const QString& key, const QString& fallback);
bool WriteIniText(const QString& path, const QString& section, const QString& key, const QString& value);

}  // namespace qv::controls
