/*
 * Builds and decodes the frames of the upload protocol and turns uploaded records into device
 * records. The Build methods only lay out their data bytes; Encode frames them into the caller's
 * buffer and reverses the bytes. On the way in, Decode finds one frame in a block and copies it
 * out, the payload decoders read its data, and DecodeRecords takes records such as those
 * DecodeRecordUpload has bounded. Failures of Decode and DecodeRecordUpload pass through Reject,
 * which counts the reason.
 */
#include "uploadserver/upload_coder.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>

#include "common/qvframe.h"
#include "deviceapi/record_decoder.h"
#include "platform/log.h"
#include "uploadserver/upload_log.h"

namespace qv::upload {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::weekday;
using std::chrono::year_month_day;

// The month must be 1 to 12. A day past the month's end rolls over: 30 February 2023 becomes 2
// March.
sys_days DateOf(int32_t year, int32_t month, int32_t day) {
  return sys_days(year_month_day{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                 std::chrono::day(static_cast<unsigned>(day))});
}

// Monday of ISO week 1: the Monday on or before 4 January.
sys_days IsoWeekOneMonday(int32_t year) {
  const sys_days jan4 = DateOf(year, 1, 4);
  // c_encoding counts from Sunday as 0; adding 6 modulo 7 makes Monday 0. 4 January 2024, a
  // Thursday, gives (4 + 6) % 7 = 3, so week 1 starts on 1 January.
  const unsigned from_monday = (weekday(jan4).c_encoding() + 6) % 7;
  return jan4 - days(from_monday);
}

// Seven bytes: 2024-03-05 14:07:09 becomes 07 E8 03 05 0E 07 09.
void PutDateTime(Bytes& data, const UploadDateTime& t) {
  PutBE16(data, static_cast<uint16_t>(t.year));
  for (int32_t v : {t.month, t.day, t.hour, t.minute, t.second}) data.push_back(static_cast<uint8_t>(v));
}

void DecodeFormat(ByteView payload, int32_t& size, FormatText& text) {
  size = ByteAt(payload, 0);
  text.fill('\0');
  const ByteView rest = payload.size() > 1 ? payload.subspan(1) : ByteView{};
  // Stops at a zero byte or one short of the array's size, so the text always ends in a zero.
  for (size_t i = 0; i < rest.size() && i + 1 < text.size() && rest[i] != 0; ++i) text[i] = static_cast<char>(rest[i]);
}

}  // namespace

const char* FrameRejectName(FrameReject reason) {
  switch (reason) {
    case FrameReject::kTooShort: return "block too short";
    case FrameReject::kTooLong: return "block too long";
    case FrameReject::kNoStart: return "no frame start";
    case FrameReject::kBadLength: return "length field below 2";
    case FrameReject::kPastEnd: return "frame past the received bytes";
    case FrameReject::kTrailingBytes: return "bytes after the frame";
    case FrameReject::kBadCrc: return "bad CRC";
    case FrameReject::kUploadTooShort: return "record upload below 3 bytes";
    case FrameReject::kTooManyRecords: return "record count above 16";
    case FrameReject::kRecordsPastData: return "records past the data";
    case FrameReject::kStreamOverflow: return "stream reassembly overflow";
  }
  return "unknown";
}

int32_t DayOfWeek(int32_t year, int32_t month, int32_t day) {
  return static_cast<int32_t>(weekday(DateOf(year, month, day)).c_encoding());
}

int32_t IsoWeek(int32_t year, int32_t month, int32_t day) {
  const sys_days date = DateOf(year, month, day);
  // The ISO year can differ from the calendar year at both ends. 30 December 2024 is itself the
  // Monday that starts week 1 of 2025, so it gives 1. 1 January 2023 lies before that year's week
  // 1, which starts on 2 January, and so counts from 3 January 2022: 363 / 7 + 1 = 52.
  sys_days start = IsoWeekOneMonday(year + 1);
  if (date < start) start = IsoWeekOneMonday(year);
  if (date < start) start = IsoWeekOneMonday(year - 1);
  return static_cast<int32_t>((date - start).count() / 7 + 1);
}

UploadDateTime LocalDateTimeNow() {
  const std::tm tm = platform::LocalTime(std::chrono::system_clock::now());
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// The view points into text, which must outlive it; without a zero byte it covers the whole array.
ByteView FormatBytes(const FormatText& text) {
  const auto end = std::find(text.begin(), text.end(), '\0');
  return {reinterpret_cast<const uint8_t*>(text.data()), static_cast<size_t>(end - text.begin())};
}

size_t TProtocol_UpLoad::Encode(const TConnectParams& peer, int32_t sequence, uint16_t command, ByteView data,
                                UploadBuffer& frame) const {
  const uint32_t address = static_cast<uint32_t>(peer.clock_id) & 0xFFFFFF;
  // The shortest width that holds the low 24 bits is used, most significant byte first: 0x1234 is
  // written as 12 34.
  const size_t width = address <= 0xFF ? 1 : address <= 0xFFFF ? 2 : 3;
  // Checked before anything is written: 0 tells the caller that no frame was made, and the buffer
  // keeps its old contents.
  if (FrameLength(width, data.size()) > frame.size()) return 0;
  uint8_t address_bytes[3];
  for (size_t i = 0; i < width; ++i) address_bytes[i] = static_cast<uint8_t>(address >> (8 * (width - 1 - i)));
  frame.fill(0);
  const size_t length =
      WriteFrame(frame, static_cast<uint8_t>(sequence & 0x0F), ByteView(address_bytes, width), command, data);
  // Only the frame's own bytes are reversed, so it still begins at index 0 and the zero fill stays
  // behind it.
  ReverseBytes(MutableByteView(frame.data(), length));
  return length;
}

int32_t TProtocol_UpLoad::Reject(FrameReject reason) {
  rejects_.Count(reason);
  return kRejected;
}

int32_t TProtocol_UpLoad::Decode(ByteView block, UploadFrame& out) {
  // A rejected block leaves the data zeroed, but sequence, command and address keep their earlier
  // values.
  out.data.fill(0);
  out.data_length = 0;
  const size_t start = FindFrameStart(block);
  if (start == block.size()) return Reject(FrameReject::kNoStart);
  QVFrame frame;
  switch (ReadFrame(block.subspan(start), frame)) {
    case FrameStatus::kOk: break;
    case FrameStatus::kNoStart: return Reject(FrameReject::kNoStart);
    case FrameStatus::kIncomplete: return Reject(FrameReject::kPastEnd);
    case FrameStatus::kBadLength: return Reject(FrameReject::kBadLength);
    case FrameStatus::kBadCrc: return Reject(FrameReject::kBadCrc);
  }
  if (frame.data.size() > out.data.size()) return Reject(FrameReject::kTooLong);
  out.sequence = frame.sequence;
  out.data_length = static_cast<int32_t>(frame.data.size());
  std::copy(frame.data.begin(), frame.data.end(), out.data.begin());
  out.command = frame.command;
  // Encode can write a three-byte address, but such a frame reads back here as address 0.
  switch (frame.address.size()) {
    case 1: out.address = frame.address[0]; break;
    case 2: out.address = BE16At(frame.address, 0); break;
    default: out.address = 0; break;  // wider addresses are not read
  }
  return kDecoded;
}

// The number is the big-endian pair at bytes 6 and 7. Bytes 8 to 15 become 16 lowercase hex
// digits, high nibble first, so 0xA5 at byte 8 makes the serial begin with a5.
void TProtocol_UpLoad::DecodeLogin(ByteView payload, int32_t& device_number, SerialText& serial) const {
  device_number = BE16At(payload, 6);
  static constexpr char kLower[] = "0123456789abcdef";
  serial.fill('\0');
  for (size_t i = 0; i < 8; ++i) {
    const uint8_t b = ByteAt(payload, 8 + i);
    serial[2 * i] = kLower[b >> 4];
    serial[2 * i + 1] = kLower[b & 0x0F];
  }
}

void TProtocol_UpLoad::DecodeRecordFormat(ByteView payload, int32_t& size, FormatText& text) const {
  DecodeFormat(payload, size, text);
}

void TProtocol_UpLoad::DecodeListFormat(ByteView payload, int32_t& size, FormatText& text) const {
  DecodeFormat(payload, size, text);
}

int32_t TProtocol_UpLoad::DecodeRecordUpload(ByteView payload, RecordUpload& out) {
  // Reset first, so the log line shows count 0 and size 0 when the payload is too short to hold
  // them.
  out = RecordUpload{};
  FrameReject reason;
  if (payload.size() < 3) {
    reason = FrameReject::kUploadTooShort;
  } else {
    out.packet = payload[0];
    out.count = payload[1];
    out.size = payload[2];
    // A view into payload, not a copy, so it is valid only as long as the payload's bytes.
    out.records = payload.subspan(3);
    if (out.count > kMaxUploadRecords) {
      reason = FrameReject::kTooManyRecords;
    } else if (static_cast<size_t>(out.count) * static_cast<size_t>(out.size) > out.records.size()) {
      // Count 3 and size 20 need 60 bytes; extra bytes after the records are accepted.
      reason = FrameReject::kRecordsPastData;
    } else {
      return kDecoded;
    }
  }
  upload_reject_log_.Write([&] {
    return std::string("record upload rejected: ") + FrameRejectName(reason) + ", " + std::to_string(payload.size()) +
           " data bytes, count " + std::to_string(out.count) + ", size " + std::to_string(out.size);
  });
  return Reject(reason);
}

size_t TProtocol_UpLoad::BuildUnknownDevice(const TConnectParams& peer, int32_t sequence, uint8_t value,
                                            UploadBuffer& frame) const {
  const uint8_t data[] = {value};
  return Encode(peer, sequence, kCmdUnknownDevice, data, frame);
}

size_t TProtocol_UpLoad::BuildLoginReply(const TConnectParams& peer, int32_t sequence, uint16_t value,
                                         UploadBuffer& frame) const {
  const uint8_t data[] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  return Encode(peer, sequence, kCmdLogin, data, frame);
}

size_t TProtocol_UpLoad::BuildRecordFormatRequest(const TConnectParams& peer, int32_t sequence,
                                                  UploadBuffer& frame) const {
  return Encode(peer, sequence, kCmdRecordFormat, {}, frame);
}

size_t TProtocol_UpLoad::BuildListFormatRequest(const TConnectParams& peer, int32_t sequence,
                                                UploadBuffer& frame) const {
  return Encode(peer, sequence, kCmdListFormat, {}, frame);
}

size_t TProtocol_UpLoad::BuildTimeSet(const TConnectParams& peer, int32_t sequence, const UploadDateTime& t,
                                      UploadBuffer& frame) const {
  Bytes data;
  PutDateTime(data, t);
  // Sunday is 0 and Saturday 6; BuildDateTimeReply ends with the ISO week in this place.
  data.push_back(static_cast<uint8_t>(DayOfWeek(t.year, t.month, t.day)));
  return Encode(peer, sequence, kCmdClock, data, frame);
}

size_t TProtocol_UpLoad::BuildDateTimeReply(const TConnectParams& peer, int32_t sequence, uint8_t leading,
                                            const UploadDateTime& t, UploadBuffer& frame) const {
  Bytes data{leading};
  PutDateTime(data, t);
  data.push_back(static_cast<uint8_t>(IsoWeek(t.year, t.month, t.day)));
  return Encode(peer, sequence, kCmdDateTime, data, frame);
}

size_t TProtocol_UpLoad::BuildRecordAck(const TConnectParams& peer, int32_t sequence, uint8_t packet, uint8_t count,
                                        uint8_t third, UploadBuffer& frame) const {
  const uint8_t data[] = {packet, count, third};
  return Encode(peer, sequence, kCmdRecordUpload, data, frame);
}

size_t TProtocol_UpLoad::BuildListDownload(const TConnectParams& peer, int32_t sequence, uint8_t count,
                                           uint8_t record_size, ByteView records, UploadBuffer& frame) const {
  // count and record_size go out as given, so the caller must make them match records; data too
  // long for the frame makes Encode return 0.
  Bytes data{count, record_size};
  data.insert(data.end(), records.begin(), records.end());
  return Encode(peer, sequence, kCmdListDownload, data, frame);
}

int32_t TProtocol_UpLoad::DecodeRecords(int32_t address, ByteView format, int32_t size, int32_t count,
                                        ByteView records, TDeviceRecordBlock& out) {
  // Builds the layout anew for each call; the overload below takes a ready one, which can serve
  // many uploads.
  return DecodeRecords(address, deviceapi::RecordLayout(deviceapi::RecordDecoder::kUpload, format), size, count,
                       records, out);
}

int32_t TProtocol_UpLoad::DecodeRecords(int32_t address, const deviceapi::RecordLayout& layout, int32_t size,
                                        int32_t count, ByteView records, TDeviceRecordBlock& out) {
  // Signs are tested first, because a negative number cast to size_t would turn into a huge one.
  if (count < 0 || size < 0 || count > kMaxUploadRecords ||
      static_cast<size_t>(count) * static_cast<size_t>(size) > records.size()) {
    std::memset(&out, 0, sizeof out);
    return kRecordsNotDecoded;
  }
  // Each decoded record is cleared by its decoder; the block's others here.
  std::memset(out.Records + count, 0, sizeof(TDeviceRecord) * static_cast<size_t>(kMaxUploadRecords - count));
  const size_t width = static_cast<size_t>(size);
  // One clock read for the upload's records (a year a record lacks comes from it).
  const auto now = std::chrono::system_clock::now();
  for (int32_t i = 0; i < count; ++i) {
    TDeviceRecord& entry = out.Records[i];
    try {
      deviceapi::DecodeRecordByLayout(layout, records.subspan(static_cast<size_t>(i) * width, width), entry, address,
                                      now);
    } catch (...) {
      // A later record that fails is left zeroed and the result is still 0; a failure of the first
      // one clears and fails the whole block.
      std::memset(&entry, 0, sizeof entry);
      if (i == 0) {
        std::memset(&out, 0, sizeof out);
        return kRecordsNotDecoded;
      }
    }
  }
  return 0;
}

// Unlike DecodeRecords, lets an exception from the decoder reach the caller.
int32_t TProtocol_UpLoad::DecodeRecord(int32_t address, ByteView format, ByteView raw, TDeviceRecord& out) const {
  return deviceapi::DecodeRecordByFormat(deviceapi::RecordDecoder::kUpload, deviceapi::FormatCodes(format), raw, out,
                                         address);
}

}  // namespace qv::upload
