// Test-only controls of the reader link. Nothing outside tests calls these; the header lives
// outside the public include folder and is reached through the qv_usbreader_test_hooks target.
#pragma once
#include <cstdint>

namespace qv::usb::test_hooks {

// Divides the reply time-outs of transfers (a reader command waits 1000 ms) so that tests of
// silent readers stay short; the acknowledge wait and the write waits keep their values.
// 1 restores the real values.
void SetTimeoutDivisor(uint32_t divisor);
// The divisor in force; the serial reader's read time-out follows it too.
uint32_t TimeoutDivisor();

}  // namespace qv::usb::test_hooks
