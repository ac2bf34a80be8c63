// List downloads by serial: the host's request (DownLoadListCard, on the host's thread), the
// list records built from the device's list format and the name-list entries, and the 0x05C4
// frame sent on the manager thread (HandleListDownload).
#include <algorithm>
#include <cstring>

#include "manager_common.h"
#include "uploadserver/server_manager.h"

namespace qv::upload {
namespace {

using detail::Empty;
using detail::Text17;

// Widest address a frame the server builds can carry, and a frame's bytes around its data.
constexpr size_t kMaxAddressWidth = 3;
constexpr size_t kFrameOverhead = 8;

// A card-number text as a whole number: decimal digits only, within 64 bits.
bool CardNumberValue(const char (&text)[20], uint64_t& value) {
  const size_t n = strnlen(text, sizeof text);
  if (n == 0) return false;
  value = 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

// The text fields of a name-list entry that list format codes 0x90 to 0xEF copy, by high nibble.
const uint8_t* EntryTextField(const TNameListEntry& entry, uint8_t code, size_t& field_size) {
  switch (code & 0xF0) {
    case 0x90: field_size = sizeof entry.emp_no; return reinterpret_cast<const uint8_t*>(entry.emp_no);
    case 0xA0: field_size = sizeof entry.emp_name; return reinterpret_cast<const uint8_t*>(entry.emp_name);
    case 0xB0: field_size = sizeof entry.CustomInfo1; return reinterpret_cast<const uint8_t*>(entry.CustomInfo1);
    case 0xC0: field_size = sizeof entry.CustomInfo2; return reinterpret_cast<const uint8_t*>(entry.CustomInfo2);
    case 0xD0: field_size = sizeof entry.CustomInfo3; return reinterpret_cast<const uint8_t*>(entry.CustomInfo3);
    case 0xE0: field_size = sizeof entry.CustomInfo4; return reinterpret_cast<const uint8_t*>(entry.CustomInfo4);
    default: return nullptr;
  }
}

}  // namespace

void ListDownloadRequest::Finish(int32_t result) {
  {
    std::lock_guard lock(mu_);
    if (result_ != -1) return;
    result_ = result;
  }
  cv_.notify_all();
}

int32_t ListDownloadRequest::Wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  if (!cv_.wait_for(lock, timeout, [&] { return result_ != -1; })) result_ = kListNotAcknowledged;
  return result_;
}

bool BuildListRecord(ByteView format, const TNameListEntry& entry, UploadBuffer& out) {
  out.fill(0);
  size_t pos = 0;
  for (const uint8_t code : format) {
    if (code == 0) break;
    size_t width = 0;
    if (code == 0x10) {
      width = 3;
      if (pos + width > out.size()) return false;
      // Any list type but 0 is sent as an allowed card (0x0D); 0 as a card to remove (0x0E).
      out[pos] = entry.listtype == 0 ? 0x0E : 0x0D;
    } else if ((code >= 0x82 && code <= 0x85) || code == 0x88) {
      width = code - 0x80u;
      uint64_t value = 0;
      if (pos + width > out.size() || !CardNumberValue(entry.cardno, value)) return false;
      for (size_t i = 0; i < width; ++i) out[pos + i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
    } else if (code >= 0x90 && code <= 0xEF) {
      width = (code & 0x0Fu) + 1;
      size_t field_size = 0;
      const uint8_t* field = EntryTextField(entry, code, field_size);
      if (field == nullptr || pos + width > out.size()) return false;
      std::memcpy(out.data() + pos, field, std::min(width, field_size));
    } else {
      return false;  // no device sends such a code
    }
    pos += width;
  }
  return true;
}

bool BuildListRecords(ByteView format, int32_t size, const TNameListEntry* entries, int32_t count, Bytes& out) {
  if (entries == nullptr || count < 1 || count > QV_NAME_LIST_ENTRIES_PER_BLOCK || size < 1 || size > 0xFF) return false;
  const size_t total = static_cast<size_t>(count) * static_cast<size_t>(size);
  // The 0x05C4 frame: count and size bytes, the records, the widest address and the frame bytes.
  if (2 + total + kMaxAddressWidth + kFrameOverhead > kUploadBufferSize) return false;
  out.assign(total, 0);
  UploadBuffer record;
  for (int32_t i = 0; i < count; ++i) {
    if (!BuildListRecord(format, entries[i], record)) return false;
    std::memcpy(out.data() + static_cast<size_t>(i) * static_cast<size_t>(size), record.data(), static_cast<size_t>(size));
  }
  return true;
}

int32_t TServerManager::DownLoadListCard(const char* serial, const TNameListEntry* entries, int32_t count) {
  // The manager thread is the one that would take the acknowledgement.
  if (OnManagerThread()) return kListNotAcknowledged;
  if (serial == nullptr || entries == nullptr || count < 1 || count > QV_NAME_LIST_ENTRIES_PER_BLOCK) {
    return kListBadRequest;
  }
  auto request = std::make_shared<ListDownloadRequest>();
  request->serial = Text17(serial, kSerialTextSize - 1);
  std::memcpy(request->entries.data(), entries, sizeof(TNameListEntry) * static_cast<size_t>(count));
  request->count = count;
  auto item = NewItem();
  item->code = kPostListDownload;
  item->serial = request->serial;
  item->download = request;
  Post(std::move(item));
  return request->Wait(timing_.list_ack_wait);
}

void TServerManager::HandleListDownload(const Work& work, TDeviceRealState* device) {
  if (work.download == nullptr) return;
  const auto request = std::move(*work.download);
  if (!request) return;
  if (device == nullptr) return request->Finish(kListBadRequest);
  if (Empty(device->list_format)) {
    Post(kPostListFormatRequest, *device, {});
    return request->Finish(kListBadRequest);
  }
  Bytes records;
  if (!BuildListRecords(FormatBytes(device->list_format), device->list_record_size, request->entries.data(),
                        request->count, records)) {
    return request->Finish(kListBadRequest);
  }
  // A download still waiting for this device gives way to the newer one.
  if (device->pending_download) device->pending_download->Finish(kListNotAcknowledged);
  // Armed before the frame leaves, so even an instant acknowledgement finds it.
  device->pending_sequence = NextRequestSequence(*device);
  device->pending_download = request;
  coder_.SetPeer(device->peer);
  coder_.SetSequence(device->pending_sequence);
  const size_t n = coder_.BuildListDownload(static_cast<uint8_t>(request->count),
                                            static_cast<uint8_t>(device->list_record_size), records, frame_);
  if (n > 0) SendToPeer(device->peer, ByteView(frame_.data(), n));
}

}  // namespace qv::upload
