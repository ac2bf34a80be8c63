// The second-generation network, serial, record-format, record and name-list settings: rows on
// device controller adapters and current-protocol operations, the network setters that keep
// what the host does not give (MAC, gateway) as the device reports it, the format reads as hex
// text, the record reads of either protocol, real-time records inside a call of their own, and
// the LAN read by broadcast without a link.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/com_base.h"
#include "format_hex_text.h"
#include "oldprotocol/old_record.h"
#include "protocol/iqvprotocol.h"
#include "protocol/realtime_records.h"
#include "deviceapi/record_decoder.h"
#include "setting_export_rows.h"

namespace qv::deviceapi::settings {
namespace {

// Only the sizes are compared here; a change in the order of the fields would pass unnoticed.
// RealReadRecord_4G has the driver fill a TRealTimeRecord for the host.
static_assert(sizeof(TRealTimeRecord) == QV_REAL_TIME_RECORD_SIZE, "the host's real-time record is the driver's");
// ReadOldRecords passes its OldRecord array on as TOldBatchRecord through a pointer cast. Equal
// sizes keep element i at the same offset under both types, so a field added to one struct alone
// has to stop the build.
static_assert(sizeof(OldRecord) == sizeof(TOldBatchRecord), "old records are the first-generation batch records");

constexpr int32_t kFirstSerialPort = 1;  // the port the baud-rate members read and set
constexpr size_t kAddressBytes = 4;
constexpr size_t kMacBytesRead = 6;

std::string DottedText(const uint8_t (&address)[kAddressBytes]) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", address[0], address[1], address[2], address[3]);
  return text;
}

// Lower-case hex pairs with single spaces, such as "00 1a 2b 3c 4d 5e": 12 digits and 5 spaces
// make 17 characters, 18 with the terminating zero. SetLanIP and SetLanAddress give the driver the
// MAC in this form, and ReadK20IP hands it out.
std::string MacText(const uint8_t (&mac)[kMacBytesRead]) {
  char text[18];
  std::snprintf(text, sizeof text, "%.2x %.2x %.2x %.2x %.2x %.2x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

// A text the library hands out: allocated with malloc, freed by the host with free.
char* HandedOut(const std::string& text) {
  // The extra byte carries the terminating zero. When malloc fails the null goes back to the
  // caller, so a host can find a null text even after a good read.
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// A null `to` means the host does not want this text. Nothing is allocated then, as nobody would
// be left to free it.
void HandOut(char** to, const std::string& text) {
  if (to != nullptr) *to = HandedOut(text);
}

// The device's LAN settings as a read gives them. The driver clears text-sized buffers for the
// addresses; a host's buffers get their 4 bytes.
struct LanSettings {
  // These three are larger than an address because the driver clears more than the 4 bytes it
  // fills. Shrinking them to kAddressBytes would let that clearing run over the neighbouring
  // fields.
  uint8_t ip[kTextBufferSize] = {};
  uint8_t mask[kTextBufferSize] = {};
  uint8_t gateway[kTextBufferSize] = {};
  int32_t port1 = 0;
  int32_t port2 = 0;
  uint8_t setting = 0;
  uint8_t mac[kMacBytesRead] = {};

  // The fields start as zero, so whatever a failed read leaves untouched is zero and not leftover
  // stack content.
  int32_t Read(DriverController& c) { return c.ReadLanIP(ip, mask, gateway, &port1, &port2, &setting, mac); }
  // Views the first 4 bytes of the larger buffer as an array of 4, which is the type DottedText
  // asks for. Nothing is copied, so the reference is good only as long as this object lives.
  const uint8_t (&GatewayBytes() const)[kAddressBytes] {
    return *reinterpret_cast<const uint8_t(*)[kAddressBytes]>(gateway);
  }
};

template <class T>
void Put(T* to, const T& value) {
  // A null pointer is how a host says it does not want a value; the others are still delivered.
  if (to != nullptr) *to = value;
}

void PutBytes(uint8_t* to, const uint8_t* from, size_t n) {
  if (to != nullptr) std::memcpy(to, from, n);
}

// The LAN read into a host's buffers (4 bytes an address, 6 the MAC), whatever it answered.
int32_t ReadLan(DriverController& c, uint8_t* ip, uint8_t* mask, uint8_t* gateway, int32_t* port1, int32_t* port2,
                uint8_t* setting, uint8_t* mac) {
  // The driver reads into this local and the copies below take 4 bytes an address, so its clearing
  // of text-sized buffers never reaches the host's short ones. The copies do not depend on the
  // result: after a failed read the host gets zeros wherever the driver wrote nothing.
  LanSettings now;
  const int32_t result = now.Read(c);
  PutBytes(ip, now.ip, kAddressBytes);
  PutBytes(mask, now.mask, kAddressBytes);
  PutBytes(gateway, now.gateway, kAddressBytes);
  Put(port1, now.port1);
  Put(port2, now.port2);
  Put(setting, now.setting);
  PutBytes(mac, now.mac, kMacBytesRead);
  return result;
}

// New address settings; the device keeps its MAC address as read (nothing is written when the
// read fails).
int32_t SetLanIP(DriverController& c, const char* ip, const char* mask, const char* gateway, int32_t port1,
                 int32_t port2, int32_t setting) {
  LanSettings now;
  // Without this return a failed read would go on to write the zeroed MAC of `now` to the device.
  if (const int32_t rc = now.Read(c); rc != kOk) return rc;
  // The temporary string from MacText lives until the end of the full expression, so its c_str()
  // is valid throughout the call. Keeping that pointer in a variable of its own would leave it
  // dangling.
  return c.SetNetworkParams(ip, mask, gateway, port1, port2, setting, MacText(now.mac).c_str());
}

// New IP, mask and MAC with the given port; the gateway, the second port and the setting byte
// stay as the device reports them. The write's own result is returned.
int32_t SetDeviceIP(DriverController& c, const char* ip, const char* mask, const char* mac, int32_t port) {
  LanSettings now;
  if (const int32_t rc = now.Read(c); rc != kOk) return rc;
  // The host's single port goes in as the first port; gateway, second port and setting byte come
  // from the read just above. If another program changes the device between the read and this
  // write, that change is overwritten.
  return c.SetNetworkParams(ip, mask, DottedText(now.GatewayBytes()).c_str(), port, now.port2, now.setting, mac);
}

// An old-protocol device reads one block of its records (the driver fills up to 16).
int32_t ReadOldRecords(IOldQVProtocol& old, int32_t handle, int32_t* count, TDeviceRecordBlock* block) {
  OldRecord records[kOldRecordsPerBlock] = {};
  const int32_t read = old.BatchReadRecord(handle, records, 0);
  // A negative `read` is a failure and is shown to the host as a count of 0, with kFunctionFailed
  // as the result. A read of 0 records is a success: count 0 and kOk.
  if (count != nullptr) *count = read < 0 ? 0 : read;
  if (block != nullptr)
    OldRecordsToDeviceRecords(read, reinterpret_cast<const TOldBatchRecord*>(records), *block, kOldRecordsPerBlock);
  return read < 0 ? kFunctionFailed : kOk;
}

// Every protocol answers the current-protocol delete-all; an old-protocol device's answer is
// not looked at.
int32_t ClearAllNamelist(DriverController& c) {
  const int32_t result = c.DeleteAllCard();
  return c.IsNewProtocol() ? result : kOk;
}

// Real-time records inside a call of their own: the clock is called first (12 when it does
// not answer) and uncalled before returning.
template <class Current>
int32_t InOwnCall(int32_t handle, int32_t clock_id, Current&& current) {
  // Nothing has been called successfully at this point, so the early return leaves out
  // UnCallClock.
  if (CallClock(handle, clock_id) == 0) return kBadParameter;
  // The result is kept in a local so that UnCallClock follows whether `current` ran, the device
  // speaks the old protocol, or the handle was not found. Returning straight from here would leave
  // the clock called.
  const int32_t result = WithController(handle, int32_t{kBadParameter}, [&](DriverController& c) -> int32_t {
    return c.IsNewProtocol() ? current(c) : kNotSupported;
  });
  UnCallClock(handle);
  return result;
}

int32_t ReadK20IP(int32_t address, char** ip, char** gateway, char** mask, int32_t* port2, int32_t* port1,
                  uint8_t* setting, char** mac) {
  // The texts are cleared before anything can fail, so a host may free all of them after every
  // return; free accepts null. Ports and setting get 0 for the same reason: no return leaves them
  // unset.
  for (char** out : {ip, gateway, mask, mac})
    if (out != nullptr) *out = nullptr;
  if (port1 != nullptr) *port1 = 0;
  if (port2 != nullptr) *port2 = 0;
  if (setting != nullptr) *setting = 0;
  ComPtr<IQVProtocol> protocol;
  CreateIQVProtocol(protocol.put());
  // No link and no handle are involved: the protocol object is created for this one read, and
  // `address` says which device is meant. On this return the texts are still null and the numbers
  // 0.
  if (!protocol) return kFunctionFailed;
  uint8_t ip_bytes[kAddressBytes] = {}, mask_bytes[kAddressBytes] = {}, gateway_bytes[kAddressBytes] = {};
  uint8_t mac_bytes[kMacBytesRead] = {};
  // Addresses and MAC go through local bytes because the host wants them as text. The ports and
  // the setting are the host's own pointers, passed on as given.
  const int32_t result =
      protocol->ReadK20IP(address, ip_bytes, mask_bytes, gateway_bytes, port1, port2, setting, mac_bytes);
  HandOut(ip, DottedText(ip_bytes));
  HandOut(gateway, DottedText(gateway_bytes));
  HandOut(mask, DottedText(mask_bytes));
  HandOut(mac, MacText(mac_bytes));
  return result;
}

}  // namespace

// With kPortOnlyKind the ip, mask and gateway arguments are ignored and the device's own addresses
// are written back, so only the first port changes. Any other kind writes the given addresses. The
// second port, the setting byte and the MAC stay as read in both cases.
int32_t SetLanAddress(DriverController& c, const char* ip, const char* mask, const char* gateway, int32_t port,
                      int32_t kind) {
  LanSettings now;
  if (const int32_t rc = now.Read(c); rc != kOk) return rc;
  const std::string mac = MacText(now.mac);
  if (kind == kPortOnlyKind) {
    // The address buffers in LanSettings are text-sized, so a cast to an array of 4 picks the
    // leading bytes that DottedText formats. The strings it returns outlive the call below, which
    // is one full expression.
    const auto address = [&](const uint8_t* bytes) {
      return DottedText(*reinterpret_cast<const uint8_t(*)[kAddressBytes]>(bytes));
    };
    return c.SetNetworkParams(address(now.ip).c_str(), address(now.mask).c_str(), address(now.gateway).c_str(), port,
                              now.port2, now.setting, mac.c_str());
  }
  return c.SetNetworkParams(ip, mask, gateway, port, now.port2, now.setting, mac.c_str());
}

}  // namespace qv::deviceapi::settings

namespace dapi = ::qv::deviceapi;
namespace set = ::qv::deviceapi::settings;
using set::kUnknownMinusOne;
using set::kUnknownTwelve;

// ---- network and serial settings ------------------------------------------------------------------
QV_EXPORT_ROW(int32_t, ReadCommBaudRate, (int32_t handle, int32_t* baudRate), handle, kUnknownMinusOne,
              c.ReadCommBaudRate(set::kFirstSerialPort, baudRate), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetReadCommBaudRate, (int32_t handle, int32_t baudRate), handle, kUnknownMinusOne,
              c.SetCommBaudRate(set::kFirstSerialPort, baudRate), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadLanIP,
              (int32_t handle, uint8_t* ip, uint8_t* mask, uint8_t* gateway, int32_t* port1, int32_t* port2,
               uint8_t* setting, uint8_t* mac),
              handle, kUnknownMinusOne, set::ReadLan(c, ip, mask, gateway, port1, port2, setting, mac),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetLanIP,
              (int32_t handle, const char* ip, const char* mask, const char* gateway, int32_t port1, int32_t port2,
               int32_t setting),
              handle, kUnknownTwelve, set::SetLanIP(c, ip, mask, gateway, port1, port2, setting), qv::kNotSupported)
QUORVANEX_API(int32_t) ReadLanIPAndMac_4G(int32_t handle, char** ip, char** mask, char** gateway, int32_t* port1,
                                          int32_t* port2, int32_t* setting, char** mac) {
  // The host's pointers go to the driver directly, without the local buffers that set::ReadLan
  // puts in between.
  return dapi::WithController(handle, kUnknownTwelve, [&](dapi::DriverController& c) {
    return c.PrivateReadLanIPAndMac(ip, mask, gateway, port1, port2, setting, mac);
  });
}
// There is no handle to look up, so this runs under Guarded and not WithController. Mind the
// order: gateway comes before mask and port2 before port1 here, while IQVProtocol::ReadK20IP takes
// them the other way round. The types are equal, so a swap would still compile.
QUORVANEX_API(int32_t) ReadK20IP(int32_t unused, int32_t address, char** ip, char** gateway, char** mask,
                                 int32_t* port2, int32_t* port1, uint8_t* setting, char** mac) {
  (void)unused;
  return qv::Guarded(int32_t{qv::kFunctionFailed}, [&] {
    return set::ReadK20IP(address, ip, gateway, mask, port2, port1, setting, mac);
  });
}
QV_EXPORT_ROW(int32_t, ReadRemoteIP,
              (int32_t handle, char* address, int32_t* port, uint8_t* flags, uint8_t* rest, int32_t* restLength),
              handle, kUnknownTwelve, c.protocol().ReadRemoteIP(address, port, flags, rest, restLength),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetRemoteIP,
              (int32_t handle, const char* address, int32_t port, int32_t flags, const uint8_t* rest,
               int32_t restLength),
              handle, kUnknownTwelve, c.protocol().SetRemoteIP(address, port, flags, rest, restLength),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadRemoteIPEx,
              (int32_t handle, char* address, int32_t* port, int32_t* mode, int32_t* flagA, int32_t* flagB,
               uint8_t* rest, int32_t* restLength),
              handle, kUnknownTwelve, c.protocol().ReadRemoteIPEx(address, port, mode, flagA, flagB, rest, restLength),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetRemoteIPEx,
              (int32_t handle, const char* address, int32_t port, int32_t mode, int32_t flagA, int32_t flagB,
               const uint8_t* rest, int32_t restLength),
              handle, kUnknownTwelve, c.protocol().SetRemoteIPEx(address, port, mode, flagA, flagB, rest, restLength),
              qv::kNotSupported)
// Either protocol: the adapters send current-protocol commands over the link.
QUORVANEX_API(int32_t) ReadDeviceIP(int32_t handle, uint8_t* ip, uint8_t* mask, uint8_t* gateway, int32_t unused,
                                    int32_t* port2, uint8_t* setting, uint8_t* mac) {
  (void)unused;
  return dapi::WithController(handle, kUnknownTwelve, [&](dapi::DriverController& c) {
    // This export has an unused number where ReadLanIP has its first port, so the value is read
    // into a local and dropped. The host learns the second port only.
    int32_t port1 = 0;
    return set::ReadLan(c, ip, mask, gateway, &port1, port2, setting, mac);
  });
}
QUORVANEX_API(int32_t) SetLanIPAndMac2(int32_t handle, uint32_t ip, uint32_t mask, uint32_t gateway,
                                       const uint8_t* mac, int32_t port1, int32_t port2, int32_t setting,
                                       int32_t deviceNumber) {
  // Unlike SetLanIP nothing is read first: the host supplies every value, the MAC and gateway
  // included.
  return dapi::WithController(handle, kUnknownTwelve, [&](dapi::DriverController& c) {
    return c.SetLanIPAndMac2(ip, mask, gateway, mac, port1, port2, setting, deviceNumber);
  });
}
QUORVANEX_API(int32_t) SetDeviceIP(int32_t handle, const char* ip, const char* mask, const char* mac, int32_t port,
                                   int32_t flag) {
  (void)flag;
  // The export has no gateway parameter; set::SetDeviceIP fetches the present one from the device,
  // which makes this a read followed by a write.
  return dapi::WithController(handle, kUnknownTwelve,
                              [&](dapi::DriverController& c) { return set::SetDeviceIP(c, ip, mask, mac, port); });
}

// ---- records, record formats, real-time records ---------------------------------------------------
QV_EXPORT_ROW(int32_t, ReadRecordFmt, (int32_t handle, char* text, int32_t* recordLength), handle, kUnknownMinusOne,
              dapi::ReadRecordReturnFormatText(c, recordLength, text), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadRecordReturnFormat, (int32_t handle, int32_t* recordLength, char* format), handle,
              kUnknownTwelve, c.ReadRecordReturnFormat(recordLength, format), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetRecordReturnFormat, (int32_t handle, int32_t recordLength, const char* format), handle,
              kUnknownTwelve, c.SetRecordReturnFormat(recordLength, format), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadRecordSaveFormat, (int32_t handle, int32_t* recordLength, char* format), handle,
              kUnknownTwelve, c.ReadRecordSaveFormat(recordLength, format), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetRecordSaveFormat, (int32_t handle, const char* format, int32_t recordLength), handle,
              kUnknownTwelve, c.SetRecordSaveFormat(format, recordLength), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadDeviceRecord, (int32_t handle, int32_t* count, TDeviceRecordBlock* block), handle,
              kUnknownMinusOne, c.ReadDeviceRecord(count, block), set::ReadOldRecords(old, handle, count, block))
QV_EXPORT_ROW(int32_t, ReadDeviceRecordNotDel,
              (int32_t handle, int32_t start, int32_t* count, TDeviceRecordBlock* block), handle, kUnknownMinusOne,
              c.ReadRecordsBySize(start, count, block), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, RecoveryRecord, (int32_t handle, int32_t mode, int32_t* count, TDeviceRecordBlock* block),
              handle, kUnknownTwelve, c.FetchRecordsByFormat(mode, count, block), qv::kNotSupported)
// Old-protocol devices answer 12 here, as an unknown handle does.
QV_EXPORT_ROW(int32_t, DeleteRecrodBeforeDate,
              (int32_t handle, int32_t year, int32_t month, int32_t day, int32_t* count), handle, kUnknownTwelve,
              c.protocol().DeleteRecrodBeforeDate(year, month, day, count), qv::kBadParameter)
QUORVANEX_API(int32_t) RealReadRecord_4G(int32_t handle, int32_t clockId, uint8_t* flag, uint8_t* record) {
  // InOwnCall looks the controller up by itself, after calling the clock, so only Guarded is
  // needed around it. Using WithController here would look the handle up before the clock is
  // called.
  return qv::Guarded(kUnknownTwelve, [&] {
    return set::InOwnCall(handle, clockId, [&](dapi::DriverController& c) {
      return set::ReadInto<qv::TRealTimeRecord, 1>(
          record, [&](qv::TRealTimeRecord* r) { return c.RealReadRecord(flag, r); });
    });
  });
}
QUORVANEX_API(int32_t) RealFeedBack_4G(int32_t handle, int32_t clockId, int32_t kind, const char* message,
                                       const char* cardNo, int32_t a, int32_t b, int32_t c_) {
  // The feedback gets a call of its own too; it does not continue the call in which
  // RealReadRecord_4G fetched the record.
  return qv::Guarded(kUnknownTwelve, [&] {
    return set::InOwnCall(handle, clockId, [&](dapi::DriverController& c) {
      return c.RealFeedBack(kind, message, cardNo, a, b, c_);
    });
  });
}

// ---- name lists and list formats ------------------------------------------------------------------
QV_EXPORT_ROW(int32_t, ReadNameListFmt, (int32_t handle, char* text, int32_t* entryLength), handle, kUnknownMinusOne,
              dapi::ReadNameListFormatText(c, entryLength, text), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadListCardSaveFormat, (int32_t handle, int32_t* entryLength, char* format), handle,
              kUnknownTwelve, c.ReadListCardSaveFormat(entryLength, format), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetListCardSaveForamt, (int32_t handle, const char* format, int32_t entryLength), handle,
              kUnknownTwelve, c.SetListCardSaveFormat(format, entryLength), qv::kNotSupported)
QUORVANEX_API(int32_t) ClearAllNamelist(int32_t handle) {
  // The -1 is for a handle that is not found. An old-protocol device gives kOk, so that result
  // alone does not tell the host that the lists were deleted there.
  return dapi::WithController(handle, kUnknownMinusOne, [](dapi::DriverController& c) { return set::ClearAllNamelist(c); });
}
