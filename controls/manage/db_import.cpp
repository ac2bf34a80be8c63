/*
 * Keeps the settings of a database import in one section of an ini file and quotes names and
 * values for the SQL and connection strings. Loading and saving go key by key through Read and
 * Write, and the password takes a detour through the value protector so that it is stored sealed.
 * Loading can therefore also write to the ini, when it finds a password that is not sealed.
 */
#include "manage/db_import.h"

#include <optional>

#include "controls/control_helpers.h"
#include "platform/protected_values.h"

namespace qv::controls {

// Doubling the closing bracket keeps it from ending the identifier early: a]b becomes [a]]b].
QString QuoteSqlIdentifier(const QString& name) {
  QString quoted = name;
  quoted.replace(QLatin1Char(']'), QStringLiteral("]]"));
  return QLatin1Char('[') + quoted + QLatin1Char(']');
}

// Inside braces a semicolon does not end the value; only } needs doubling, so p;w}x becomes
// {p;w}}x}.
QString QuoteConnectionValue(const QString& value) {
  QString quoted = value;
  quoted.replace(QLatin1Char('}'), QStringLiteral("}}"));
  return QLatin1Char('{') + quoted + QLatin1Char('}');
}

namespace {

std::optional<platform::ValueProtector> Protector() {
  return platform::ValueProtector::Open(platform::ValueProtector::DefaultKeyFile());
}

QString Read(const QString& ini, const char* key, const QString& fallback) {
  return ReadIniText(ini, QString::fromLatin1(kDbImportSection), QString::fromLatin1(key), fallback);
}

bool Write(const QString& ini, const char* key, const QString& value) {
  return WriteIniText(ini, QString::fromLatin1(kDbImportSection), QString::fromLatin1(key), value);
}

// The sealed form of a password, or nullopt when the key cannot be had.
std::optional<QString> Sealed(const QString& password) {
  const auto protector = Protector();
  if (!protector) return std::nullopt;
  // Both conversions use UTF-8, so a password with non-ASCII characters keeps them.
  return QString::fromStdString(protector->Seal(password.toStdString()));
}

}  // namespace

DbImportSettings LoadDbImportSettings(const QString& ini) {
  DbImportSettings s;
  s.edServerName = Read(ini, "edServerName", s.edServerName);
  s.edSQLUser = Read(ini, "edSQLUser", s.edSQLUser);
  const QString trust = Read(ini, "cbTrust", QStringLiteral("0")).trimmed();
  // " TRUE " counts as set, while "yes" or "2" does not.
  s.cbTrust = trust == QLatin1String("1") || trust.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
  s.cbDBName = Read(ini, "cbDBName", s.cbDBName);
  s.cbTableName = Read(ini, "cbTableName", s.cbTableName);
  s.cbCardNo = Read(ini, "cbCardNo", s.cbCardNo);
  s.cbEmpNo = Read(ini, "cbEmpNo", s.cbEmpNo);
  s.cbEmpName = Read(ini, "cbEmpName", s.cbEmpName);
  const QString driver = Read(ini, "OdbcDriver", QString()).trimmed();
  // A blank entry keeps the default driver. SaveDbImportSettings does not write this key.
  if (!driver.isEmpty()) s.driver = driver;

  const QString stored = Read(ini, "edSQLPass", QString());
  const std::string bytes = stored.toStdString();
  if (platform::ValueProtector::IsSealed(bytes)) {
    const auto protector = Protector();
    const auto clear = protector ? protector->Reveal(bytes) : std::nullopt;
    // When the key is unavailable or the value cannot be revealed, the password keeps its default
    // and the stored value stays untouched.
    if (clear) s.edSQLPass = QString::fromStdString(*clear);
  } else if (!stored.isEmpty()) {
    // Written in clear text before: taken as it is, and stored sealed from now on.
    s.edSQLPass = stored;
    if (const auto sealed = Sealed(stored)) Write(ini, "edSQLPass", *sealed);
  }
  return s;
}

bool SaveDbImportSettings(const QString& ini, const DbImportSettings& s) {
  bool ok = Write(ini, "edServerName", s.edServerName) && Write(ini, "edSQLUser", s.edSQLUser);
  // Without the key the password is not kept at all (a clear value stored before is dropped).
  const auto sealed = Sealed(s.edSQLPass);
  // A missing key does not make the save fail: the result reports the writes alone.
  ok = Write(ini, "edSQLPass", sealed ? *sealed : QString()) && ok;
  // Write stands left of && so that an earlier failure does not keep the remaining keys from being
  // written.
  ok = Write(ini, "cbTrust", s.cbTrust ? QStringLiteral("1") : QStringLiteral("0")) && ok;
  ok = Write(ini, "cbDBName", s.cbDBName) && ok;
  ok = Write(ini, "cbTableName", s.cbTableName) && ok;
  ok = Write(ini, "cbCardNo", s.cbCardNo) && ok;
  ok = Write(ini, "cbEmpNo", s.cbEmpNo) && ok;
  ok = Write(ini, "cbEmpName", s.cbEmpName) && ok;
  return ok;
}

}  // namespace qv::controls
