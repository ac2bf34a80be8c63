// The library's one reader link: open, close, frame transfers and the HID device list.
#include "reader_link.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "hid/test_hooks.h"

namespace qv::usb {
namespace {

std::atomic<uint32_t> g_timeout_divisor{1};

// Copies `text` into a fixed field, NUL-terminated, cut to fit; returns the length stored.
int32_t PutText(char (&field)[128], const std::string& text) {
  const size_t n = std::min(text.size(), sizeof field - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
  return static_cast<int32_t>(n);
}

const char* SetupClassOf(platform::HidKind kind) {
  switch (kind) {
    case platform::HidKind::kMouse: return "Mouse";
    case platform::HidKind::kKeyboard: return "Keyboard";
    case platform::HidKind::kOther: break;
  }
  return "HIDClass";
}

}  // namespace

namespace test_hooks {
void SetTimeoutDivisor(uint32_t divisor) { g_timeout_divisor.store(divisor == 0 ? 1 : divisor); }
uint32_t TimeoutDivisor() { return g_timeout_divisor.load(); }
}  // namespace test_hooks

TransferTimes TimesFor(uint32_t timeout_ms) {
  return {Millis(timeout_ms), Millis(timeout_ms / g_timeout_divisor.load())};
}

ReaderLink::ReaderLink() = default;

ReaderLink::~ReaderLink() {
  FreeTransfer();
  Close();
}

bool ReaderLink::Open(const std::string& path) {
  Close();
  auto device = platform::HidDevice::Open(path);
  if (!device) return false;
  {
    std::lock_guard lock(mu_);
    device_ = device;
    ++generation_;
  }
  changed_.notify_all();
  return true;
}

void ReaderLink::Close() {
  std::shared_ptr<platform::HidDevice> old;
  {
    std::lock_guard lock(mu_);
    old = std::move(device_);
    device_.reset();
    ++generation_;
  }
  changed_.notify_all();
  // The receive thread may still hold the device: wake its read; the descriptor closes when the
  // last holder lets go.
  if (old) old->CancelRead();
}

TransferObject& ReaderLink::Transfer() {
  if (!transfer_) transfer_ = std::make_unique<TransferObject>(*this);
  return *transfer_;
}

void ReaderLink::FreeTransfer() { transfer_.reset(); }

int32_t ReaderLink::Handle() const {
  std::lock_guard lock(mu_);
  return device_ ? device_->handle() : 0;
}

std::shared_ptr<platform::HidDevice> ReaderLink::Device() const {
  std::lock_guard lock(mu_);
  return device_;
}

std::shared_ptr<platform::HidDevice> ReaderLink::WaitForDevice(std::stop_token stop, uint64_t& generation,
                                                               bool last_failed) {
  std::unique_lock lock(mu_);
  // No device, or only the one that just failed: sleep until that changes (never spin).
  changed_.wait(lock, stop, [&] { return device_ && !(last_failed && generation_ == generation); });
  if (stop.stop_requested()) return nullptr;
  generation = generation_;
  return device_;
}

ReaderLink* LibraryReaderLink() {
  static ReaderLink link;  // made at library start, freed (thread stopped, device closed) at its end
  return &link;
}

bool OpenLink(const char* path) {
  if (path == nullptr) return false;
  ReaderLink& link = *LibraryReaderLink();
  auto lock = link.LockCalls();
  return link.Open(path);
}

bool CloseLink() {
  ReaderLink& link = *LibraryReaderLink();
  auto lock = link.LockCalls();
  link.Close();
  link.FreeTransfer();
  return true;
}

int32_t GetUSBDeviceHandle() { return LibraryReaderLink()->Handle(); }

int32_t USBTransferData(ReaderLink* link, const uint8_t* frame, size_t frame_length, uint32_t timeout_ms,
                        int32_t* reply_length, uint8_t* reply) {
  if (reply_length != nullptr) *reply_length = 0;
  if (link == nullptr) return kTransferNoLink;
  if (frame == nullptr || frame_length == 0 || frame_length > kMaxFrameLength || reply == nullptr)
    return kTransferFailed;
  try {
    auto lock = link->LockCalls();
    TransferObject& transfer = link->Transfer();
    const TransferTimes t = TimesFor(timeout_ms);
    // Parts or an acknowledge left from an earlier exchange must not pass for this one's.
    transfer.Reset();
    Bytes answer;
    const bool ok = transfer.SendFrame(ByteView(frame, frame_length), t) && transfer.ReceiveFrame(answer, t);
    transfer.Reset();
    if (!ok) return kTransferFailed;
    const size_t n = CopyBounded(answer, reply, kMaxReplyLength);
    if (reply_length != nullptr) *reply_length = static_cast<int32_t>(n);
    return kTransferOk;
  } catch (...) {
    return kTransferFailed;
  }
}

void GetUSBDevInfoList(TUSBDevInfoList* list, bool keep_all) {
  if (list == nullptr) return;
  ReaderLink& link = *LibraryReaderLink();
  auto lock = link.LockCalls();
  std::memset(list, 0, sizeof *list);
  const auto entries = platform::ListHidDevices();
  link.Close();
  for (const auto& e : entries) {
    if (list->count >= kMaxUSBDevices) break;
    const bool pointing = e.kind != platform::HidKind::kOther;
    if (pointing && !keep_all) continue;
    // A path that does not fit its field could not open the device: leave it out.
    if (e.node.size() >= sizeof(TUSBDevInfo::path)) continue;
    TUSBDevInfo& d = list->devices[list->count];
    d.instance = e.number;
    d.path_length = PutText(d.path, e.node);
    d.description_length = static_cast<int32_t>(e.name.size());
    d.class_name_length = PutText(d.class_name, SetupClassOf(e.kind));
    if (!pointing && link.Open(e.node)) {
      if (auto product = link.Device()->ProductString()) PutText(d.product, *product);
    }
    ++list->count;
  }
}

}  // namespace qv::usb
