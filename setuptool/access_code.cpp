/*
 * Turns an access code into a setting string and checks typed text against such a string. Both go
 * through Derive, so the same code, salt and iteration count give the same 32 bytes. Salt and
 * count travel inside the setting, but a change to Normalised or Derive can stop stored settings
 * from matching.
 */
#include "access_code.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include "platform/settings.h"

namespace qv::setuptool {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// Derivation time grows with the count, so this bounds how long a configured setting can keep a
// check busy.
constexpr int kMostIterations = 10000000;

QByteArray Normalised(const QString& code) { return code.trimmed().toCaseFolded().toUtf8(); }

QByteArray Derive(const QString& code, const QByteArray& salt, int iterations) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, Normalised(code), salt, iterations,
                                            kHashBytes);
}

}  // namespace

std::string MakeAccessCodeSetting(const QString& code, int iterations) {
  QByteArray salt(kSaltBytes, '\0');
  // The salt is filled as 32-bit numbers, four for 16 bytes, so kSaltBytes has to stay a multiple
  // of 4.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
  return "pbkdf2-sha256:" + std::to_string(iterations) + ":" + salt.toHex().toStdString() + ":" +
         Derive(code, salt, iterations).toHex().toStdString();
}

bool AccessCodeMatches(const QString& typed, const std::string& setting) {
  const QList<QByteArray> parts = QByteArray::fromStdString(setting).trimmed().split(':');
  if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return false;
  bool ok = false;
  const int iterations = parts[1].toInt(&ok);
  if (!ok || iterations < 1 || iterations > kMostIterations) return false;
  const QByteArray salt = QByteArray::fromHex(parts[2]);
  const QByteArray hash = QByteArray::fromHex(parts[3]);
  // Blank text is refused even when the setting was made from a blank code.
  if (salt.isEmpty() || hash.size() != kHashBytes || Normalised(typed).isEmpty()) return false;
  const QByteArray derived = Derive(typed, salt, iterations);
  // Every byte compared, whatever the first difference.
  unsigned char differ = 0;
  for (int i = 0; i < kHashBytes; ++i) differ |= static_cast<unsigned char>(derived[i] ^ hash[i]);
  return differ == 0;
}

std::optional<std::string> ConfiguredAccessCode() { return platform::Setting("Tickbench", "AccessCode"); }

}  // namespace qv::setuptool
