// The old-protocol driver's hex-text CRC check, exported as a plain function. Kept apart from
// the driver interface: the device API exports the same name with a 32-bit Boolean, and a file
// that includes the device API's header must not see this declaration too.
#pragma once
#include "common/abi.h"

// The hex-text CRC check. A null text is false.
QV_API(bool) CheckCRC16(const char* text);
