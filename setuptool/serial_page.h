// The serial page's rules: the serial a set accepts, the log of set serials, and the device
// types with their values.
#pragma once
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace qv::setuptool {

inline constexpr int kSerialMinLength = 2;
inline constexpr int kSerialMaxLength = 15;

// The message a set refuses with (empty when the input is fine): `serial` and `file` as typed,
// `save` whether the set is logged to `file`.
QString SerialInputProblem(const QString& serial, bool save, const QString& file);
// True when some line of the log holds `serial` (also inside a longer one).
bool SerialLogHolds(const std::filesystem::path& log, const QString& serial);
// The log's line for a set: the time "yyyy-MM-dd hh:mm:ss.zzz", two blanks, the serial.
QString SerialLogLine(const QDateTime& when, const QString& serial);

// Device types of the type list ("QVK68", "QVK64", "QVK20") and their values 17, 19 and 1; a
// name not in the list sets QVK20's.
int32_t DeviceTypeValue(const QString& name);
// The list's name for a read value; nullopt for another value.
std::optional<QString> DeviceTypeName(int32_t value);
// The model a set type stands for in the device list ("K68", "K64", "K20").
QString DeviceTypeModel(const QString& name);

}  // namespace qv::setuptool
