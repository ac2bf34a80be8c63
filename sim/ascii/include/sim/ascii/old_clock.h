// A simulated old-protocol clock: an ASCII device that already answers what every such clock
// answers (identification, client code, baud and card time-out settings, the record memory read
// in blocks). Tests add or replace handlers for anything else (Handle / HandleRaw).
//
//   "CK"            its identification text; "CK" with a text behind it: "#OK"
//   "CH5"           the client code in upper-case hex, or "NSPT" without one
//   "CIC" + 2 digits  "#OK", remembers the baud code; other forms: "ERROR"
//   "CIR" + 2 hex   "#OK", remembers the card time-out code; other forms: "ERROR"
//   "CA2"           the next block of up to 16 records (count byte, records, and with a check
//                   byte on the command the 8-bit sum); the block counts as delivered once the
//                   host acknowledges it (0x06), until then "CA2" sends it again
//   "CA3"           the last block sent, again (count 0 before any block)
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/ascii/device.h"

namespace qv::sim::ascii {

class OldClock : public Device {
 public:
  static constexpr size_t kBlockRecords = 16;

  explicit OldClock(std::string identity = "Quorvanex008C1.20");

  void SetIdentity(std::string text);
  // nullopt: the clock has no client code and answers "NSPT".
  void SetClientCode(std::optional<uint32_t> code);
  // Bytes per stored record by the driver's record format (32, 42, 64, 128); others keep the size.
  // Records already stored are not refitted.
  void SetRecordFormat(int format);
  static size_t RecordSize(int format);
  size_t record_size() const;
  // Stores a record behind the others, cut or filled with zero bytes to the record size.
  void AddRecord(Bytes record);
  // Drops every stored record and starts reading from the first again.
  void ClearRecords();

  // Settings the host wrote: the last "CIC" and "CIR" values.
  std::optional<int> baud_code() const;
  std::optional<int> card_timeout_code() const;
  // Records acknowledged by the host so far (the read position of "CA2").
  size_t delivered() const;

 private:
  std::optional<std::string> Identify(const Command& c);
  std::optional<Bytes> NextBlock(const Command& c, bool again);
  void OnAcknowledge() override;

  mutable std::mutex clock_mu_;  // taken inside the device lock, never the other way round
  std::string identity_;
  std::optional<uint32_t> client_code_;
  size_t record_size_ = 16;
  std::vector<Bytes> records_;
  size_t delivered_ = 0;
  // Records [sent_from_, sent_to_) went out in the last block; delivered once acknowledged.
  size_t sent_from_ = 0;
  size_t sent_to_ = 0;
  std::optional<int> baud_code_;
  std::optional<int> card_timeout_code_;
};

}  // namespace qv::sim::ascii
