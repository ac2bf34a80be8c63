// The setup control's export of its setting cache.
#include "setup/export_setup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "setup/fdevsetup.h"
#include "text/text_file.h"

namespace qv::controls {

QString ExportFolderPart(const QString& file_name) {
  // An absent separator gives -1, so the larger index is the later of the two kinds: "C:\a/b.txt"
  // gives 4 and the folder "C:\a".
  const qsizetype cut = std::max(file_name.lastIndexOf(QLatin1Char('/')), file_name.lastIndexOf(QLatin1Char('\\')));
  return cut < 0 ? QString() : file_name.left(cut);
}

int32_t ExportSettingLines(const QStringList& lines, const QString& file_name) {
  QString folder = ExportFolderPart(file_name);
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // The folder comes first, since the file is written into it. This failure and a failed write
  // share the code -1.
  if (!text::EnsureFolder(folder.toStdString())) return -1;
  QString path = file_name;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(lines.size()));
  for (const QString& line : lines) out.push_back(line.toStdString());
  return text::WriteGbkLines(path.toStdString(), out) ? 0 : -1;
}

// Takes the cache as it stands, without asking the device. Result is assigned only once the export
// returns.
MemberStatus TFDevSetup::ExportSetup(const QString& FileName, int& Result) {
  return Guard([&] { Result = ExportSettingLines(cache_.Lines(), FileName); });
}

}  // namespace qv::controls
