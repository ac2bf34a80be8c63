// The serial-number log (Serialback.txt by default) is a text file anyone may edit: whatever it
// holds, looking a serial up in it ends with an answer, and a serial the tool has just appended
// is found there whenever the file reads as text.
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "link_helpers.h"
#include "serial_page.h"
#include "text/text_file.h"

namespace {

// The log in a private temporary folder, removed when the process ends.
std::filesystem::path LogPath() {
  static std::filesystem::path folder;
  if (folder.empty()) {
    std::string path = (std::filesystem::temp_directory_path() / "fuzz_serial_log.XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr) std::abort();
    folder = path;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
  }
  return folder / "Serialback.txt";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv::setuptool;
  if (size < 1) return 0;
  // A serial of 2 to 15 letters and digits, as the page lets through, then the file's bytes.
  const size_t length = std::min<size_t>(2 + data[0] % 14, size - 1);
  QString serial;
  for (size_t i = 1; i <= length; ++i) serial += QLatin1Char("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[data[i] % 36]);
  const std::filesystem::path log = LogPath();
  {
    std::ofstream out(log, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1 + length), static_cast<std::streamsize>(size - 1 - length));
  }
  volatile bool held = SerialLogHolds(log, serial);
  (void)held;
  const bool readable = qv::text::ReadGbkLines(log).has_value();
  AppendLineToFile(SerialLogLine(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)), serial), log);
  if (readable && !SerialLogHolds(log, serial)) __builtin_trap();
  return 0;
}
