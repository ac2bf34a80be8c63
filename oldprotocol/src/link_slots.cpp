// The driver object, its link slots, and the operations that bind, open and close links.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "common/hex.h"
#include "old_protocol.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_timing.h"
#include "platform/ini_file.h"
#include "platform/raw_link.h"
#include "platform/settings.h"

namespace qv {
namespace {

constexpr int kFirstLinkSlot = 1;
// Slot 0 is kept out of the range: it serves handle -1 and handles no slot holds.
constexpr int kLastLinkSlot = kOldSlotCount - 1;
constexpr int kEventLinkClosed = 6;

bool IsLinkSlot(int index) { return index >= kFirstLinkSlot && index <= kLastLinkSlot; }

}  // namespace

OldQVProtocol::OldQVProtocol() : slots_(kOldSlotCount) {
  for (int i = 0; i < kOldSlotCount; ++i) ClearSlot(i, false);
  slots_[1].command_verify = 1;
  // Until another slot is used, handle 0 means slot 1.
  current_slot_ = 1;
  SetOldReplyTimeoutMs(1000);
}

OldQVProtocol::~OldQVProtocol() = default;

// Resets the whole record: handle, status, event registrations and recorded features go with it.
// Only command_verify can be carried over, on request.
void OldQVProtocol::ClearSlot(int index, bool keep_verify) {
  TOldSessionSlot& s = slots_[static_cast<size_t>(index)];
  const uint8_t verify = s.command_verify;
  s = TOldSessionSlot{};
  s.owed_check = -1;
  if (keep_verify) s.command_verify = verify;
}

int OldQVProtocol::FindSessionSlot(OldHandle handle) const {
  // Tested before the search, because free slots also hold handle 0 and would match. An unknown
  // handle ends up at slot 0, so callers that must be certain compare the slot's handle, as
  // CloseSocket does.
  if (handle == 0) return current_slot_;
  if (handle == -1) return 0;
  for (int i = 0; i < kOldSlotCount; ++i)
    if (slots_[static_cast<size_t>(i)].handle == handle) return i;
  return 0;
}

// Also makes the slot current, so even a getter such as GetLinkCmdVerify changes what handle 0
// means in the next call.
TOldSessionSlot& OldQVProtocol::UseSlot(OldHandle handle) {
  current_slot_ = FindSessionSlot(handle);
  return slots_[static_cast<size_t>(current_slot_)];
}

void OldQVProtocol::SetCurrentClockID(int32_t clock_id) { link_.clock_id = clock_id; }

uint8_t OldQVProtocol::SetLinkCmdVerify(OldHandle handle, uint8_t verify) {
  // Stored as 0 or 1, while the return value is the argument itself: 5 stores 1 and returns 5.
  UseSlot(handle).command_verify = verify != 0;
  last_reply_verified_ = verify != 0;
  return verify;
}

uint8_t OldQVProtocol::GetLinkCmdVerify(OldHandle handle) { return UseSlot(handle).command_verify; }

void OldQVProtocol::CopySlotRecord(OldHandle handle, TOldSessionSlot* out) {
  if (out != nullptr) *out = UseSlot(handle);
}

// --- Binding links to slots ---

int OldQVProtocol::TakeNetworkSlot(OldHandle handle) {
  // The list is kept in slot order; the first gap (or the end) gives the lowest free index.
  size_t at = 0;
  while (at < handle_list_.size() && handle_list_[at].slot == static_cast<int>(at) + 1) ++at;
  // With slots 1, 2 and 4 listed, the scan stops at position 2 and gives index 3; inserting at
  // that position keeps the list in slot order.
  const int index = static_cast<int>(at) + 1;
  if (!IsLinkSlot(index)) return 0;  // ten network links are bound already
  handle_list_.insert(handle_list_.begin() + static_cast<std::ptrdiff_t>(at), HandleEntry{handle, index});
  return index;
}

void OldQVProtocol::ForgetHandle(OldHandle handle) {
  std::erase_if(handle_list_, [&](const HandleEntry& e) { return e.handle == handle; });
}

// Has to run before a new link is bound, so that TakeNetworkSlot can use the indexes freed here. A
// slot holding binding itself is dropped even if that link is open, as the descriptor now belongs
// to the new link.
void OldQVProtocol::ReleaseStaleSlots(OldHandle binding) {
  for (int i = kFirstLinkSlot; i <= kLastLinkSlot; ++i) {
    const OldHandle h = slots_[static_cast<size_t>(i)].handle;
    if (h == 0) continue;
    // A link closed behind the driver's back (the host closes links through their transport)
    // leaves its slot behind; a new link that gets the same descriptor must not find it.
    if (h == binding || platform::KindOfLink(h) == platform::LinkKind::kClosed) {
      // Clearing zeroes the slot's handle, which is why ForgetHandle gets the copy in h.
      ClearSlot(i, false);
      ForgetHandle(h);
    }
  }
}

void OldQVProtocol::BindSlot(int index, OldHandle handle, bool verify_from_default) {
  ClearSlot(index, false);
  TOldSessionSlot& s = slots_[static_cast<size_t>(index)];
  s.handle = handle;
  // Reads current_slot_ before it is changed below: only a link bound while slot 0 is current can
  // inherit slot 0's setting; otherwise verification starts on.
  s.command_verify = (verify_from_default && current_slot_ == 0) ? slots_[0].command_verify : 1;
  current_slot_ = index;
  auto_translate_ = false;
}

void OldQVProtocol::SetCommClass(ICommClass* comm, const TConnectParams& params) {
  comm_ = ComPtr<ICommClass>::Borrow(comm);
  link_ = params;
  raw_handle_ = comm != nullptr ? comm->GetDevHandle() : 0;
  connection_type_ = params.link_kind;
  link_input_.Attach(raw_handle_, IsSocketConnection());
  if (raw_handle_ == 0) return;
  ReleaseStaleSlots(raw_handle_);
  switch (params.link_kind) {
    case kLinkSerial:
      // The port number is the slot number: port 3 takes slot 3. A port outside 1 to 10 is bound
      // to no slot, and its handle then resolves to slot 0.
      if (IsLinkSlot(params.com_port)) {
        BindSlot(params.com_port, raw_handle_, true);
        slots_[static_cast<size_t>(params.com_port)].com_port = params.com_port;
        slots_[static_cast<size_t>(params.com_port)].baud = params.baud_rate;
      }
      break;
    // Both UDP kinds are network links: the device API opens its peers as kind 2, and the
    // streaming reads of the protocol need a slot of their own on them too.
    case kLinkUdpLoop:
    case kLinkUdpDatagram: {
      const int index = TakeNetworkSlot(raw_handle_);
      // With no index left the link stays in use unbound, whereas OpenSocket closes it.
      if (index != 0) BindSlot(index, raw_handle_, false);
      break;
    }
    default:
      break;  // the USB reader link has no slot: its operations use slot 0
  }
}

bool OldQVProtocol::SetConnectionType(int32_t type) {
  connection_type_ = type;
  return true;
}

OldHandle OldQVProtocol::OpenPortSlot(int32_t com_port, int32_t baud) {
  if (!IsLinkSlot(com_port) || !comm_) {
    last_error_ = kOldPortOpenFailed;
    // A port number out of range has no slot to hold the status, so last_error_ is the only record
    // of it.
    if (IsLinkSlot(com_port)) slots_[static_cast<size_t>(com_port)].status = kOldPortOpenFailed;
    return 0;
  }
  TConnectParams params{};
  params.com_port = com_port;
  params.baud_rate = baud;
  params.link_kind = kLinkSerial;
  if (comm_->Open(params) != 0) {
    slots_[static_cast<size_t>(com_port)].status = kOldPortOpenFailed;
    return 0;
  }
  raw_handle_ = comm_->GetDevHandle();
  connection_type_ = kOldSerial;  // reads follow the link that is open now
  link_input_.Attach(raw_handle_, IsSocketConnection());
  // Taken before ReleaseStaleSlots and ClearSlot, which would wipe it. Reopening a port keeps its
  // own setting unless slot 0 is current, whose setting then wins.
  const uint8_t verify =
      current_slot_ == 0 ? slots_[0].command_verify : slots_[static_cast<size_t>(com_port)].command_verify;
  ReleaseStaleSlots(raw_handle_);
  ClearSlot(com_port, false);
  TOldSessionSlot& s = slots_[static_cast<size_t>(com_port)];
  s.command_verify = verify;
  s.handle = raw_handle_;
  s.com_port = com_port;
  s.baud = baud;
  current_slot_ = com_port;
  auto_translate_ = false;
  return raw_handle_;
}

OldHandle OldQVProtocol::OpenSocket(const char* address, int32_t port) {
  if (!comm_ || address == nullptr) return 0;
  TConnectParams params{};
  // params is zeroed and one byte is held back, so the copied address is terminated even when it
  // is too long and gets cut.
  std::strncpy(params.address, address, sizeof params.address - 1);
  params.net_port = port;
  params.link_kind = kLinkUdpLoop;
  if (comm_->Open(params) != 0) return 0;
  raw_handle_ = comm_->GetDevHandle();
  connection_type_ = kOldSocketLoop;
  link_input_.Attach(raw_handle_, IsSocketConnection());
  ReleaseStaleSlots(raw_handle_);
  const int index = TakeNetworkSlot(raw_handle_);
  if (index == 0) {
    // No slot left for an eleventh network link: it is not kept open unbound.
    comm_->Close();
    raw_handle_ = 0;
    return 0;
  }
  ClearSlot(index, false);
  slots_[static_cast<size_t>(index)].handle = raw_handle_;
  current_slot_ = index;
  auto_translate_ = false;
  return raw_handle_;
}

bool OldQVProtocol::ClosePort(OldHandle handle) {
  if (!IsValidHandle(handle)) return false;
  const int index = FindSessionSlot(handle);
  current_slot_ = index;
  // The event must go out before ClearSlot, which erases the registration Notify looks up.
  Notify(index, kEventLinkClosed, 0, false);
  ClearSlot(index, false);
  ForgetHandle(handle);
  if (!comm_) return false;
  return comm_->Close() == 0;
}

bool OldQVProtocol::ClosePortSlot(int32_t slot) {
  if (slot < 0 || slot >= kOldSlotCount) return false;
  // A free slot has handle 0, which ClosePort refuses.
  return ClosePort(slots_[static_cast<size_t>(slot)].handle);
}

bool OldQVProtocol::CloseSocket(OldHandle handle) {
  if (comm_) comm_->Close();
  // The slot goes with its link: a later link on the same descriptor starts clean.
  const int index = FindSessionSlot(handle);
  // FindSessionSlot turns handle 0 into the current slot and an unknown one into slot 0; these
  // tests make sure that only the slot really holding this handle is cleared.
  if (handle != 0 && IsLinkSlot(index) && slots_[static_cast<size_t>(index)].handle == handle) ClearSlot(index, false);
  ForgetHandle(handle);
  return true;
}

// Rules out only 0 and -1; it does not look whether a slot holds the handle or the link is open.
bool OldQVProtocol::IsValidHandle(OldHandle handle) { return handle != 0 && handle != -1; }

// --- Status, last error, features ---

void OldQVProtocol::Fail(int slot, int32_t status) {
  slots_[static_cast<size_t>(slot)].status = status;
  last_error_ = status;
}

// The status of the current slot, not last_error_: Fail sets both, SetLastErrCode only the latter.
int32_t OldQVProtocol::GetRecentErrCode() { return slots_[static_cast<size_t>(current_slot_)].status; }

bool OldQVProtocol::SetLastErrCode(int32_t code) {
  last_error_ = code;
  return true;
}

int32_t OldQVProtocol::GetLastErrCode() { return last_error_; }

int32_t OldQVProtocol::GetSlotErrCode(int32_t slot) {
  if (slot < 0 || slot >= kOldSlotCount) return 0;
  return slots_[static_cast<size_t>(slot)].status;
}

int32_t OldQVProtocol::SetSlotErrCode(int32_t slot, int32_t status) {
  if (slot < 0 || slot >= kOldSlotCount) return 0;  // there are eleven slots, nothing else to set
  Fail(slot, status);
  return status;
}

bool OldQVProtocol::SetCommandSupport(OldHandle handle, int32_t feature, bool supported) {
  const int index = FindSessionSlot(handle);
  current_slot_ = index;
  // Slot 0 records nothing, as handles of different devices can resolve to it.
  if (index == 0 || feature < 0 || feature >= kOldFeatureCount) return false;
  TOldSessionSlot& s = slots_[static_cast<size_t>(index)];
  // Two masks work together: msupports marks that an answer is known, supports holds the answer.
  // Feature 10 is bit 2 of byte 1, mask 0x04.
  const uint8_t bit = static_cast<uint8_t>(1u << (feature % 8));
  uint8_t& known = s.msupports[feature / 8];
  if (known & bit) return false;  // the first answer of a device holds
  uint8_t& has = s.supports[feature / 8];
  has = supported ? (has | bit) : (has & ~bit);
  known |= bit;
  return true;
}

std::optional<bool> OldQVProtocol::RecordedSupport(int index, int32_t feature) const {
  if (index <= 0 || index >= kOldSlotCount || feature < 0 || feature >= kOldFeatureCount) return std::nullopt;
  const TOldSessionSlot& s = slots_[static_cast<size_t>(index)];
  const uint8_t bit = static_cast<uint8_t>(1u << (feature % 8));
  if (!(s.msupports[feature / 8] & bit)) return std::nullopt;
  return (s.supports[feature / 8] & bit) != 0;
}

int32_t OldQVProtocol::IsCommandSupported(OldHandle handle, int32_t feature) {
  const int index = FindSessionSlot(handle);
  current_slot_ = index;
  // Unknown counts as supported, so slot 0 and out-of-range features give 1 too.
  return RecordedSupport(index, feature).value_or(true) ? 1 : 0;
}

// Points into the current slot's record; a call that switches slots changes the next result, and
// ClearSlot wipes the bytes behind an earlier one.
uint8_t* OldQVProtocol::GetReplyBuffer() { return slots_[static_cast<size_t>(current_slot_)].reply; }
uint8_t* OldQVProtocol::GetCommandBuffer() { return slots_[static_cast<size_t>(current_slot_)].command; }

double OldQVProtocol::GetDriverVersion() { return 3.0; }

bool OldQVProtocol::GetNowText(char* out) {
  if (out == nullptr) return true;
  // Short time "H:mm", a blank, then the long date "yyyy年M月d日" (GBK), as a Chinese desktop
  // writes them; no locale is consulted.
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  OldCommandText text;
  text.Dec(t.tm_hour).Text(":").Dec(t.tm_min, 2).Text(" ");
  text.Dec(t.tm_year + 1900).Text("\xC4\xEA").Dec(t.tm_mon + 1).Text("\xD4\xC2").Dec(t.tm_mday).Text("\xC8\xD5");
  // The extra byte is the terminating zero. With a four-digit year the text takes at most 20
  // bytes, as in "23:59", a blank and a 14-byte date, so out needs 21.
  std::memcpy(out, text.c_str(), text.str().size() + 1);
  return true;
}

int32_t OldQVProtocol::DeviceClassForBlockGap(OldHandle handle) {
  // May ask a called clock for its identification when none is cached yet.
  const int32_t device_class = GetClockVersionOrd(handle, true);
  // Leaves the slot of a nonzero handle current on return, whatever the query did to
  // current_slot_.
  UseSlot(handle);
  return device_class;
}

// --- Port settings ---

bool OldQVProtocol::SetPortBaudRate(OldHandle handle, int32_t baud, int32_t parity) {
  UseSlot(handle);
  if (!comm_) return false;
  // The range test comes before the narrowing cast, so 256 becomes 255 instead of turning into 0.
  comm_->SetPortParamsEx(baud, 255, static_cast<uint8_t>(parity > 4 || parity < 0 ? 255 : parity), 255, 0);
  return true;
}

int32_t OldQVProtocol::SetPortParamsEx(OldHandle handle, int32_t baud, uint8_t byte_size, uint8_t parity,
                                       uint8_t stop_bits, uint8_t unused) {
  UseSlot(handle);
  if (!comm_) return -1;
  comm_->SetPortParamsEx(baud, byte_size, parity, stop_bits, unused);
  return 0;
}

uint8_t OldQVProtocol::SetPortParity(OldHandle handle, uint8_t parity) {
  UseSlot(handle);
  return comm_ ? comm_->SetParity(parity) : 255;
}

// --- Events ---

bool OldQVProtocol::QVAsyncSelect(OldHandle handle, IOldEventSink* window, uint32_t message, int32_t event) {
  if (!IsValidHandle(handle) || event < 0 || event >= kOldEventCount) return false;
  // Registrations live in the slot and vanish when it is cleared, so they must be made again after
  // a link is rebound.
  TOldEventEntry& e = UseSlot(handle).events[event];
  e.window = window;
  e.message = message;
  e.lparam = event;
  return true;
}

intptr_t OldQVProtocol::NotifyAsyncEvent(int32_t slot, int32_t event, uintptr_t wparam, bool send) {
  return Notify(slot, event, wparam, send);
}

intptr_t OldQVProtocol::Notify(int slot, int event, uintptr_t wparam, bool send, ByteView record) {
  if (slot < 0 || slot >= kOldSlotCount || event < 0 || event >= kOldEventCount) return 0;
  const TOldEventEntry& e = slots_[static_cast<size_t>(slot)].events[event];
  // A null window or the value -1 means that nobody listens; the result is 0, as for a refused
  // Post.
  if (e.window == nullptr || e.window == reinterpret_cast<IOldEventSink*>(intptr_t{-1})) return 0;
  OldAsyncEvent ev;
  ev.message = e.message;
  ev.wparam = wparam;
  ev.lparam = e.lparam;
  // A sent event goes without the record; only a posted one carries data.
  if (send) return e.window->Send(ev);
  ev.data.assign(record.begin(), record.end());  // the record may be gone when the event is handled
  return e.window->Post(std::move(ev)) ? 1 : 0;
}

// --- Slot file ---

std::filesystem::path OldQVProtocol::SessionIniPath() { return platform::DataDir() / "Quorvanex.ini"; }

bool OldQVProtocol::WriteSessionIni(int slot, int32_t clock_address) {
  if (slot < 0 || slot >= kOldSlotCount) return false;
  const TOldSessionSlot& s = slots_[static_cast<size_t>(slot)];
  auto mask_hex = [](const uint8_t (&mask)[kOldFeatureCount / 8]) {
    std::string text;
    for (uint8_t b : mask) AppendHex2(text, b);  // first byte first
    return text;
  };
  platform::IniFile ini(SessionIniPath());
  // Nothing is saved if the present file cannot be loaded.
  if (!ini.Load()) return false;
  // Port 3 and clock address 12 give the section "COM3-12".
  const std::string section = "COM" + std::to_string(s.com_port) + "-" + std::to_string(clock_address);
  ini.Set(section, "Model", std::to_string(s.model));
  ini.Set(section, "READER", std::to_string(s.reader));
  ini.Set(section, "CmdVerify", s.command_verify ? "1" : "0");
  ini.Set(section, "Supports", mask_hex(s.supports));
  ini.Set(section, "MSupports", mask_hex(s.msupports));
  return ini.Save();
}

}  // namespace qv
