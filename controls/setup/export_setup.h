// The settings export: the setup control's cache lines (the values last read from the device,
// alternately an upper-cased key and its value, in cache order) saved as a text file for the
// host. TFDevSetup::ExportSetup gives Result = ExportSettingLines(cache lines, FileName).
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

namespace qv::controls {

// The folder part of a file name: everything before its last "/" or "\"; empty when it has
// neither.
QString ExportFolderPart(const QString& file_name);

// Saves `lines` to `file_name` in GBK, each followed by CR LF (a CR inside a value stays inside its
// line), replacing an existing file. The file's folder is made when missing, one level only.
// 0 when the file was written; -1 when the name has no folder part, the folder cannot be made or
// the file cannot be written.
int32_t ExportSettingLines(const QStringList& lines, const QString& file_name);

}  // namespace qv::controls
