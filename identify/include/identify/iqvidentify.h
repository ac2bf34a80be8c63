// IQVIdentify: the link and identification component (library QVDriver01) and its factory
// export. One object keeps one open link (serial port, UDP peer or USB device) on a transport
// object of its own, identifies and calls the devices on it through both protocol drivers, and
// searches the LAN and the USB bus for devices.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/abi.h"
#include "common/com_base.h"
#include "common/icommclass.h"
#include "identify/identify_operations.h"

namespace qv {

// Protocol kinds of TClockIdentity::protocol_kind; above 3 selects the current protocol.
enum IdentityProtocolKind : int32_t {
  kIdentityUnknown = 0,
  kIdentityOldProtocol = 1,
  kIdentityCurrentProtocol = 4,
};

#pragma pack(push, 1)
// What identification found out about the device behind a clock id. Bytes without a name are
// handed on unchanged.
struct TClockIdentity {
  double firmware_version;  // 0
  int32_t protocol_kind;    // 8: IdentityProtocolKind
  uint8_t unnamed1[4];      // 12
  char device_type[16];     // 16: device type text, NUL-terminated within its width
  int32_t model_code;       // 32: model number
  int32_t reader;           // 36: above 0: a card reader
  uint8_t unnamed2[78];     // 40
  int32_t sub_kind;         // 118
  uint8_t unnamed3[1];      // 122
};

// One device found by the LAN search (or the USB search of the device API): the search's fields
// over the first 123 bytes, then the link record by which the device is opened.
struct TLanDeviceInfo {
  uint8_t unnamed1[16];     // 0
  char search_serial[16];   // 16: the 16 serial digits (they fill the field: no NUL)
  int32_t model_code;       // 32
  uint8_t unnamed2[29];     // 36
  char mac[21];             // 65: "XX-XX-XX-XX-XX-XX"
  char mask[16];            // 86: dotted text
  char gateway[16];         // 102: dotted text
  uint8_t unnamed3[5];      // 118
  TConnectParams link;      // 123: clock id 123, IP text 135, network port 151, link kind 255
};
#pragma pack(pop)

static_assert(sizeof(TClockIdentity) == 123);
static_assert(offsetof(TClockIdentity, firmware_version) == 0);
static_assert(offsetof(TClockIdentity, protocol_kind) == 8);
static_assert(offsetof(TClockIdentity, device_type) == 16);
static_assert(offsetof(TClockIdentity, model_code) == 32);
static_assert(offsetof(TClockIdentity, reader) == 36);
static_assert(offsetof(TClockIdentity, sub_kind) == 118);

static_assert(sizeof(TLanDeviceInfo) == 259);
static_assert(offsetof(TLanDeviceInfo, search_serial) == 16);
static_assert(offsetof(TLanDeviceInfo, model_code) == 32);
static_assert(offsetof(TLanDeviceInfo, mac) == 65);
static_assert(offsetof(TLanDeviceInfo, mask) == 86);
static_assert(offsetof(TLanDeviceInfo, gateway) == 102);
static_assert(offsetof(TLanDeviceInfo, link) == 123);
static_assert(offsetof(TLanDeviceInfo, link) + offsetof(TConnectParams, clock_id) == 123);
static_assert(offsetof(TLanDeviceInfo, link) + offsetof(TConnectParams, address) == 135);
static_assert(offsetof(TLanDeviceInfo, link) + offsetof(TConnectParams, net_port) == 151);

// Buffer sizes of the operations (callers provide at least these many bytes).
inline constexpr int32_t kLanSearchRecords = 256;
inline constexpr int32_t kLanSearchBufferSize = kLanSearchRecords * static_cast<int32_t>(sizeof(TLanDeviceInfo));
static_assert(kLanSearchBufferSize == 66304);
inline constexpr int32_t kIdentifySerialBufferSize = 1024;              // ReadSerial, SetSerial's buffer
inline constexpr int32_t kIdentifyUsbPathLinesSize = kUsbDevPathLinesSize;  // GetUSBDevPathLines

struct IQVIdentify : IQVUnknown {
#define QV_IDENTIFY_DECLARE_BUILT(name, result, params, args, failure) virtual result QV_STDCALL name params = 0;
  QV_IDENTIFY_OPERATIONS(QV_IDENTIFY_DECLARE_BUILT)
#undef QV_IDENTIFY_DECLARE_BUILT

 protected:
  ~IQVIdentify() = default;
};

// The operation names in vtable order (after QueryInterface, AddRef, Release).
inline constexpr const char* kIQVIdentifyOperations[] = {
#define QV_IDENTIFY_NAME_BUILT(name, result, params, args, failure) #name,
    QV_IDENTIFY_OPERATIONS(QV_IDENTIFY_NAME_BUILT)
#undef QV_IDENTIFY_NAME_BUILT
};
static_assert(sizeof(kIQVIdentifyOperations) / sizeof(kIQVIdentifyOperations[0]) == 17,
              "IQVIdentify has 17 operations after the three of IQVUnknown");

}  // namespace qv

// Export of QVDriver01: a new identify object without an open link, holding one reference for
// the caller (*out is NULL when it could not be made). A null `out` is ignored.
QV_API(void) CreateIQVIdentify(qv::IQVIdentify** out);
