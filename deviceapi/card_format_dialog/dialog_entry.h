// The library's one entry, which the device API looks up after loading it.
#pragma once
#include <cstdint>

#include <QString>

// Shows the card-format dialog modally on the calling thread and returns when it closes: 0.
// When it cannot be shown (no display, a host application object of another kind, a call off
// the host's UI thread) it returns at once with 1 and the reason, NUL-terminated, in `why`.
extern "C" __attribute__((visibility("default"))) int32_t QvRunCardFormatDialog(char* why, int32_t why_size);

namespace qv::carddialog {

// Why no window can be shown when this library has to make the application object itself;
// empty when a display is there. Reads the environment the way Qt's platform choice does.
QString MissingDisplay();

}  // namespace qv::carddialog
