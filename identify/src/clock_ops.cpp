// The clocks on the link: identification (current protocol first, then the old protocol's
// "CK"), calling and releasing a clock, probing a clock id, and the serial number.
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <string_view>

#include "common/result_codes.h"
#include "identify.h"

namespace qv {
namespace {

constexpr size_t kDriverText = 1024;           // text buffers of the current-protocol reads
constexpr size_t kOldText = 256;               // text buffers of the old-protocol reads
constexpr int32_t kProbeCallTimeoutMs = 1000;  // a clock on the line answers "CALL" within this
constexpr int32_t kOldClassVerified = 3;       // old-protocol devices whose commands carry the check byte
constexpr int32_t kDeviceStatusBase = 1000;    // current-protocol results 1001-1255: the device's status
constexpr size_t kSerialDigits = 16;

// `text` into a fixed field, cut so a NUL always ends it.
void PutField(char* field, size_t width, std::string_view text) {
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), text.size() < width ? text.size() : width - 1);
}

std::string_view TextIn(const char* buffer, size_t size) { return {buffer, strnlen(buffer, size)}; }

// A current-protocol result that carries the device's status: the device answered. Link errors
// (a socket's time-out, 10060) lie above that range.
bool DeviceStatus(int32_t rc) { return rc > kDeviceStatusBase && rc <= kDeviceStatusBase + 0xFF; }

// The protocol each clock id of each link answered in, for the life of the process. The device
// API makes a new identify object whenever a link opens, so what one learnt is kept here: an
// old-protocol clock on a line opened for every call would otherwise wait out the current
// protocol's probe each time.
class KnownProtocols {
 public:
  int32_t Get(const std::string& link, int32_t clock_id) const {
    std::lock_guard lock(mutex_);
    const auto it = kinds_.find({link, clock_id});
    return it == kinds_.end() ? kIdentityUnknown : it->second;
  }
  void Put(const std::string& link, int32_t clock_id, int32_t kind) {
    std::lock_guard lock(mutex_);
    kinds_[{link, clock_id}] = kind;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int32_t>, int32_t> kinds_;
};

// Only identification reads and writes it, never a release, so it may go with the library's
// statics: a library unloaded by its host takes what it learnt with it, leaving nothing behind.
KnownProtocols& Known() {
  static KnownProtocols known;
  return known;
}

// The link a record opens, whatever its line settings: the COM port, the network peer or the USB
// device.
std::string LinkKey(const TConnectParams& p) {
  switch (p.link_kind) {
    case kLinkSerial: return "com " + std::to_string(p.com_port);
    case kLinkUsb: return "usb " + std::string(TextIn(p.usb_path, sizeof p.usb_path));
    default: return "net " + std::string(TextIn(p.address, sizeof p.address)) + " " + std::to_string(p.net_port);
  }
}

bool AllDecimal(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return !text.empty();
}

}  // namespace

int32_t QVIdentify::KindOf(int32_t clock_id) const {
  const auto it = kinds_.find(clock_id);
  return it == kinds_.end() ? kIdentityUnknown : it->second;
}

void QVIdentify::RestoreCurrentAddress() { current_->SetClockID(called_ >= 0 ? called_ : params_.clock_id); }

// Type and edition (the service read) names the model; a device that refuses it still tells
// its version and model through the version read.
bool QVIdentify::IdentifyCurrent(int32_t clock_id, TClockIdentity& identity) {
  current_->SetClockID(clock_id);
  char name[kDriverText] = {}, text[kDriverText] = {};
  double version = 0;
  int32_t model = 0, unused1 = 0, unused2 = 0;
  int32_t rc = current_->InsideNewReadDeviceTypeEx(name, &version, &model, &unused1, &unused2, text);
  if (DeviceStatus(rc)) {
    rc = current_->GetClockVersion(name, &version, text);
    model = 0;
    int parsed = 0;
    if (rc == kOk && std::sscanf(name, "%3d", &parsed) == 1) model = parsed;
  }
  if (rc != kOk) {
    RestoreCurrentAddress();
    return false;
  }
  identity.protocol_kind = kIdentityCurrentProtocol;
  identity.firmware_version = version;
  identity.model_code = model;
  PutField(identity.device_type, sizeof identity.device_type, TextIn(name, sizeof name));
  return true;
}

// On a shared line or behind a converter the clock is called for the identification and
// released afterwards, unless it is the one called already.
bool QVIdentify::IdentifyOld(int32_t clock_id, TClockIdentity& identity) {
  old_->SetCurrentClockID(clock_id);
  const bool call_here = CallsOldClocks() && called_ != clock_id;
  if (call_here && !old_->CallClockByAddr(handle_, clock_id)) return false;
  int32_t model = 0, reader = 0, sub_kind = 0;
  double version = 0;
  uint8_t suffix = 0;
  const bool known = old_->GetClockModelEx(handle_, &model, &version, &reader, &suffix, &sub_kind);
  char name[kOldText] = {};
  if (known) {
    old_->ReadClockModelName(handle_, name);
    verify_ = old_->GetClockVersionOrd(handle_, true) == kOldClassVerified ? 1 : 0;
  }
  if (call_here) old_->EndCall(handle_);
  if (!known) return false;
  identity.protocol_kind = kIdentityOldProtocol;
  identity.firmware_version = version;
  identity.model_code = model;
  identity.reader = reader;
  identity.sub_kind = sub_kind;
  PutField(identity.device_type, sizeof identity.device_type, TextIn(name, sizeof name));
  return true;
}

// A clock id identified before on this link (by any identify object of the process) is asked in
// the protocol that answered then. When that protocol no longer answers (another device took the
// id) the other one is asked. A clock that answers neither keeps what was learnt of it: it is
// most likely the same device, switched off.
bool QVIdentify::IdentifyClock(int32_t clock_id, TClockIdentity* identity) {
  if (identity == nullptr || !LinkOpen()) return false;
  TClockIdentity found{};
  const std::string link = LinkKey(params_);
  const bool old_first = Known().Get(link, clock_id) == kIdentityOldProtocol;
  const bool answered = old_first ? IdentifyOld(clock_id, found) || IdentifyCurrent(clock_id, found)
                                  : IdentifyCurrent(clock_id, found) || IdentifyOld(clock_id, found);
  if (!answered) return false;
  Known().Put(link, clock_id, found.protocol_kind);
  kinds_[clock_id] = found.protocol_kind;
  std::memcpy(identity, &found, sizeof found);
  return true;
}

// A current-protocol clock is selected by its address alone; an old-protocol clock on a shared
// line or behind a converter is called with "CALL". Clocks not identified yet are taken for
// old-protocol ones.
int32_t QVIdentify::CallClock(int32_t clock_id) {
  if (!LinkOpen()) return -1;
  if (KindOf(clock_id) == kIdentityCurrentProtocol) {
    current_->SetClockID(clock_id);
  } else {
    old_->SetCurrentClockID(clock_id);
    if (CallsOldClocks() && !old_->CallClockByAddr(handle_, clock_id)) return -1;
    current_->SetClockID(clock_id);
  }
  called_ = clock_id;
  return kOk;
}

int32_t QVIdentify::UnCallClock() {
  if (!LinkOpen()) return -1;
  const int32_t clock = called_;
  called_ = -1;
  if (clock < 0 || KindOf(clock) == kIdentityCurrentProtocol || !CallsOldClocks()) return kOk;
  return old_->EndCall(handle_) ? kOk : -1;
}

bool QVIdentify::CurrentAnswers(int32_t address) {
  current_->SetClockID(address);
  uint8_t type[kDriverText], edition[kDriverText], text[kDriverText];
  const int32_t rc = current_->PrivateReadDeviceTypeAndEdition(type, edition, text);
  RestoreCurrentAddress();
  return rc == kOk || DeviceStatus(rc);
}

bool QVIdentify::OldAnswers(int32_t address) {
  if (CallsOldClocks()) return old_->ProbeCallClock(handle_, address, kProbeCallTimeoutMs);
  old_->SetCurrentClockID(address);
  char text[kOldText] = {};
  return old_->GetClockVersion(handle_, text);
}

// Mode 0: the clock id as the device API knows it, mode 1: its hex-digit form (the caller has
// converted it). Old-protocol clocks answer under the first, current-protocol ones under the
// second, so each mode asks its likelier protocol first.
bool QVIdentify::ProbeClockId(int32_t clock_id, uint8_t mode) {
  if (!LinkOpen() || clock_id < 0 || clock_id > 0xFFFF) return false;
  if (mode == 1) return CurrentAnswers(clock_id) || OldAnswers(clock_id);
  return OldAnswers(clock_id) || CurrentAnswers(clock_id);
}

uint8_t QVIdentify::GetCmdVerify() { return verify_; }

// The serial number of the called clock: 16 digits from a current-protocol device, the
// device's own text from an old-protocol one.
int32_t QVIdentify::ReadSerial(char* buffer) {
  if (buffer == nullptr) return 0;
  std::memset(buffer, 0, kIdentifySerialBufferSize);
  if (!LinkOpen()) return 0;
  if (KindOf(called_) == kIdentityCurrentProtocol) {
    uint8_t id[kDriverText];
    char serial[kDriverText];
    if (current_->ReadClockSerialNo(id, serial) != kOk) return 0;
    PutField(buffer, kIdentifySerialBufferSize, TextIn(serial, sizeof serial));
    return 1;
  }
  char text[kOldText] = {};
  if (!old_->ReadClockSerialNo(handle_, text)) return 0;
  PutField(buffer, kIdentifySerialBufferSize, TextIn(text, sizeof text));
  return 1;
}

// `value` is the address of the caller's 1,024-byte buffer holding the serial text; the text is
// read within those bytes. A current-protocol device keeps its device number and holds its serial
// as a number of 16 decimal digits: it takes up to 16 digits, a shorter serial read back with
// zeros in front.
int32_t QVIdentify::SetSerial(intptr_t value) {
  if (value == 0 || !LinkOpen()) return 0;
  const std::string text(TextIn(reinterpret_cast<const char*>(value), kIdentifySerialBufferSize));
  if (KindOf(called_) == kIdentityCurrentProtocol) {
    if (text.size() > kSerialDigits || !AllDecimal(text)) return 0;
    int32_t number = 0;
    int64_t serial = 0;
    if (current_->PrivateReadDeviceSerial(&number, &serial) != kOk) return 0;
    return current_->PrivateSetDeviceSerial(number, std::stoll(text)) == kOk ? 1 : 0;
  }
  return old_->SetClockSerialNo(handle_, text.c_str()) ? 1 : 0;
}

}  // namespace qv
