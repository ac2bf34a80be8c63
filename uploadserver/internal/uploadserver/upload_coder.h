// The upload server's frame coder: takes a received block apart into sequence, command, device
// address and data, builds every frame the server sends (written last byte first), decodes the
// payloads that carry values and the uploaded records. No socket, no lock: one owner thread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/bytes.h"
#include "common/icommclass.h"
#include "deviceapi/device_records.h"
#include "deviceapi/record_decoder.h"
#include "uploadserver/upload_log.h"
#include "uploadserver/upload_types.h"

namespace qv::upload {

// A frame Decode found: everything but the data is a number, the data is a cleared copy.
struct UploadFrame {
  int32_t sequence = 0;
  int32_t data_length = 0;
  UploadBuffer data{};
  int32_t command = 0;
  int32_t address = 0;
};

// The head of a record upload (0x0A03 from a device); `records` points into the payload.
struct RecordUpload {
  int32_t packet = 0;
  int32_t count = 0;
  int32_t size = 0;
  ByteView records;
};

// A date and time as the server sends it to devices.
struct UploadDateTime {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
};
// 0 = Sunday .. 6 = Saturday.
int32_t DayOfWeek(int32_t year, int32_t month, int32_t day);
// ISO 8601 week of the year: weeks begin on Monday, week 1 holds the year's first Thursday.
int32_t IsoWeek(int32_t year, int32_t month, int32_t day);
// The local date and time now.
UploadDateTime LocalDateTimeNow();

// Results of the decoders.
enum DecodeResult : int32_t { kDecoded = 0, kRejected = 1 };
// DecodeRecords: the first record could not be decoded, or the block is out of bounds.
inline constexpr int32_t kRecordsNotDecoded = 12;
// At most this many records fit a TDeviceRecordBlock.
inline constexpr int32_t kMaxUploadRecords = QV_DEVICE_RECORDS_PER_BLOCK;

// Base of the frame coders. A coder keeps nothing between builds: every frame is built from
// its arguments alone, the peer (whose clock-id field is the frame's address) and the sequence.
class TProtocol {
 public:
  virtual ~TProtocol() = default;

  // Builds one frame into `frame` (cleared first), last byte first; returns its length, or 0
  // when the data cannot fit the buffer (nothing is written then).
  virtual size_t Encode(const TConnectParams& peer, int32_t sequence, uint16_t command, ByteView data,
                        UploadBuffer& frame) const = 0;
  // kDecoded when `block` holds a frame with a right CRC, else kRejected.
  virtual int32_t Decode(ByteView block, UploadFrame& out) = 0;
};

class TProtocol_UpLoad : public TProtocol {
 public:
  // Address width 1 to 3 bytes by the peer's clock id, most significant first; the sequence's
  // low 4 bits go into the control byte.
  size_t Encode(const TConnectParams& peer, int32_t sequence, uint16_t command, ByteView data,
                UploadBuffer& frame) const override;
  // Takes the first 0xAE of the block as the frame start. Widths above 2 give address 0.
  int32_t Decode(ByteView block, UploadFrame& out) override;

  // Payload decoders; bytes past the payload read as 0.
  // Login: device number from bytes 6-7 (big-endian), serial from bytes 8-15.
  void DecodeLogin(ByteView payload, int32_t& device_number, SerialText& serial) const;
  // Record or list format: size from byte 0, the text behind it (cleared first).
  void DecodeRecordFormat(ByteView payload, int32_t& size, FormatText& text) const;
  void DecodeListFormat(ByteView payload, int32_t& size, FormatText& text) const;
  // Record upload: kRejected (counted and logged, rate-limited) for fewer than 3 bytes, a count
  // above 16 or records running past the payload; such an upload is not to be acknowledged.
  int32_t DecodeRecordUpload(ByteView payload, RecordUpload& out);

  // Reply builders, each to `peer` with `sequence`: the frame length (see Encode).
  size_t BuildUnknownDevice(const TConnectParams& peer, int32_t sequence, uint8_t value, UploadBuffer& frame) const;
  size_t BuildLoginReply(const TConnectParams& peer, int32_t sequence, uint16_t value, UploadBuffer& frame) const;
  size_t BuildRecordFormatRequest(const TConnectParams& peer, int32_t sequence, UploadBuffer& frame) const;
  size_t BuildListFormatRequest(const TConnectParams& peer, int32_t sequence, UploadBuffer& frame) const;
  // Year (big-endian), month, day, hour, minute, second, day of the week.
  size_t BuildTimeSet(const TConnectParams& peer, int32_t sequence, const UploadDateTime& t, UploadBuffer& frame) const;
  // The leading byte, year (big-endian), month, day, hour, minute, second, ISO week.
  size_t BuildDateTimeReply(const TConnectParams& peer, int32_t sequence, uint8_t leading, const UploadDateTime& t,
                            UploadBuffer& frame) const;
  size_t BuildRecordAck(const TConnectParams& peer, int32_t sequence, uint8_t packet, uint8_t count, uint8_t third,
                        UploadBuffer& frame) const;
  // 0 when the records do not fit one frame.
  size_t BuildListDownload(const TConnectParams& peer, int32_t sequence, uint8_t count, uint8_t record_size,
                           ByteView records, UploadBuffer& frame) const;

  // Decodes `count` records of `size` bytes into the block (cleared first). 0, or
  // kRecordsNotDecoded when the first record failed or the count or bytes are out of bounds.
  // A year a record lacks is the local year when the upload is decoded (one clock read).
  int32_t DecodeRecords(int32_t address, ByteView format, int32_t size, int32_t count, ByteView records,
                        TDeviceRecordBlock& out);
  // The same with the format's layout read beforehand (the server keeps one per device).
  int32_t DecodeRecords(int32_t address, const deviceapi::RecordLayout& layout, int32_t size, int32_t count,
                        ByteView records, TDeviceRecordBlock& out);
  // The upload variant of the device API's record decoder; always 0.
  int32_t DecodeRecord(int32_t address, ByteView format, ByteView raw, TDeviceRecord& out) const;

  const RejectCounters& rejects() const { return rejects_; }

 private:
  int32_t Reject(FrameReject reason);

  // Counts only: nothing here changes what a build makes.
  RejectCounters rejects_;
  LogThrottle upload_reject_log_;  // any peer can send rejected uploads
};

// The bytes of a format text in a buffer: up to its NUL, within the buffer.
ByteView FormatBytes(const FormatText& text);

}  // namespace qv::upload
