/*
 * Runs one link to a clock: opens and closes it, finds out which clock answers, and points the
 * current and the old protocol driver at it. Connect or Reconnect opens the link through the
 * identify component and binds both drivers to it, after which a clock is called by its id. What
 * was learned about a clock stays in its TDeviceInfo entry, so a later call can skip the
 * identification. The methods share link_, whose clock_id selects the current entry, and called_
 * with called_id_, which tell which clock is listening. Set link_.clock_id before asking
 * IsNewProtocol, which looks up that entry.
 */
#include "driver_controller.h"

#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "common/result_codes.h"
#include "common/text_fields.h"
#include "library_state.h"
#include "platform/ini_file.h"

namespace qv::deviceapi {
namespace {

// Both 0 and -1 count as a failed open, so test a handle from OpenLink with this and not against 0
// alone.
bool ValidHandle(int32_t handle) { return handle != 0 && handle != -1; }
bool InClockRange(int32_t clock_id) { return clock_id >= 0 && clock_id <= kMaxClockId; }
bool IsNetworkKind(int32_t kind) { return kind == kLinkUdpLoop || kind == kLinkUdpDatagram; }

// Clears the whole field first, so nothing of a longer earlier text remains, and cuts the text to
// N - 1 bytes to keep a closing zero: "abcdef" in a field of 4 is stored as "abc".
template <size_t N>
void CopyField(char (&to)[N], std::string_view text) {
  std::memset(to, 0, N);
  std::memcpy(to, text.data(), std::min(text.size(), N - 1));
}

// "Connected Error!错误信息:" in GBK.
constexpr std::string_view kConnectErrorLog = "Connected Error!\xB4\xED\xCE\xF3\xD0\xC5\xCF\xA2:";
constexpr const char* kDeviceIni = "DevicePram.ini";
constexpr const char* kLanguageKey = "DeviceLanguage";
// Far larger than the 50 bytes kept of a format, because the driver writes into the reply buffer
// without being told its size.
constexpr size_t kFormatReplySize = 1024;
constexpr size_t kTypeEditionSize = 1024;

}  // namespace

// Writes the id in hexadecimal, at least two digits long, and reads those digits as decimal: 18 is
// hex 12 and gives 12, 5 is "05" and gives 5. An id with a letter among its digits has no such
// reading: 26 is hex 1a and gives nothing, so callers must check the result.
std::optional<int32_t> HexDigitsAsDecimal(int32_t clock_id) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (uint32_t v = static_cast<uint32_t>(clock_id); v != 0; v >>= 4) hex.insert(hex.begin(), kDigits[v & 15]);
  while (hex.size() < 2) hex.insert(hex.begin(), '0');
  int32_t value = 0;
  for (char c : hex) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The clock id counts for USB only, so several clocks on one serial port or network address share
// a link. The two UDP kinds match each other when port and address agree. A stored link of any
// other kind matches nothing, not even an equal key.
bool SameLink(const TConnectParams& stored, const TConnectParams& key) {
  switch (stored.link_kind) {
    case kLinkSerial:
      return key.link_kind == kLinkSerial && key.com_port == stored.com_port;
    case kLinkUdpLoop:
    case kLinkUdpDatagram:
      return IsNetworkKind(key.link_kind) && key.net_port == stored.net_port &&
             FieldText(key.address) == FieldText(stored.address);
    case kLinkUsb:
      return key.link_kind == kLinkUsb && key.clock_id == stored.clock_id;
    default:
      return false;
  }
}

DriverController::DriverController(const TConnectParams& key, bool compatibility)
    : compatibility_(compatibility), key_(key), link_(key) {
  CreateIQVIdentify(identify_.put());
  CreateIQVProtocol(protocol_.put());
  CreateIOldQVProtocol(old_.put());
  // The factory calls are not checked one by one; an empty pointer shows that one failed. Throwing
  // here means that no controller exists without its three components, so the other methods use
  // them without a test.
  if (!identify_ || !protocol_ || !old_) throw std::bad_alloc();
}

DriverController::~DriverController() {
  try {
    // The handle is tested as well because OpenAndBind sets it before opened_: if Bind throws, the
    // link is open while opened_ is still false. Exceptions are swallowed since one leaving a
    // destructor would end the program.
    if (opened() || handle() != 0) Disconnect();
  } catch (...) {
  }
}

// Has to run after each successful OpenLink, so that both drivers work on the comm object of the
// link now open.
void DriverController::Bind() {
  ComPtr<ICommClass> comm;
  identify_->GetCommClass(comm.put());
  old_->SetCommClass(comm.get(), link_);
  ComPtr<ICommClass> again;
  identify_->GetCommClass(again.put());
  protocol_->SetCommClass(again.get(), link_);
}

bool DriverController::OpenAndBind() {
  const int32_t handle = identify_->OpenLink(link_);
  if (!ValidHandle(handle)) {
    SetHandle(0);
    return false;
  }
  SetHandle(handle);
  Bind();
  // Set last, with release order, so that a thread reading true with acquire order also sees the
  // handle and the bound drivers.
  opened_.store(true, std::memory_order_release);
  return true;
}

std::vector<std::string> DriverController::UsbDevicePaths() {
  std::string lines(kUsbPathLinesSize, '\0');
  if (identify_->GetUSBDevPathLines(lines.data()) <= 0) return {};
  lines.resize(strnlen(lines.data(), lines.size()));
  std::vector<std::string> paths;
  // A path too long for the field with its closing zero is dropped and not cut, since a shortened
  // path would no longer name the device.
  for (const std::string_view path : SplitLines(lines))
    if (!path.empty() && path.size() < sizeof(TConnectParams::usb_path)) paths.emplace_back(path);
  return paths;
}

DriverController::UsbSearch DriverController::FindUsbPath(char (&first_path)[sizeof(TConnectParams::usb_path)]) {
  std::memset(first_path, 0, sizeof first_path);
  const std::vector<std::string> paths = UsbDevicePaths();
  if (paths.empty()) return UsbSearch::kNoPaths;
  CopyField(first_path, paths.front());
  for (const std::string& path : paths) {
    TConnectParams probe{};
    probe.link_kind = kLinkUsb;
    CopyField(probe.usb_path, path);
    // The probe's handle stays local: a lookup never sees a link that is about to close.
    if (!ValidHandle(identify_->OpenLink(probe))) continue;
    protocol_->SetClockID(0);
    ComPtr<ICommClass> comm;
    identify_->GetCommClass(comm.put());
    protocol_->SetCommClass(comm.get(), probe);
    int32_t number = 0;
    int64_t serial = 0;
    const int32_t read = protocol_->PrivateReadDeviceSerial(&number, &serial);
    identify_->CloseLink();
    // Only the low 16 bits of the reported number are compared with the wanted clock id:
    // 0x00010005 matches clock 5. The probe link is closed before the test, so on a match the
    // caller still has to open the path stored in link_.
    if (read == kOk && (number & 0xFFFF) == link_.clock_id) {
      CopyField(link_.usb_path, path);
      return UsbSearch::kFound;
    }
  }
  return UsbSearch::kNoMatch;
}

bool DriverController::Connect(const TConnectParams& given) {
  if (opened()) {
    // A second open of an open link keeps its record and the clock it has called.
    if (!compatibility_ || link_.link_kind != kLinkSerial) return true;
    // Compatibility mode opens a serial link again: the old link is closed first.
    identify_->CloseLink();
    opened_.store(false, std::memory_order_release);
    if (!OpenAndBind()) return false;
    // The new comm object replaced the one the drivers had, so they get the id and check-byte flag
    // of the called clock again. The clock itself is not called a second time.
    if (called_) {
      protocol_->SetClockID(link_.clock_id);
      old_->SetCurrentClockID(link_.clock_id);
      old_->SetLinkCmdVerify(handle(), GetDeviceInfo(link_.clock_id).check_byte);
    }
    return true;
  }
  TConnectParams record = given;
  if (record.link_kind == kLinkUsb && record.usb_path[0] == '\0') std::memcpy(record.usb_path, link_.usb_path, sizeof record.usb_path);
  link_ = record;
  try {
    if (link_.link_kind == kLinkUsb && link_.usb_path[0] == '\0') {
      char first[sizeof(TConnectParams::usb_path)];
      // With no device listed the open goes on with the empty path, which opens nothing.
      if (FindUsbPath(first) == UsbSearch::kNoMatch) return false;
    }
    if (!OpenAndBind()) return false;
    // Id 0 opens the link without calling a clock. If the call fails, the method returns false but
    // the link stays open until Disconnect.
    if (link_.clock_id >= 1 && link_.clock_id <= kMaxClockId) return CallClockOnLink(link_.clock_id);
    return true;
  } catch (const std::exception& e) {
    WriteErrorLog(std::string(kConnectErrorLog) + e.what());
  } catch (...) {
    WriteErrorLog(kConnectErrorLog);
  }
  return false;
}

int32_t DriverController::Disconnect() {
  // Uncall while the link is still open, so the device hears the end of the call.
  if (called_) UnCallClockOnLink();
  opened_.store(false, std::memory_order_release);
  const int32_t result = identify_->CloseLink();
  SetHandle(0);
  called_ = false;
  called_id_ = -1;
  // Clearing the path makes a later USB Connect without a path of its own search for the device
  // again.
  std::memset(link_.usb_path, 0, sizeof link_.usb_path);
  return result;
}

bool DriverController::Reconnect(const TConnectParams& given) {
  if (opened()) {
    if (given.clock_id != link_.clock_id) protocol_->SetClockID(given.clock_id);
    link_.clock_id = given.clock_id;
    // Nothing is identified or called on this route; the kind is set by hand so that IsNewProtocol
    // answers true for this clock.
    GetDeviceInfo(given.clock_id).identity.protocol_kind = kCurrentProtocolKind;
    return true;
  }
  TConnectParams record = given;
  if (record.link_kind == kLinkUsb && record.usb_path[0] == '\0') std::memcpy(record.usb_path, link_.usb_path, sizeof record.usb_path);
  link_ = record;
  if (link_.link_kind == kLinkUsb && link_.usb_path[0] == '\0') {
    char first[sizeof(TConnectParams::usb_path)];
    // Only the device with the same number will do: another one would get the firmware.
    if (FindUsbPath(first) != UsbSearch::kFound) return false;
  }
  const bool open = OpenAndBind();
  if (open) protocol_->SetClockID(link_.clock_id);
  GetDeviceInfo(given.clock_id).identity.protocol_kind = kCurrentProtocolKind;
  return open;
}

void DriverController::ReadFormats(TDeviceInfo& info) {
  std::string reply(kFormatReplySize, '\0');
  int32_t length = 0;
  protocol_->ReadRecordReturnFormatEx(&length, reply.data());
  info.record_format_length = length;
  std::memcpy(info.record_format, reply.data(), kFormatTextSize);
  // Cleared between the two reads so that no rest of the record format can end up in the name list
  // format.
  std::fill(reply.begin(), reply.end(), '\0');
  length = 0;
  protocol_->ReadNameListFormatEx(&length, reply.data());
  info.namelist_format_length = length;
  std::memcpy(info.namelist_format, reply.data(), kFormatTextSize);
}

void DriverController::HandIdentityToOldProtocol(const TDeviceInfo& info) {
  const TClockIdentity& id = info.identity;
  old_->SetClockModelEx(handle(), id.model_code, id.firmware_version, id.reader, id.sub_kind);
  old_->SetLinkCmdVerify(handle(), info.check_byte);
}

// clock_id selects the entry and probe_id is the number used on the link; they may differ in
// compatibility mode. The identity is read into a local first, so a clock that does not answer
// leaves the kept identity untouched. The caller must have set link_.clock_id to clock_id, because
// IsNewProtocol decides by that entry whether formats are read or the old driver gets the
// identity.
bool DriverController::IdentifyAndCall(int32_t clock_id, int32_t probe_id) {
  TDeviceInfo& info = GetDeviceInfo(clock_id);
  TClockIdentity identity{};
  if (!identify_->IdentifyClock(probe_id, &identity)) {
    ForgetCalledClock();
    return false;
  }
  info.identity = identity;
  called_ = identify_->CallClock(probe_id) == 0;
  called_id_ = called_ ? probe_id : -1;
  if (!called_) return false;
  info.called_before = true;
  protocol_->SetClockID(probe_id);
  old_->SetCurrentClockID(probe_id);
  const uint8_t verify = identify_->GetCmdVerify();
  old_->SetLinkCmdVerify(handle(), verify);
  info.check_byte = verify;
  info.parity = identify_->GetPortParity();
  if (IsNewProtocol()) {
    ReadFormats(info);
  } else {
    HandIdentityToOldProtocol(info);
    int32_t model = 0, reader = 0, sub_kind = 0;
    double version = 0;
    uint8_t suffix = 0;
    old_->GetClockModelEx(handle(), &model, &version, &reader, &suffix, &sub_kind);
  }
  return true;
}

bool DriverController::CallClockOnLink(int32_t clock_id) {
  if (!InClockRange(clock_id)) return false;
  link_.clock_id = clock_id;
  const TDeviceInfo& info = GetDeviceInfo(clock_id);
  // A model code of 0 means that the clock was not identified yet. With clock 1 called, a first
  // call to clock 2 goes through IdentifyAndCall, and going back to 1 takes the shorter way.
  if (called_ && info.identity.model_code != 0) return CallIdentifiedClock(clock_id, info);
  return IdentifyAndCall(clock_id, clock_id);
}

// The clock called already only has the drivers pointed at it again (no traffic). Another clock
// takes over the link as a first call leaves it: an old-protocol clock called before hears its
// end, the clock is called, and both drivers get its id, the old driver with the kept identity,
// check-byte flag and parity.
bool DriverController::CallIdentifiedClock(int32_t probe_id, const TDeviceInfo& info) {
  const bool another = called_id_ != probe_id;
  if (another) {
    if (called_) identify_->UnCallClock();
    called_ = identify_->CallClock(probe_id) == 0;
    called_id_ = called_ ? probe_id : -1;
    if (!called_) return false;
  }
  protocol_->SetClockID(probe_id);
  old_->SetCurrentClockID(probe_id);
  if (another && !IsNewProtocol()) {
    HandIdentityToOldProtocol(info);
    identify_->SetPortParity(info.parity);
  }
  return true;
}

// Finds the form under which a clock answers once and keeps it in probe_mode. For id 18 the first
// call probes 18 and, without an answer, 12; if 12 answers, later calls use 12 at once. Id 26 has
// no decimal reading, so it is probed only as given. The entry stays under the caller's id in both
// forms.
bool DriverController::CallClockChangedId(int32_t clock_id) {
  if (!InClockRange(clock_id)) return false;
  link_.clock_id = clock_id;
  TDeviceInfo& info = GetDeviceInfo(clock_id);
  int32_t probe_id = clock_id;
  switch (info.probe_mode) {
    case ProbeMode::kHexDigits: {
      const auto hex = HexDigitsAsDecimal(clock_id);
      if (!hex) return false;
      probe_id = *hex;
      break;
    }
    case ProbeMode::kNotProbed:
      if (identify_->ProbeClockId(clock_id, 0)) {
        info.probe_mode = ProbeMode::kAsGiven;
      } else if (const auto hex = HexDigitsAsDecimal(clock_id)) {
        probe_id = *hex;
        if (identify_->ProbeClockId(probe_id, 1)) info.probe_mode = ProbeMode::kHexDigits;
      }
      if (info.probe_mode == ProbeMode::kNotProbed) {
        ForgetCalledClock();
        return false;
      }
      break;
    case ProbeMode::kAsGiven:
      break;
  }
  info.identity.protocol_kind = info.probe_mode == ProbeMode::kHexDigits ? kCurrentProtocolKind
                                : info.probe_mode == ProbeMode::kAsGiven ? kOldProtocolKind
                                                                         : kUnknownProtocolKind;
  if (called_ && info.identity.model_code != 0 && called_id_ == probe_id) return true;
  if (info.called_before) {
    const bool current = IsNewProtocol();
    // Another old-protocol clock called on the link stops listening first.
    if (called_ && called_id_ != probe_id) identify_->UnCallClock();
    // A current-protocol clock is not sent a call, it counts as called at once. For an old one a
    // failed call also clears called_before, so the next attempt identifies it again.
    const bool result = current || identify_->CallClock(probe_id) == 0;
    called_ = result;
    called_id_ = result ? probe_id : -1;
    info.called_before = result;
    if (current) {
      protocol_->SetClockID(probe_id);
    } else {
      old_->SetCurrentClockID(probe_id);
      HandIdentityToOldProtocol(info);
      identify_->SetPortParity(info.parity);
    }
    return result;
  }
  switch (info.probe_mode) {
    case ProbeMode::kHexDigits: {
      protocol_->SetClockID(probe_id);
      // A copy carries the probe id to the comm object; link_ keeps the caller's id, which selects
      // the entry.
      TConnectParams addressed = link_;
      addressed.clock_id = probe_id;
      ComPtr<ICommClass> comm;
      identify_->GetCommClass(comm.put());
      if (comm) comm->SetParams(addressed);
      info.check_byte = 1;
      info.parity = 4;
      std::string type(kTypeEditionSize, '\0'), edition(kTypeEditionSize, '\0'), text(kTypeEditionSize, '\0');
      const bool answered = protocol_->PrivateReadDeviceTypeAndEdition(reinterpret_cast<uint8_t*>(type.data()),
                                                                       reinterpret_cast<uint8_t*>(edition.data()),
                                                                       reinterpret_cast<uint8_t*>(text.data())) == kOk;
      info.called_before = answered;
      return answered;
    }
    case ProbeMode::kAsGiven:
      // Holds only until IdentifyAndCall succeeds and stores the parity read from the port.
      info.parity = 3;
      return IdentifyAndCall(clock_id, probe_id);
    case ProbeMode::kNotProbed:
      break;
  }
  return false;
}

// A probe or call that no clock answered still went out on the link: a clock called before heard
// another clock's call and no longer listens, so the next call to it must be sent.
void DriverController::ForgetCalledClock() {
  called_ = false;
  called_id_ = -1;
}

void DriverController::UnCallClockOnLink() {
  if (handle() == 0) return;
  if (IsNewProtocol()) {
    called_ = false;
  } else {
    // The result -1 means that the old clock did not take the end of the call, so it still counts
    // as called and called_id_ is kept.
    called_ = identify_->UnCallClock() == -1;
  }
  if (!called_) called_id_ = -1;
}

bool DriverController::IsNewProtocol() {
  // Kind 3 is still old and 4 is current. An entry not identified yet has kind 0 and therefore
  // counts as old.
  return GetDeviceInfo(link_.clock_id).identity.protocol_kind > kHighestOldProtocolKind;
}

void DriverController::GetClockIdentity(TClockIdentity& out) { out = GetDeviceInfo(link_.clock_id).identity; }

void DriverController::GetFormatBlock(TFormatBlock& out) {
  const TDeviceInfo& info = GetDeviceInfo(link_.clock_id);
  // Zeroes the block first, which also fills the zero_head, zero_mid and zero_tail bytes that no
  // line below sets.
  std::memset(&out, 0, sizeof out);
  std::memcpy(out.record_format, info.record_format, kFormatTextSize);
  out.record_format_length = info.record_format_length;
  std::memcpy(out.namelist_format, info.namelist_format, kFormatTextSize);
  out.namelist_format_length = info.namelist_format_length;
  out.language = info.language;
  out.card_length = info.card_length;
  out.check_byte = info.check_byte;
}

void DriverController::GetCardLength(int32_t& out) { out = GetDeviceInfo(link_.clock_id).card_length; }

int32_t DriverController::SaveDeviceLanguage(int32_t language) {
  TDeviceInfo& info = GetDeviceInfo(link_.clock_id);
  // Stored before the file is touched, so the new language holds in memory even when an error code
  // is returned.
  info.language = language;
  const std::string section(FieldText(info.identity.device_type));
  // The device type becomes the section name, and a bracket or line break in it would end the
  // section header early.
  if (section.find_first_of("]\r\n") != std::string::npos) {
    WriteErrorLog("DevicePram.ini: device type text cannot name a section");
    return kBadParameter;
  }
  platform::IniFile ini(HostFolder() / kDeviceIni);
  if (!ini.Load()) {
    WriteErrorLog("DevicePram.ini: cannot be read");
    return kReadError;
  }
  ini.Set(section, kLanguageKey, std::to_string(language));
  if (!ini.Save()) {
    WriteErrorLog("DevicePram.ini: cannot be written");
    return kWriteError;
  }
  return kOk;
}

// This call and the two after it go straight to the identify component and return its result
// unchanged, without testing whether the link is open.
int32_t DriverController::ReadSerialOnLink(char* buffer) { return identify_->ReadSerial(buffer); }
int32_t DriverController::SetSerialOnLink(intptr_t value) { return identify_->SetSerial(value); }
int32_t DriverController::SearchLanOnLink(TLanDeviceInfo* records, int32_t collect_ms, int32_t reserved, uint8_t flags) {
  return identify_->SearchLanDevice(records, collect_ms, reserved, flags);
}

}  // namespace qv::deviceapi
