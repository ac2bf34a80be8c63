/*
 * Gathers the conversions, paths and settings that the controls share. Text is UTF-16 in QString
 * on this side and crosses to the GBK, device-text and INI functions as byte strings. One
 * process-wide language value steers TranslateText: LoadLanguageSetting reads it from the INI
 * file, with ResolveLanguage settling AUTO from the system locale, and until it or
 * SetLanguageValue has run, text passes untranslated. Paths are built by appending to folders that
 * end in a slash.
 */
#include "controls/control_helpers.h"

#include <QLineEdit>
#include <QLocale>
#include <cmath>
#include <cstring>

#include "controls/control_registry.h"
#include "gbbig5/gb2big5.h"
#include "platform/codepage.h"
#include "platform/settings.h"
#include "text/gbk_text.h"
#include "text/text_file.h"

namespace qv::controls {
namespace {

QString& Language() {
  static QString value;
  return value;
}

std::string ToGbk(const QString& text) { return qv::text::ToGbk(text.toStdString()); }
QString FromCodePage(std::string_view bytes, unsigned code_page) {
  const std::u16string wide = platform::MultiByteToWide(code_page, bytes);
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

}  // namespace

int32_t BeepResult(IUiServices& ui, int32_t code) {
  ui.Beep(2500, code != 0 ? 1000 : 100);
  return code;
}

QByteArray BufferToVariant(const void* bytes, qsizetype n) {
  // A null pointer with a positive n still gives n zero bytes, so the size holds.
  if (n <= 0 || bytes == nullptr) return QByteArray(n > 0 ? n : 0, '\0');
  return QByteArray(static_cast<const char*>(bytes), n);
}

// Copies at most n bytes and leaves the rest of dest as it was: with 10 bytes and n = 16, the last
// 6 keep their content. A value that is not a byte array changes nothing.
void VariantToBuffer(const QVariant& value, void* dest, qsizetype n) {
  if (dest == nullptr || n <= 0 || value.metaType() != QMetaType::fromType<QByteArray>()) return;
  const QByteArray bytes = value.toByteArray();
  std::memcpy(dest, bytes.constData(), static_cast<size_t>(std::min(n, bytes.size())));
}

// Unlike VariantToBuffer, this pads with zeros up to n and reports a wrong type or an empty array
// as nullopt.
std::optional<QByteArray> VariantToNewBuffer(const QVariant& value, qsizetype n) {
  if (value.metaType() != QMetaType::fromType<QByteArray>() || value.toByteArray().isEmpty() || n < 0)
    return std::nullopt;
  QByteArray buffer(n, '\0');
  VariantToBuffer(value, buffer.data(), n);
  return buffer;
}

QString GetExeFolder() {
  QString folder = QString::fromStdString(platform::DataDir().string());
  if (!folder.endsWith('/')) folder += '/';
  return folder;
}

QString CurrentFolder(const ControlContext& context) {
  QString folder = context.current_folder;
  if (folder.isEmpty()) folder = QString::fromStdString(platform::WorkingDir().string());
  if (!folder.endsWith('/')) folder += '/';
  return folder;
}

QString OptionsIniPath(const ControlContext& context) { return CurrentFolder(context) + QStringLiteral("options.ini"); }

QString FontFilePath(const ControlContext& context, bool big_font) {
  return CurrentFolder(context) + (big_font ? QStringLiteral("font/big_font.bin") : QStringLiteral("font/small_font.bin"));
}

// The same file name as in TimeClockIniPath, but in the control's current folder instead of the
// data folder.
QString CardListIniPath(const ControlContext& context) { return CurrentFolder(context) + QStringLiteral("TimeClock.ini"); }

bool ShowMsg(IUiServices& ui, const QString& text, const QString& kind) {
  ui.SystemBeep();
  const QString k = kind.toUpper();
  if (k == QLatin1String("OK")) {
    ui.MessageBox(nullptr, text, QStringLiteral("通知"), MsgIcon::kNone);
    return true;
  }
  if (k == QLatin1String("ERR")) {
    ui.MessageBox(nullptr, text, QStringLiteral("ERROR"), MsgIcon::kNone);
    return true;
  }
  // This kind returns the user's answer; an unknown kind beeps and returns false without a
  // message.
  if (k == QLatin1String("YN")) return ui.AskOkCancel(nullptr, text, QString(), MsgIcon::kInformation);
  return false;
}

// Rounds HH:MM down to the half hour: 08:45 gives 08:30. Hours that are not a number or exceed 24
// become 00, so 25:10 turns into 00:10 first and then into 00:00.
QString NormaliseHalfHour(const QString& text) {
  QString t = text;
  bool ok = false;
  const int hours = t.left(2).toInt(&ok);
  if (!ok || hours > 24) t = QStringLiteral("00") + t.mid(2, 3);
  const int minutes = t.mid(3, 2).toInt(&ok);
  return t.left(3) + ((ok && minutes >= 30) ? QStringLiteral("30") : QStringLiteral("00"));
}

bool CheckHalfHour(QLineEdit& edit) {
  edit.setText(NormaliseHalfHour(edit.text()));
  return true;
}

QString LanguageValue() { return Language(); }
void SetLanguageValue(const QString& value) { Language() = value; }

// Only AUTO, in upper or lower case, looks at the locale: zh_HK gives CHT and en_US gives CHS.
// Another value is returned as it stands.
QString ResolveLanguage(const QString& value, const QString& locale_name) {
  if (value.toUpper() != QLatin1String("AUTO")) return value;
  static const QStringList traditional = {QStringLiteral("zh_TW"), QStringLiteral("zh_HK"), QStringLiteral("zh_MO")};
  for (const QString& l : traditional)
    if (locale_name.startsWith(l)) return QStringLiteral("CHT");
  return QStringLiteral("CHS");
}

void LoadLanguageSetting() {
  const QString value = ReadIniText(TimeClockIniPath(), QStringLiteral("Settings"), QStringLiteral("Language"),
                                    QStringLiteral("CHS"));
  SetLanguageValue(ResolveLanguage(value, QLocale::system().name()));
}

QString TranslateText(const QString& text) {
  if (LanguageValue() != QLatin1String("CHT")) return text;
  // GBToBig5 works on GBK bytes, hence the trip from UTF-16 to GBK, to Big5 and back.
  const ByteText big5 = GB2Big5::GBToBig5(ToGbk(text));
  return FromCodePage(big5, platform::kCodePageBig5);
}

bool TraditionalDeviceText() { return qv::text::TraditionalDeviceText(); }

QString FromDeviceText(const QString& text) {
  return QString::fromStdString(qv::text::FromDeviceText(qv::text::ToGbk(text.toStdString())));
}

QString ToDeviceText(const QString& text) {
  return QString::fromStdString(qv::text::FromGbk(qv::text::ToDeviceText(text.toStdString())));
}

// Compares whole hundredths, so tiny errors in binary fractions do not matter: for a required 2.3,
// a device at 2.296 counts as 230 and passes, while 2.294 counts as 229 and fails.
bool VersionAtLeast(double required, double device) {
  // nearbyint rounds half to even in the default rounding mode.
  return std::nearbyint(device * 100.0) >= std::nearbyint(required * 100.0);
}

// Index 0 is Sunday, so QDate's dayOfWeek, 1 for Monday to 7 for Sunday, needs modulo 7.
const QStringList& WeekdayNames() {
  static const QStringList names = {QStringLiteral("星期日"), QStringLiteral("星期一"), QStringLiteral("星期二"),
                                    QStringLiteral("星期三"), QStringLiteral("星期四"), QStringLiteral("星期五"),
                                    QStringLiteral("星期六")};
  return names;
}

QString TimeClockIniPath() { return GetExeFolder() + QStringLiteral("TimeClock.ini"); }

QString ReadIniText(const QString& path, const QString& section, const QString& key, const QString& fallback) {
  return QString::fromStdString(
      qv::text::ReadIniText(path.toStdString(), section.toStdString(), key.toStdString(), fallback.toStdString()));
}

bool WriteIniText(const QString& path, const QString& section, const QString& key, const QString& value) {
  return qv::text::WriteIniText(path.toStdString(), section.toStdString(), key.toStdString(), value.toStdString());
}

}  // namespace qv::controls
