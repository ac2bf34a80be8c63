/*
 * Converts between byte frames and fixed-size reports, without touching the device. Outgoing
 * frames get a length and a sum byte and are cut into reports. Incoming reports are sorted one by
 * one into reply parts and acknowledges, and the parts are later joined and checked against their
 * sum. Nothing here locks: TransferObject guards the part store with its own mutex.
 */
#include "hid/report_codec.h"

#include <algorithm>

#include "common/verify.h"

namespace qv::usb {

std::vector<Report> CutFrame(ByteView frame, uint8_t report_id) {
  // A longer frame is cut, and the length field and sum then describe the cut frame.
  const size_t length = std::min(frame.size(), kMaxFrameLength);
  // The frame and its sum byte, laid out after the first report's length field.
  Bytes payload(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(length));
  // The sum byte is not counted in the length field, so even an empty frame yields one report.
  payload.push_back(Verify::SumCheck(payload.data(), length));
  std::vector<Report> reports;
  reports.reserve(ReportCount(length));
  size_t at = 0;
  while (at < payload.size()) {
    Report r{};
    r[0] = report_id;
    size_t offset = 1;
    if (reports.empty()) {
      // High byte first: a length of 300 is sent as 1, 44. Only the first report carries it, so
      // later ones hold two more payload bytes.
      r[1] = static_cast<uint8_t>(length >> 8);
      r[2] = static_cast<uint8_t>(length);
      offset = 3;
    }
    const size_t n = std::min(kReportSize - offset, payload.size() - at);
    std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(at), n, r.begin() + static_cast<std::ptrdiff_t>(offset));
    at += n;
    reports.push_back(r);
  }
  return reports;
}

namespace {
Report HostAck(uint8_t verdict) {
  Report r{};
  r[0] = kHostAckReportId;
  r[1] = verdict;
  return r;
}
}  // namespace

Report AcceptReport() { return HostAck(kAccepted); }

Report BareRefuseReport() { return HostAck(kRefused); }

Report RefuseReport(std::string_view reason) {
  Report r = HostAck(kRefused);
  r[2] = '0';
  // A longer reason is cut to the room left after the three leading bytes.
  const size_t n = std::min(reason.size(), kReportSize - 3);
  std::copy_n(reason.begin(), n, r.begin() + 3);
  return r;
}

void PartStore::Store(ByteView report) {
  if (report.empty()) return;
  Report r{};
  std::copy_n(report.begin(), std::min(report.size(), kReportSize), r.begin());
  if (r[0] == kReplyReportId) {
    if (count > kPartSlots - 1) {
      count = 0;  // a runaway train starts over; this report is dropped
      return;
    }
    parts[count++] = r;
  } else if (r[0] == kDeviceAckReportId) {
    // A newer acknowledge replaces the previous one; reports with other ids are ignored.
    final = r;
    final_flag = true;
  }
}

// length is set before the later checks, so callers can report it after a bad sum. Parts beyond
// those needed are ignored.
ReplyStatus JoinReply(std::span<const Report> parts, uint16_t& length, Bytes& reply) {
  reply.clear();
  length = 0;
  if (parts.empty()) return ReplyStatus::kNoParts;
  length = AnnouncedLength(parts[0]);
  if (length == 0 || length > kMaxReplyLength) return ReplyStatus::kBadLength;
  const size_t need = PartsFor(length);
  if (parts.size() < need) return ReplyStatus::kIncomplete;
  // The reply bytes and the sum byte after them.
  Bytes joined;
  joined.reserve(need * kNextPartBytes);
  joined.insert(joined.end(), parts[0].begin() + 3, parts[0].end());
  for (size_t i = 1; i < need; ++i) joined.insert(joined.end(), parts[i].begin() + 1, parts[i].end());
  // Read before the resize below cuts the sum byte off.
  const uint8_t sum = ByteAt(joined, length);
  joined.resize(length);
  reply = std::move(joined);
  return Verify::SumCheck(reply.data(), reply.size()) == sum ? ReplyStatus::kOk : ReplyStatus::kBadSum;
}

}  // namespace qv::usb
