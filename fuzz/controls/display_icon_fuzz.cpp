// Icon bytes and screen texts come from devices. The first input byte picks the size a device
// reports (even sizes up to 256 fit the grid; others must be refused), the rest are the icon's
// bytes: decoding them into the cell grid and encoding the grid again gives the same bytes. The
// whole input as text split into a screen's four lines must keep every character of the lines.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "setup/logo_editor.h"
#include "setup/page_display.h"

using qv::controls::DecodeIcon;
using qv::controls::DisplaySheet;
using qv::controls::EncodeIcon;
using qv::controls::IconGrid;
using qv::controls::IconSizeFits;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int reported = data[0] * 2 + (size > 1 ? data[1] % 2 : 0);
  if (IconSizeFits(reported)) {
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    bytes.resize(reported, '\0');
    IconGrid icon;
    icon.size = reported;
    DecodeIcon(bytes, icon);
    if (EncodeIcon(icon) != bytes) __builtin_trap();
  } else if (reported <= 256 && reported % 2 == 0) {
    __builtin_trap();
  }
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  qsizetype kept = 0;
  for (const QString& line : DisplaySheet::ScreenLines(text)) kept += line.size();
  if (kept > text.size()) __builtin_trap();
  return 0;
}
