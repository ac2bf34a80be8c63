// What the driver shows or sounds goes to the host's error sink (see old_events.h).
#pragma once
#include <cstdint>
#include <string>

namespace qv {

// In place of a message box: the caller waits until the sink has handled it.
void ShowOldMessage(const std::string& caption, const std::string& text);
// In place of the speaker beep.
void SoundOldBeep(uint32_t frequency_hz, uint32_t duration_ms);

}  // namespace qv
