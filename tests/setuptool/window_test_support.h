// Search results for the setup tool's window tests: TLanDeviceInfo records packed as the device
// API packs them (259 bytes each, texts NUL-padded within their widths).
#pragma once
#include <QDir>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "lan_devices.h"

// Texts in test failures as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace qv::setuptool::test {

struct LanRecord {
  int32_t clock_id;
  const char* ip;
  const char* mac;
  const char* mask;
  const char* gateway;
  int32_t port;
  int32_t model_code;
  const char* serial;  // up to 16 characters: 16 fill the field without a NUL
};

// Model code 63 (0x3F, '?') right after a full 16-character serial: a reader that runs past the
// serial's width shows it.
inline constexpr LanRecord kFrontDoor{10, "127.0.0.5", "00-1A-2B-3C-4D-5E", "255.0.0.0", "127.0.0.1", 5000, 63,
                                      "0123456789ABCDEF"};
inline constexpr LanRecord kCanteen{0x1234, "127.0.0.6", "00-1A-2B-3C-4D-5F", "255.0.0.0", "127.0.0.1", 4001, 20,
                                    "QV7"};

inline void PutText(uint8_t* at, size_t width, const char* text) {
  std::memcpy(at, text, std::min(std::strlen(text), width));
}
inline void PutInt32(uint8_t* at, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A whole 66,304-byte search buffer holding the records first, zeros after them.
inline std::vector<uint8_t> SearchBuffer(const std::vector<LanRecord>& records) {
  std::vector<uint8_t> buffer(kLanSearchBufferSize, 0);
  for (size_t i = 0; i < records.size(); ++i) {
    uint8_t* r = buffer.data() + i * kLanDeviceInfoSize;
    const LanRecord& d = records[i];
    PutText(r + 16, 16, d.serial);
    PutInt32(r + 32, d.model_code);
    PutText(r + 65, 21, d.mac);
    PutText(r + 86, 16, d.mask);
    PutText(r + 102, 16, d.gateway);
    PutInt32(r + 123, d.clock_id);
    PutText(r + 135, 16, d.ip);
    PutInt32(r + 151, d.port);
  }
  return buffer;
}

// Renders the widget into a PNG in the build's screenshot folder ($QV_SCREENSHOT_DIR, else the
// system's temporary folder); the path written, empty when it could not be.
inline QString SaveScreenshot(QWidget& widget, const QString& name) {
  QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
  if (folder.isEmpty()) folder = QDir::tempPath();
  const QString path = folder + "/" + name;
  return widget.grab().save(path, "PNG") ? path : QString();
}

}  // namespace qv::setuptool::test
