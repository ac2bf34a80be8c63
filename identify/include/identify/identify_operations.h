// The operations of IQVIdentify, in interface order (after QueryInterface, AddRef, Release).
// The device API calls them by vtable slot: never reorder, insert or remove an entry.
//
//   BUILT(Name, Result, (Parameters), (arguments), failure value)
//       the arguments are the parameters' names, which the boundary guard passes on to the
//       body; the failure value is what the operation returns when its body fails unexpectedly
//       (an exception inside it never leaves the library)
#pragma once

#define QV_IDENTIFY_OPERATIONS(BUILT)                                                                                \
  /* 1: a device answers under the clock id; the identity is filled (cleared first) */                               \
  BUILT(IdentifyClock, bool, (int32_t clock_id, TClockIdentity* identity), (clock_id, identity), false)                                  \
  /* 2: 0 when the device is now selected */                                                                         \
  BUILT(CallClock, int32_t, (int32_t clock_id), (clock_id), -1)                                                                \
  /* 3: -1 on failure */                                                                                             \
  BUILT(UnCallClock, int32_t, (), (), -1)                                                                              \
  /* 4: the called device's serial text into 1,024 bytes; non-zero on success */                                     \
  BUILT(ReadSerial, int32_t, (char* buffer), (buffer), 0)                                                                    \
  /* 5: the value is the address of a 1,024-byte buffer holding the serial text; non-zero on success */              \
  BUILT(SetSerial, int32_t, (intptr_t value), (value), 0)                                                                   \
  /* 6: up to 256 records into the 66,304-byte buffer; the number written */                                         \
  BUILT(SearchLanDevice, int32_t,                                                                                    \
    (TLanDeviceInfo* records, int32_t collect_ms, int32_t reserved, uint8_t flags),                                  \
    (records, collect_ms, reserved, flags), 0)                               \
  /* 7: the link handle (ICommClass::GetDevHandle of the opened link); 0 on failure */                               \
  BUILT(OpenLink, int32_t, (const TConnectParams& params), (params), 0)                                                      \
  /* 8: the transport's close result; 5 when no link is open */                                                      \
  BUILT(CloseLink, int32_t, (), (), 5)                                                                                 \
  /* 9: the instance's transport object with one reference for the caller (null on failure) */                       \
  BUILT(GetCommClass, void, (ICommClass** out), (out), void())                                                            \
  /* 10, 11: serial line settings; false when refused or no serial link is open */                                   \
  BUILT(InitCommPort, bool, (int32_t baud_rate, uint8_t byte_size, uint8_t parity, uint8_t stop_bits),           \
    (baud_rate, byte_size, parity, stop_bits), false)      \
  BUILT(SetPortPara, bool,                                                                                           \
    (int32_t baud_rate, uint8_t byte_size, uint8_t parity, uint8_t stop_bits, int32_t write_timeouts),              \
    (baud_rate, byte_size, parity, stop_bits, write_timeouts), false)        \
  /* 12: parity 0 none, 1 odd, 2 even, 3 mark, 4 space; the previous parity, 255 when refused */                     \
  BUILT(SetPortParity, uint8_t, (uint8_t parity), (parity), 255)                                                             \
  /* 13: the link's parity setting */                                                                                \
  BUILT(GetPortParity, uint8_t, (), (), 0)                                                                             \
  /* 14: kept for the slot order; nothing calls it */                                                                \
  BUILT(Reserved14, int32_t, (), (), 0)                                                                              \
  /* 15: non-zero: old-protocol commands on this link carry the check byte */                                        \
  BUILT(GetCmdVerify, uint8_t, (), (), 0)                                                                              \
  /* 16: the suite's USB device paths as lines into 10,240 bytes; the number written */                              \
  BUILT(GetUSBDevPathLines, int32_t, (char* buffer), (buffer), 0)                                                            \
  /* 17: mode 0 the clock id as given, 1 its hex digits read as a decimal number */                                  \
  BUILT(ProbeClockId, bool, (int32_t clock_id, uint8_t mode), (clock_id, mode), false)
