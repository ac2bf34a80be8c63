// The 64-byte report train of the reader link. A frame of L bytes goes out as reports with id 1:
// the first holds L (most significant byte first) and frame bytes 0-60, each further one the next
// 63 bytes; the 8-bit sum of the L bytes follows the last frame byte. Replies come back the same
// way with id 2; the device acknowledges a frame with id 4, the host a reply with id 3.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "hid/usb_link.h"

namespace qv::usb {

using Report = std::array<uint8_t, kReportSize>;

enum ReportId : uint8_t {
  kFrameReportId = 1,       // host -> device: frame parts
  kReplyReportId = 2,       // device -> host: reply parts
  kHostAckReportId = 3,     // host -> device: reply accepted ('T') or refused ('F')
  kDeviceAckReportId = 4,   // device -> host: frame accepted when byte 1 is 'T'
};

constexpr uint8_t kAccepted = 'T';
constexpr uint8_t kRefused = 'F';
constexpr size_t kFirstPartBytes = 61;  // frame bytes in the first report
constexpr size_t kNextPartBytes = 63;   // frame bytes in each further report
constexpr size_t kPartSlots = 33;       // reply parts the receive side keeps

// Reports a frame of `length` bytes takes, its sum byte included.
constexpr size_t ReportCount(size_t length) {
  return length <= kFirstPartBytes - 1 ? 1 : 1 + (length - (kFirstPartBytes - 1) + kNextPartBytes - 1) / kNextPartBytes;
}
// Parts a reply of `length` bytes must arrive in before it is complete.
constexpr size_t PartsFor(size_t length) {
  return length <= kFirstPartBytes - 1 ? 1 : (length - kFirstPartBytes) / kNextPartBytes + 2;
}

// Cuts `frame` (at most kMaxFrameLength bytes) into reports with the given id.
std::vector<Report> CutFrame(ByteView frame, uint8_t report_id = kFrameReportId);

// The host's acknowledge reports: 'T'; 'F', '0' and an ASCII reason (cut to fit); bare 'F'.
Report AcceptReport();
Report RefuseReport(std::string_view reason);
Report BareRefuseReport();

// What the receive side keeps of the device's reports.
struct PartStore {
  std::array<Report, kPartSlots> parts{};
  size_t count = 0;
  Report final{};  // the device's acknowledge report
  bool final_flag = false;

  // Id 2 goes to the next part slot (a count already above 32 starts over at 0 and the report
  // is dropped); id 4 goes to the final area; other ids are ignored. Reads at most 64 bytes.
  void Store(ByteView report);
};

enum class ReplyStatus {
  kOk,
  kNoParts,     // nothing arrived
  kBadLength,   // announced length 0 or above kMaxReplyLength
  kIncomplete,  // fewer parts than the length needs
  kBadSum,      // sum byte does not match
};

// The length a first reply part announces.
inline uint16_t AnnouncedLength(const Report& first) { return BE16At(first, 1); }

// Joins stored parts into the reply. `length` gets the announced length (0 when no parts);
// `reply` gets the joined bytes (on kOk exactly `length` of them; on kBadSum the bytes as they
// came).
ReplyStatus JoinReply(std::span<const Report> parts, uint16_t& length, Bytes& reply);

}  // namespace qv::usb
