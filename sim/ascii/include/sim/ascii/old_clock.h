// A simulated old-protocol clock: an ASCII device that already answers what every such clock
// answers (identification, client code, baud and card time-out settings, the record memory read
// in blocks). Tests add or replace handlers for anything else (Handle / HandleRaw).
//
//   "CK"            its identification text; "CK" with a text behind it: "#OK"
//   "CH5"           the client code in upper-case hex, or "NSPT" without one; "CH5" + two hex
//                   digits sets it
//   "CIC" + 2 digits  "#OK", remembers the baud code; other forms: "ERROR"
//   "CIR" + 2 hex   "#OK", remembers the card time-out code; other forms: "ERROR"
//   "CA2"           the next block of up to 16 records (count byte, records, and with a check
//                   byte on the command the 8-bit sum); the block counts as delivered once the
//                   host acknowledges it (0x06), until then "CA2" sends it again
//   "CA3"           the last block sent, again (count 0 before any block)
//   "CA5"           first and count (4 hex digits each): the records as hex text, 32 bytes a
//                   record, then the XOR of all byte pairs as a hex pair
//   settings        a read word answers its stored text ("NSPT" while none is stored); the
//                   write form (the word and a text behind it) stores that text, answers "#OK"
//                   (see the setting rows in old_clock_commands.cpp); "ENTER" answers the
//                   clock's address in four hex digits
//   "CD"            the clock's time as yyyyMMddhhnnss (12 digits in two-digit-year mode);
//                   "CD" + 14 digits (+ a weekday digit) sets it; "CE" + the same sets it
//                   without an answer (the broadcast time)
//   name lists      "CHA" extra,card / "CHC" card / "CHE" door,card / "CQ" card add to the
//                   allowed, black and door-pass lists; "CHB", "CHD", "CP" + card delete one,
//                   without a card clear the list; "CR" clears the door-pass and black lists;
//                   "CI03", "CI04", "CI05" count them; "CRC00"/"CRCEF" + card: "#OK" when
//                   a list holds the card, else "ERROR"; "CQ" alone opens the door
//   real time       "EO" + address: the next queued real-time reply, "OVER" when none;
//                   "EM" is taken without an answer; "EW", "EQ", "CH6" answer "#OK"
//   "CA9"           the record download (old_clock_download.cpp): a header with the record
//                   count, then, on each acknowledge of the host, the next block of up to 400
//                   records, every byte as two Hamming-coded bytes, closed by the block's 16-bit
//                   sum; faults of the download are set with SetDownloadFaults
//   memory          (old_clock_memory.cpp) RAM "C01" + 2 hex digits reads 16 bytes, "C04" writes a
//                   byte; EEPROM "C02" + 4 digits reads 16, "C07" writes a byte, "C05" + address
//                   + data writes bytes; flash "C03" + 6 digits reads 16, "C06" + page (4 digits)
//                   + EEPROM page (2) copies that EEPROM page into the flash page, "C06" + address
//                   (6 digits) + data writes flash directly; "C00" restarts the clock (no answer),
//                   which starts afresh (records, lists, periods and bell cleared) when the EEPROM
//                   guard bytes 62 and 63 are both 0; "ENTER" answers the address and enters the
//                   service mode
//   clocking        "CI01" the record count, "CI02" the stored maximum; the four clocking periods
//                   live in flash at 0x1300 (BCD hhmmhhmm, 0xFF empty): "CI3" clears them, "CI4"
//                   + 8 digits (+ 2 characters) adds one, "CI466666666" reads them with the
//                   third texts; the bell table lives in EEPROM at 0x180 (third, minute, hour as
//                   BCD, ring length): "CI1" clears it, "CI2" + hour, minute, third, length (two
//                   digits each) adds an entry
//   list memory     the list indexes in the EEPROM, the list page chains in flash (SetListChainHead,
//                   SetListPage)
//   "ESP" + digit   "#OK": opens a broadcast card download (4 space parity, 0 mark parity)
//                   or closes one of its buckets (the list type); kept in broadcast_marks()
//   terminals       door tables, consumption settings, registered cards, parameter area,
//                   keys, K44 parameters, rate times, data pages, 0xAE frames and the K09
//                   settings (old_clock_terminal.cpp)
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string_view>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/ascii/device.h"

namespace qv::sim::ascii {

class OldClock : public Device {
 public:
  static constexpr size_t kBlockRecords = 16;
  static constexpr size_t kStringRecordBytes = 32;  // a record of the "CA5" read

  explicit OldClock(std::string identity = "Quorvanex008C1.20");

  void SetIdentity(std::string text);
  // nullopt: the clock has no client code and answers "NSPT".
  void SetClientCode(std::optional<uint32_t> code);
  // A first-generation clock holds one card list: "CQ" + card adds to it, "CP" + card deletes,
  // "CR" clears it, and its count is read as the allowed cards' ("CI03").
  void SetSingleList(bool single);
  // Bytes per stored record by the driver's record format (32, 42, 64, 128); others keep the size.
  // Records already stored are not refitted.
  void SetRecordFormat(int format);
  static size_t RecordSize(int format);
  size_t record_size() const;
  // Stores a record behind the others, cut or filled with zero bytes to the record size.
  void AddRecord(Bytes record);
  // Drops every stored record and starts reading from the first again.
  void ClearRecords();

  // The stored text of a setting row (keyed by its read word, or its write word when it has
  // none); nullopt while none is stored.
  void SetValue(const std::string& word, std::string text);
  std::optional<std::string> Value(const std::string& word) const;
  void SetAddress(uint16_t address);
  // The clock's time text: as last set (advancing with the host's clock), else the host's.
  std::string TimeText() const;
  void SetTwoDigitYear(bool on);
  // The weekday digit of the last time set, nullopt when it carried none.
  std::optional<int> weekday() const;
  // The cards of a list as the commands carried them ("allowed", "black", "door").
  std::vector<std::string> List(const std::string& name) const;
  // Real-time replies "EO" hands out, oldest first.
  void QueueRealTime(std::string reply);
  size_t doors_opened() const;

  // Terminal state (old_clock_terminal.cpp): the data memory (the flash, which "C03" reads 16
  // bytes of and "C06" writes; see old_clock_memory.cpp), the parameter area of "CY3" (00 writes, 01 reads), and 0xAE frames: each
  // whole frame received (in natural order, or whole and last byte first) is kept in natural
  // order and answered with the set reply (silence without one).
  void SetMemory(uint32_t address, const Bytes& bytes);
  Bytes Memory(uint32_t address, size_t count) const;
  void SetParameters(uint32_t address, const Bytes& bytes);
  Bytes Parameters(uint32_t address, size_t count) const;
  void SetFrameReply(std::optional<Bytes> reply);
  std::vector<Bytes> frames() const;

  // Memory (old_clock_memory.cpp): RAM, EEPROM and flash as the service commands reach them.
  // Flash is the data memory above.
  void SetRam(uint32_t address, const Bytes& bytes);
  Bytes Ram(uint32_t address, size_t count) const;
  void SetEeprom(uint32_t address, const Bytes& bytes);
  Bytes Eeprom(uint32_t address, size_t count) const;
  // Restarts through the watchdog ("C00"), those of them that started afresh, and whether the
  // clock is in the service mode ("ENTER"; a restart leaves it).
  size_t restarts() const;
  size_t fresh_starts() const;
  bool service_mode() const;
  // List memory (old_clock_lists.cpp): a list's index is 256 little-endian chain heads in the
  // EEPROM from the list's index address; the chains are 256-byte flash pages, page p at
  // p x 256: 16 entries of 16 bytes (missing ones marked empty, byte 7 = 0xFF), the next page of
  // the chain in its last two bytes (little-endian; 0 ends the chain).
  void SetListChainHead(uint32_t index_address, uint8_t bucket, uint16_t page);
  void SetListPage(uint16_t page, const std::vector<Bytes>& entries, uint16_t next_page);
  // The digits of the "ESP" commands received, in order.
  std::vector<int> broadcast_marks() const;

  // Settings the host wrote: the last "CIC" and "CIR" values.
  std::optional<int> baud_code() const;
  std::optional<int> card_timeout_code() const;
  // Records acknowledged by the host so far (the read position of "CA2").
  size_t delivered() const;
  bool single_list() const;

  // How the next "CA9" downloads go wrong (until set again).
  struct DownloadFaults {
    int bad_xor_headers = 0;      // the first n headers carry a wrong XOR
    int bad_marker_headers = 0;   // the n headers after those carry a wrong marker
    bool not_supported = false;   // "NSPT" instead of a header
    std::optional<uint16_t> announced_count = std::nullopt;    // the header names this count
    std::optional<size_t> bad_sum_block = std::nullopt;        // this block's (0-based) sum is off by one
    std::optional<size_t> undecodable_record = std::nullopt;   // this record's first coded byte has two bits flipped
    std::optional<size_t> bad_check_record = std::nullopt;     // this record's last byte (its XOR) is off by one;
                                                               // the block sum counts the byte as sent
    std::optional<size_t> stall_after_records = std::nullopt;  // the line falls silent after this many records
  };
  void SetDownloadFaults(DownloadFaults faults);
  // Host bytes of the download: acknowledges and refusals of headers and blocks.
  size_t download_acknowledges() const;
  size_t download_refusals() const;
  // The Hamming code word of a nibble (its low four bits carry the nibble).
  static uint8_t HammingCode(uint8_t nibble);
  // A record download streams raw handshake bytes between its commands: while one runs, Feed
  // hands its input here first.
  bool DownloadRunning() const;
  std::vector<Bytes> FeedDownload(ByteView bytes, bool datagram);

 private:
  std::optional<std::string> Identify(const Command& c);
  std::optional<Bytes> NextBlock(const Command& c, bool again);
  void OnAcknowledge() override;
  void AddSettingRows();
  void AddClockTime();
  void AddNameLists();
  void AddRealTime();
  void AddDownload();
  std::optional<Bytes> DownloadHeader(const Command& c);
  // The next block of the download as it goes on the line (in datagram-sized pieces).
  std::vector<Bytes> NextDownloadBlock();
  // Takes handshake bytes of a running download; returns what is not one.
  Bytes TakeHandshake(ByteView bytes, std::vector<Bytes>& replies);
  void AddTerminalCommands();
  void AddListMemory();
  void AddMemoryCommands();
  void AddClockingCommands();
  // The factory state of the areas the service commands reach (clock locked).
  void FreshMemory();
  std::vector<Bytes> Feed(ByteView bytes, bool datagram) override;
 public:
  // A setting: `read` answers the stored text; `write` (the word and a text behind it) stores
  // the text. A row without a write word answers any command that begins with its read word;
  // one without a read word only stores. A silent row stores without answering.
  struct SettingRow {
    const char* read;
    const char* write;
    bool silent = false;
  };

 private:
  void AddSettingRows(std::span<const SettingRow> rows);
  std::optional<std::string> SetTime(std::string_view text);
  // The device class the identity gives, as a host derives it from the fields: 1 for a single
  // field, 3 for four, else 2; a clock that answers with check bytes counts as the third (clock
  // locked).
  int ClassLocked() const;
  // How the clock answers the numbers it keeps, given whether its reply carries a check byte
  // (clock locked).
  bool RepeatMinutesInHexLocked(bool checked) const;
  bool LockTimeInHexLocked(bool checked) const;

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
  std::map<std::string, std::string> values_;
  uint16_t address_ = 1;
  // The time set, as seconds from the host's clock; nullopt: the host's time.
  std::optional<long long> time_offset_s_;
  std::optional<int> weekday_;
  bool two_digit_year_ = false;
  std::map<std::string, std::vector<std::string>> lists_;
  bool single_list_ = false;
  std::deque<std::string> real_time_;
  size_t doors_opened_ = 0;
  enum class DownloadStage { kIdle, kHeaderSent, kBlockSent };
  DownloadStage download_stage_ = DownloadStage::kIdle;
  DownloadFaults download_faults_;
  int headers_sent_ = 0;
  size_t next_download_record_ = 0;
  size_t download_count_ = 0;
  size_t download_block_ = 0;
  size_t download_acknowledges_ = 0;
  size_t download_refusals_ = 0;
  Bytes handshake_;
  std::map<uint32_t, uint8_t> memory_;  // flash
  std::vector<int> broadcast_marks_;
  std::map<uint32_t, uint8_t> ram_;
  std::map<uint32_t, uint8_t> eeprom_;
  std::array<std::string, 4> period_thirds_;
  size_t restarts_ = 0;
  size_t fresh_starts_ = 0;
  bool service_mode_ = false;
  std::map<uint32_t, uint8_t> parameters_;
  std::optional<Bytes> frame_reply_;
  std::vector<Bytes> frames_;
  Bytes frame_pending_;
};

}  // namespace qv::sim::ascii
