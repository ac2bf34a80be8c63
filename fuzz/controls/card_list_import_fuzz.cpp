// The card-list manager imports a tab-separated text file the user picks: whatever its bytes,
// every line gives trimmed fields (three or more) or is skipped, and the access right of a row
// is a whole number, none, or refused with a reason.
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz_file.h"
#include "manage/flistcardmgr.h"
#include "manage/import_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv::controls;
  QString error;
  const auto lines = ReadGbkTextLines(QString::fromStdString(WriteFuzzFile("list.txt", data, size)), &error);
  if (!lines) {
    if (error.isEmpty()) __builtin_trap();
    return 0;
  }
  for (const QString& line : *lines) {
    const auto fields = CardListImportFields(line);
    if (!fields) continue;
    if (fields->size() < 3) __builtin_trap();
    for (const QString& field : *fields) {
      if (field != field.trimmed()) __builtin_trap();
    }
    std::optional<int32_t> right;
    QString reason;
    if (!ImportedRight(*fields, &right, &reason) && reason.isEmpty()) __builtin_trap();
  }
  return 0;
}
