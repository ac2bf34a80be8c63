// What each queue item does on the manager thread: decoding a received frame, logins and the
// registry's answer, heartbeats, record uploads handed to the host, the replies and requests
// the server builds, and the device scan. UDP replies of one batch leave together.
#include <algorithm>
#include <cstring>
#include <string>

#include "manager_common.h"
#include "uploadserver/server_manager.h"

namespace qv::upload {
namespace {

using detail::Empty;
using detail::Guarded;
using detail::Text17;

// Log prefixes (GBK): "解包异常:", "通知登录异常", "通知数据接收异常:", "状态更新异常:".
constexpr std::string_view kDecodeErrorLog = "\xBD\xE2\xB0\xFC\xD2\xEC\xB3\xA3:";
constexpr std::string_view kLoginCallbackErrorLog = "\xCD\xA8\xD6\xAA\xB5\xC7\xC2\xBC\xD2\xEC\xB3\xA3";
constexpr std::string_view kDataCallbackErrorLog = "\xCD\xA8\xD6\xAA\xCA\xFD\xBE\xDD\xBD\xD3\xCA\xD5\xD2\xEC\xB3\xA3:";
constexpr std::string_view kStateCallbackErrorLog = "\xD7\xB4\xCC\xAC\xB8\xFC\xD0\xC2\xD2\xEC\xB3\xA3:";

// Used when no callback is set, when the callback leaves the value alone, and in place of a value
// above kMaxLoginReply.
constexpr int32_t kDefaultLoginReply = 10;
constexpr int32_t kMaxLoginReply = 0xFFFF;

}  // namespace

// Brings received frames and items posted by the server into one Work form, finds the device, then
// switches on the code. A device may be gone by the time its posted item is handled, so the cases
// must cope with a null device.
void TServerManager::Dispatch(TUpLoadQueueItem& item) {
  // The item is only read: a UDP copy arriving meanwhile is compared with it.
  Work work;
  work.code = item.code;
  work.peer = item.peer;
  work.socket = item.socket;
  work.serial = item.serial;
  // This is the one part of the item a handler changes: HandleListDownload moves the request out,
  // and FrameQueue::Finish recycles only items whose download is empty.
  work.download = &item.download;
  work.from_device = item.code == kReceivedFrame;
  if (work.from_device) {
    // Starts as rejected, so a decoder that throws is counted as undecodable just like one that
    // refuses the frame.
    int32_t decoded = kRejected;
    Guarded(decode_error_log_, kDecodeErrorLog, [&] {
      decoded = coder_.Decode(ByteView(item.payload.data(), static_cast<size_t>(item.length)), decoded_);
    });
    if (decoded != kDecoded) {
      counters_.frames_undecodable.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    counters_.frames_dispatched.fetch_add(1, std::memory_order_relaxed);
    // The address inside the frame replaces the one from the item, so a login stores it with the
    // peer and replies are built for it.
    work.peer.clock_id = decoded_.address;
    work.code = decoded_.command;
    // A view into decoded_, which the next received frame overwrites; a handler must not keep it.
    work.payload = ByteView(decoded_.data.data(), static_cast<size_t>(decoded_.data_length));
    work.sequence = decoded_.sequence;
  } else {
    work.payload = ByteView(item.payload.data(), static_cast<size_t>(std::clamp<int32_t>(item.length, 0, kUploadBufferSize)));
  }
  const ByteView payload = work.payload;

  // Logins come before the lookup because the device may not be registered yet, and they do not
  // count as being heard since login.
  if (work.code == kCmdLogin) {
    HandleLogin(work);
    return;
  }
  // The device is looked up now, after every login queued before this item was handled.
  TDeviceRealState* device =
      work.serial[0] != '\0' ? registry_.FindBySerial(work.serial) : registry_.FindByPeer(work.peer);
  // Items the server posted itself must not count as a sign of life, or a silent device would
  // never go offline or be evicted.
  if (device != nullptr && work.from_device) {
    device->last_activity = UploadClock::now();
    device->heard_since_login = true;
  }

  switch (work.code) {
    case kCmdClock:
    case kCmdDateTime:
      HandleHeartbeat(work, device);
      break;
    case kCmdRecordFormat:
      if (device) {
        coder_.DecodeRecordFormat(payload, device->record_size, device->record_format);
        // The layout is worked out once here and reused by HandleRecords for each upload until the
        // next format or login.
        device->record_layout = deviceapi::RecordLayout(deviceapi::RecordDecoder::kUpload, FormatBytes(device->record_format));
      }
      break;
    case kCmdListFormat:
      if (device) coder_.DecodeListFormat(payload, device->list_record_size, device->list_format);
      break;
    case kCmdRecordUpload:
      HandleRecords(work, device);
      break;
    case kCmdListDownload:
      // The acknowledgement must carry the sequence of the download now pending, so a late answer
      // to a replaced one is ignored. Without a match the host's Wait runs into its timeout.
      if (device && device->pending_download && device->pending_sequence == work.sequence && !payload.empty() &&
          payload[0] == 0) {
        device->pending_download->Finish(kListAcknowledged);
        device->pending_download.reset();
        // Request sequences run from 0 to 15, so -1 marks that none is awaited.
        device->pending_sequence = -1;
      }
      break;
    case kPostRecordFormatRequest:
      if (device) {
        const size_t n = coder_.BuildRecordFormatRequest(device->peer, NextRequestSequence(*device), frame_);
        SendToPeer(device->peer, ByteView(frame_.data(), n));
      }
      break;
    case kPostListFormatRequest:
      if (device) {
        const size_t n = coder_.BuildListFormatRequest(device->peer, NextRequestSequence(*device), frame_);
        SendToPeer(device->peer, ByteView(frame_.data(), n));
      }
      break;
    case kPostTimeSet:
      if (device) {
        const size_t n = coder_.BuildTimeSet(device->peer, NextRequestSequence(*device), LocalDateTimeNow(), frame_);
        SendToPeer(device->peer, ByteView(frame_.data(), n));
      }
      break;
    case kPostLoginReply:
      // The three bytes are packed by HandleLogin: reply 10 to a login with sequence 7 arrives as
      // 0, 10, 7 and is put together as 0 << 8 | 10 = 10.
      if (device && payload.size() >= 3) {
        const uint16_t value = static_cast<uint16_t>(payload[0] << 8 | payload[1]);
        SendToPeer(device->peer, ByteView(frame_.data(), coder_.BuildLoginReply(device->peer, payload[2], value, frame_)));
      }
      break;
    case kPostDateTimeReply:
      if (device && !payload.empty()) {
        const size_t n = coder_.BuildDateTimeReply(device->peer, payload[0], 1, LocalDateTimeNow(), frame_);
        SendToPeer(device->peer, ByteView(frame_.data(), n));
      }
      break;
    case kPostListDownload:
      HandleListDownload(work, device);
      break;
    default:
      break;
  }
}

void TServerManager::Refuse(const char* why, const SerialText& serial, std::atomic<uint64_t>& counter) {
  WriteUploadLogCounted(counter, [&] {
    return std::string("upload login refused (") + why + "): " + std::string(SerialView(serial));
  });
}

// Admits the device, resets what belongs to its previous session, asks the host for a reply value
// and posts the reply. The reply goes through the queue, so it is handled as an item of its own
// after this one.
void TServerManager::HandleLogin(const Work& work) {
  int32_t number = 0;
  SerialText serial{};
  coder_.DecodeLogin(work.payload, number, serial);
  const auto now = UploadClock::now();
  DeviceRegistry::Admission how{};
  size_t evicted = 0;
  TDeviceRealState* device = registry_.Login(serial, work.peer, now, timing_.offline_after, how, evicted);
  if (evicted > 0) {
    counters_.evicted_silent.fetch_add(evicted, std::memory_order_relaxed);
    evict_log_.Write([&] {
      return "upload registry full: " + std::to_string(evicted) + " devices silent since their login let go for " +
             std::string(SerialView(serial));
    });
  }
  // Login returns a null device in exactly these two refusals, so both must leave before the state
  // is touched.
  if (how == DeviceRegistry::Admission::kNotAllowed) {
    return Refuse("serial not allowed", serial, counters_.refused_by_allow_list);
  }
  if (how == DeviceRegistry::Admission::kFull) return Refuse("registry full", serial, counters_.refused_by_cap);
  counters_.logins.fetch_add(1, std::memory_order_relaxed);
  // Ties the connection to the serial. The listener may already be gone, so tcp_ is tested under
  // the lock.
  if (work.peer.link_kind == kUploadPeerTcp) {
    std::lock_guard lock(listeners_mu_);
    if (tcp_) tcp_->BindSerial(work.socket, serial);
  }
  device->device_number = number;
  device->state = kStateLoggedIn;
  device->last_activity = now;
  device->logged_in_at = now;
  // Also cleared for a known device, so a new login followed by silence makes it open to eviction
  // again.
  device->heard_since_login = false;
  // Makes the next scans post a fresh time set for this session.
  device->time_set_posted = false;
  device->last_sequence = work.sequence;
  // The empty formats make HandleHeartbeat ask for them again, and a record size of 0 makes
  // HandleRecords refuse uploads until the answer is in. The count of records received goes on
  // across logins.
  device->record_format.fill(0);
  device->record_layout = {};
  device->list_format.fill(0);
  device->record_size = 0;
  device->list_record_size = 0;

  int32_t reply = kDefaultLoginReply;
  // Loaded once, so the pointer tested is the pointer called even if the host replaces the
  // callback meanwhile.
  if (const auto proc = login_proc_.load()) {
    const SerialText serial_copy = serial;
    const SerialText address = Text17(work.peer.address, sizeof work.peer.address);
    Guarded(login_callback_log_, kLoginCallbackErrorLog,
            [&] { proc(number, serial_copy.data(), address.data(), work.peer.net_port, &reply); });
  }
  // A host value of 70000 becomes 10, while -1 means that no login reply is sent at all.
  if (reply > kMaxLoginReply) reply = kDefaultLoginReply;
  if (reply < 0) return;
  // The reply carries the login's own sequence: a later upload may change the device's last one.
  const uint8_t data[3] = {static_cast<uint8_t>(reply >> 8), static_cast<uint8_t>(reply),
                           static_cast<uint8_t>(work.sequence)};
  Post(kPostLoginReply, *device, data);
}

// Sent directly, because posting an item takes a device state and here there is none.
void TServerManager::SendUnknownDevice(const TConnectParams& peer) {
  counters_.unknown_device_replies.fetch_add(1, std::memory_order_relaxed);
  const size_t n = coder_.BuildUnknownDevice(peer, 0, 1, frame_);
  SendToPeer(peer, ByteView(frame_.data(), n));
}

// Asks for one missing format per heartbeat, the record format first, and repeats the request on
// later heartbeats until the format is known.
void TServerManager::HandleHeartbeat(const Work& work, TDeviceRealState* device) {
  if (device == nullptr) return SendUnknownDevice(work.peer);
  device->state = kStateOnline;
  device->last_activity = UploadClock::now();
  if (Empty(device->record_format)) {
    Post(kPostRecordFormatRequest, *device, {});
  } else if (Empty(device->list_format)) {
    Post(kPostListFormatRequest, *device, {});
  }
  // Only the sequence travels with the item; the time itself is read when the reply is built, so
  // waiting in the queue does not make it stale.
  const uint8_t data[1] = {static_cast<uint8_t>(work.sequence)};
  Post(kPostDateTimeReply, *device, data);
}

// Hands an upload to the host only if its record size agrees with the known format, and
// acknowledges it only if the host says so.
void TServerManager::HandleRecords(const Work& work, TDeviceRealState* device) {
  if (device == nullptr) return SendUnknownDevice(work.peer);
  device->last_sequence = work.sequence;
  device->last_activity = UploadClock::now();
  RecordUpload upload;
  if (coder_.DecodeRecordUpload(work.payload, upload) != kDecoded) {
    counters_.uploads_refused.fetch_add(1, std::memory_order_relaxed);
    return;  // out of bounds: neither passed on nor acknowledged
  }
  // The layout fits just one size: with 16 known, an upload of 20-byte records is refused without
  // acknowledgement and the format is requested anew. A size of 0 means no format has come since
  // the login.
  if (device->record_size == 0 || upload.size != device->record_size) {
    counters_.uploads_refused.fetch_add(1, std::memory_order_relaxed);
    Post(kPostRecordFormatRequest, *device, {});
    return;
  }
  device->state = kStateOnline;
  coder_.DecodeRecords(work.peer.clock_id, device->record_layout, upload.size, upload.count, upload.records, block_);
  // Counted before the host answers, so an upload the device sends again is counted again.
  device->records_received += upload.count;

  // Stays 0 without a callback, or when the callback throws before setting it, and then no
  // acknowledgement leaves.
  uint8_t acknowledge = 0;
  if (const auto proc = data_proc_.load()) {
    const SerialText serial = device->serial;
    counters_.records_delivered.fetch_add(static_cast<uint64_t>(upload.count), std::memory_order_relaxed);
    Guarded(data_callback_log_, kDataCallbackErrorLog,
            [&] { proc(device->device_number, serial.data(), upload.packet, upload.count, &block_, &acknowledge); });
  }
  // A stop asked for while the callback ran also holds the acknowledgement back.
  if (stop_asked_ || acknowledge == 0) return;
  const size_t n = coder_.BuildRecordAck(device->peer, device->last_sequence, static_cast<uint8_t>(upload.packet),
                                         static_cast<uint8_t>(upload.count), 0, frame_);
  SendToPeer(device->peer, ByteView(frame_.data(), n));
}

// UDP frames are only gathered here and leave with FlushSends, while TCP frames go to the listener
// at once. An empty frame, which is what a builder returning 0 leads to, is dropped.
void TServerManager::SendToPeer(const TConnectParams& peer, ByteView frame) {
  if (frame.empty()) return;
  if (peer.link_kind == kUploadPeerUdp) return udp_out_.Add(peer, frame);
  if (peer.link_kind != kUploadPeerTcp) return;
  std::lock_guard lock(listeners_mu_);
  if (tcp_) tcp_->SendTo(peer.address, peer.net_port, frame);
}

void TServerManager::TcpFrameHandled(int32_t connection) {
  std::lock_guard lock(listeners_mu_);
  if (tcp_) tcp_->FrameHandled(connection);
}

// Without a UDP listener the gathered replies are discarded, so they do not pile up or leave
// through a listener started later.
void TServerManager::FlushSends() {
  if (udp_out_.empty()) return;
  std::lock_guard lock(listeners_mu_);
  if (udp_) {
    udp_->SendBatch(udp_out_);
  } else {
    udp_out_.Clear();
  }
}

// Counts per device from 0 to 15 and wraps: after 14 comes 15, then 0.
int32_t TServerManager::NextRequestSequence(TDeviceRealState& device) {
  device.request_counter = device.request_counter >= 15 ? 0 : device.request_counter + 1;
  return device.request_counter;
}

// Does nothing until the scan interval has passed. The host then hears the state of each device,
// changed or not.
void TServerManager::ScanDevices(UploadClock::time_point now) {
  if (now - last_scan_ < timing_.scan_interval) return;
  const auto proc = state_proc_.load();
  registry_.ForEach([&](TDeviceRealState& d) {
    if (now - d.last_activity > timing_.offline_after) {
      d.state = kStateOffline;
      // Restarts the offline period: with 60 s, a device last active at 0 is marked at 61 and not
      // marked again before 121. Eviction is unaffected, since it goes by logged_in_at.
      d.last_activity = now;
    } else if (!d.time_set_posted) {
      Post(kPostTimeSet, d, {});
      d.time_set_posted = true;
    }
    // Tested for each device, so a stop asked for during one callback keeps the remaining ones
    // from being made.
    if (proc != nullptr && !stop_asked_) {
      const SerialText serial = d.serial;
      Guarded(state_callback_log_, kStateCallbackErrorLog,
              [&] { proc(d.device_number, serial.data(), d.state, d.records_received); });
    }
  });
  last_scan_ = now;
}

}  // namespace qv::upload
