// OldQVProtocol: the old-protocol driver object. This file declares the object, its link slots
// and the exchange primitives every command family builds on; the families add their
// operations in files of their own.
#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "common/guard.h"
#include "oldprotocol/clock_identity.h"
#include "oldprotocol/iold_qv_protocol.h"
#include "oldprotocol/old_events.h"
#include "oldprotocol/old_session.h"
#include "link_input.h"
#include "oldprotocol/card_codec.h"
#include "oldprotocol/ic_card_codec.h"

namespace qv {

struct CardReaderLayer;
const CardReaderLayer& LibraryCardReaderLayer();

// Whether a command carries a key or password: such commands are wiped from the slot's
// command buffer (and the driver's working buffers) once they are written.
enum class OldSecrecy { kPlain, kCarriesSecret };

// How the driver reads its link: the connection type follows the link kind of the bound
// record. Network links of both UDP kinds are read as sockets.
enum OldConnectionType : int32_t {
  kOldSerial = 0,
  kOldSocketLoop = 1,      // UDP, reply collected by a receive loop
  kOldSocketDatagram = 2,  // UDP, one datagram per reply (what the device API opens)
  kOldUsb = 3,
};

// Which decoding a record download uses: clocks and door controllers, consumption terminals
// with record pages, dining terminals.
enum class RecordDownloadKind { kClock, kPages, kDining };

// The bodies of the operations. Objects are made as GuardedOldQVProtocol only, which puts every
// one of them behind the boundary guard.
class OldQVProtocol : public ComObject<OldQVProtocol, IOldQVProtocol, kIID_IOldQVProtocol> {
 public:
  ~OldQVProtocol() override;

  // Every operation of the list, its body in its family's file:
  //   link slots and links                                          link_slots.cpp
  //   command exchange; raw reads and port queries; data blocks     exchange.cpp, raw_reads.cpp,
  //                                                                 block_read.cpp
  //   calling clocks and their identification                       clock_calls.cpp,
  //                                                                 clock_identity_ops.cpp
  //   card numbers; record blocks                                   card_numbers.cpp, record_block.cpp
  //   record reads and downloads, into a text file                  record_reads.cpp,
  //                                                                 record_download.cpp, file_download.cpp
  //   name-list batch reads and the broadcast card download         list_batch.cpp
  //   clock identity and settings; clock time and display texts     clock_settings.cpp,
  //                                                                 clock_time_texts.cpp
  //   name-list cards                                               name_lists.cpp
  //   real-time reads, feedback and door state                      real_time.cpp
  //   door periods, holidays, lock and door-open alarm              door_commands.cpp
  //   consumption settings                                          consumption_commands.cpp
  //   registered cards, time rights, clock points, card settings    access_commands.cpp
  //   parameter area, keys, dining clocks, K31 cards, 0xAE frames   parameter_area.cpp
  //   terminal parameters, data page and real-time purse            terminal_commands.cpp
  //   K09 periods, allowances and holidays                          k09_commands.cpp
  //   IC card blocks, records, groups; the new IC card layout       ic_card_blocks.cpp, ic_card_info.cpp,
  //                                                                 ic_card_groups.cpp, new_ic_card.cpp
  //   memory, watchdog, service mode and device reset               memory_commands.cpp
  //   string records, code pages and the test log                   string_records.cpp
  //   record totals, card interval, clocking periods and bell       clocking_commands.cpp
  //   card-reader and RF-SIM functions of this library              card_reader_ops.cpp
  //   consumption-server terminals                                  qvd_commands.cpp
#define QV_OLD_DECLARE_BODY(name, result, params, args, failure) result QV_STDCALL name params override;
  QV_OLD_PROTOCOL_OPERATIONS(QV_OLD_DECLARE_BODY)
#undef QV_OLD_DECLARE_BODY

  // --- Calling clocks and their identification (clock_identity_ops.cpp) ---
  // A read that a feature of the slot stands for: skipped without I/O when `gate` says so and
  // the feature is known unsupported. It succeeds with a valid reply that `accept` (when given)
  // takes; `record` keeps that outcome as the feature's support (only the first outcome of a
  // slot holds). The reply on success, else nullopt.
  enum class FeatureGate { kAlwaysAsk, kSkipUnsupported };
  enum class FeatureRecord { kKeep, kRecordOutcome, kRecordWhenValid };
  std::optional<std::string> ReadForFeature(OldHandle handle, std::string_view command, int32_t feature,
                                            FeatureGate gate, FeatureRecord record,
                                            bool (*accept)(std::string_view) = nullptr);
  // The sub-kind page flag and the version-digit flag of the last identification (record downloads).
  bool sub_kind_pages() const { return sub_kind_pages_; }
  bool version_digit_flag() const { return version_digit_flag_; }

  // --- Card numbers (card_numbers.cpp) ---
  // Format digits: 0 default (the default card-number format when one is set), 1 none,
  // 2 K68, 3 K56, 4 prefixed. The card text in the form the current slot's device keeps; nullopt when the
  // card does not fit that form (never a cut or unencoded card).
  std::optional<std::string> EncodeCardNo(std::string_view card, std::string_view prefix, int32_t digit,
                                          uint32_t extra_b);
  // A 16-digit field text decoded as the current slot's device writes it; other texts, and any
  // text with digit 1, as given. The default card-number format does not stand in for digit 0.
  std::string DecodeCardText(std::string_view text, int32_t digit);
  // The identity values of a slot that decide how its card fields read.
  old::CardSlotIdentity CardIdentity(int slot) const;

  // --- Record blocks (record_block.cpp) ---
  // The next block ("CA2") or the previous one again ("CA3").
  int32_t ReadRecordBlock(OldHandle handle, OldRecord* records, bool repeat);

  // --- Record reads (record_reads.cpp) and record downloads (record_download.cpp) ---
  // Runs the download thread for `count` records of the clock at `address` (the header already
  // taken) and hands them over on this thread: the records delivered, or a negative code.
  int32_t RunRecordDownload(OldHandle handle, RecordDownloadKind kind, uint32_t address, int32_t count,
                            int32_t estimate_ms, void* user, OldRecordCallback on_record, OldStartCallback on_start);
  // Discards what waits to be read (and to be sent); false when the link refused.
  bool PurgeLink(OldHandle handle, bool both_ways);

  // --- Record download into a text file (file_download.cpp) ---
  // The "CA9" download of one kind, as the whole-memory downloads run it.
  int32_t DownloadAllRecords(OldHandle handle, RecordDownloadKind kind, void* user, OldRecordCallback on_record,
                             OldStartCallback on_start);

  // --- IC card blocks (ic_card_blocks.cpp) ---
  // A block of the card on the reader ("CS"); `card_order` undoes the reversed order in which
  // class-2 and class-3 devices report it. Nullopt when it cannot be read.
  std::optional<old::CardBlock> ReadCardBlock(OldHandle handle, int32_t block, bool card_order = true);
  // Writes a block ("CT", or "CTX" for a write the device matches against the card's number).
  bool WriteCardBlock(OldHandle handle, std::string_view head, const old::CardBlock& data, int32_t block,
                      int32_t timeout_ms, OldSecrecy secrecy = OldSecrecy::kPlain);

  // --- Card-reader and RF-SIM functions of this library, passed through (card_reader_ops.cpp) ---
  // The card-reader functions the operations above reach; tests put a recording layer here.
  void set_card_reader_layer(const CardReaderLayer* layer) { card_reader_layer_ = layer; }

  // --- Consumption-server terminals (qvd_commands.cpp) ---
  // The family's exchange: results are its own codes (qvd::Result).
  bool QVDWrite(OldHandle handle, ByteView bytes);
  bool QVDFeedback(OldHandle handle, int32_t mode, const std::optional<Bytes>& frame);
  // Bytes kept or waiting on the link, without waiting; 0 when none.
  size_t QVDReadPiece(OldHandle handle, uint8_t* piece, size_t size);
  // The real-time poll: its reply text, empty when nothing usable came.
  std::string QVDPoll(OldHandle handle, uint8_t address);
  std::string QVDReadRealReply(OldHandle handle, int32_t timeout_ms, int32_t first_char_window_ms);
  int32_t QVDReadReply(OldHandle handle, int32_t timeout_ms, std::string* data_hex);
  int32_t QVDCommand(OldHandle handle, std::string_view text, int32_t timeout_ms, std::string* data_hex);
  int32_t QVDStatusCommand(OldHandle handle, std::string_view text, std::string* rest = nullptr, int32_t timeout_ms = 0);
  int32_t QVDReadRecords(OldHandle handle, std::string_view text, int32_t* n, char* out);
  int32_t QVDReadCount(OldHandle handle, std::string_view text, int32_t* count);
  int32_t QVDReadText(OldHandle handle, std::string_view text, char* out);

  // --- Shared with the command families ---
  // The slot of a handle: 0 gives the current slot, -1 and unknown handles slot 0.
  int FindSessionSlot(OldHandle handle) const;
  // Looks the handle up and makes its slot the current one.
  TOldSessionSlot& UseSlot(OldHandle handle);
  TOldSessionSlot& Slot(int index) { return slots_[static_cast<size_t>(index)]; }
  int current_slot() const { return current_slot_; }
  uint8_t GetLinkCmdVerify(OldHandle handle);
  void CopySlotRecord(OldHandle handle, TOldSessionSlot* out);

  // The exchange primitives with the command as bytes and its secrecy.
  std::string Exchange(OldHandle handle, ByteView command, int32_t timeout_ms, OldSecrecy secrecy = OldSecrecy::kPlain);
  bool ExchangeOk(OldHandle handle, ByteView command, int32_t timeout_ms, OldSecrecy secrecy = OldSecrecy::kPlain);
  bool WriteCommand(OldHandle handle, ByteView text, OldSecrecy secrecy = OldSecrecy::kPlain);
  bool WriteRaw(OldHandle handle, ByteView bytes);
  // The failure words of a reply: "NSPT" and "ERRKEY" set the slot's status and the last error.
  bool ReplyIsSuccess(int slot, std::string_view reply);
  bool ReplyIsValid(int slot, std::string_view reply);
  // Sets a slot's status, and the object's last error with it.
  void Fail(int slot, int32_t status);

  // Delivers event `event` of a slot; a posted event carries a copy of `record` (when given)
  // and its wparam points at that copy on the receiving side.
  intptr_t Notify(int slot, int event, uintptr_t wparam, bool send, ByteView record = {});

  // Writes the slot's section of the slot file (Quorvanex.ini in the data folder).
  bool WriteSessionIni(int slot, int32_t clock_address);
  static std::filesystem::path SessionIniPath();

  // The device class the block gap is decided by (the identification, cached when known).
  int32_t DeviceClassForBlockGap(OldHandle handle);

  bool IsSocketConnection() const { return connection_type_ == kOldSocketLoop || connection_type_ == kOldSocketDatagram; }
  bool IsSerialConnection() const { return connection_type_ == kOldSerial; }
  int32_t record_format() const { return record_format_; }
  void set_record_format(int32_t format) { record_format_ = format; }
  int32_t address_width() const { return address_width_; }
  void set_address_width(int32_t width) { address_width_ = width; }
  char terminator() const { return terminator_; }
  ICommClass* comm() const { return comm_.get(); }
  const TConnectParams& link() const { return link_; }
  int32_t connection_type() const { return connection_type_; }
  int32_t card_timeout_ms() const { return card_timeout_ms_; }
  void set_card_timeout_ms(int32_t ms) { card_timeout_ms_ = ms; }
  bool auto_translate() const { return auto_translate_; }
  void set_auto_translate(bool on) { auto_translate_ = on; }
  int32_t card_no_format() const { return card_no_format_; }
  void set_card_no_format(int32_t format) { card_no_format_ = format; }
  bool last_reply_verified() const { return last_reply_verified_; }
  std::array<std::vector<std::string>, 256>& card_buckets() { return card_buckets_; }
  // The pause between two writes on a link (25 ms; 0 while a broadcast download sends cards).
  int32_t write_gap_ms() const { return write_gap_ms_; }
  void set_write_gap_ms(int32_t ms) { write_gap_ms_ = ms; }
  std::array<int32_t, 4>& qvd_timing() { return qvd_timing_; }

 private:
  friend class GuardedOldQVProtocol;
  OldQVProtocol();

  void ClearSlot(int index, bool keep_verify);
  // Stores an identification read from the device in the slot (class promoted to 3 when
  // `verified`), refreshing the client code; the identity is cached from then on.
  void StoreIdentity(int index, OldHandle handle, const std::optional<old::ClockIdentity>& id, bool verified);
  // Sets the record format and the record download flags from an identification.
  void ApplyRecordLayout(int32_t model, double version, int32_t reader, int32_t sub_kind);
  bool DecideFeature(OldHandle handle, int32_t feature);
  // A feature's support as recorded for a link slot (1..10); nullopt while not known.
  std::optional<bool> RecordedSupport(int index, int32_t feature) const;
  // IC cards (ic_card_blocks.cpp): the block an argument of -1 stands for (the client code's);
  // whether the device matches a write against the card's number itself; the wrong-card signal;
  // the read-then-write loop of the matched writes.
  int32_t ClientCodeBlock(OldHandle handle, int32_t block);
  bool MatchesCardOnDevice(OldHandle handle);
  void SignalWrongCard(OldHandle handle);
  struct MatchedCardWrite {
    const char* name = nullptr;
    const char* number = nullptr;
    int32_t a = 0, b = 0;
    uint16_t c = 0;
    uint8_t d = 0, e = 0, f = 0, g = 0;
    int32_t format = 0;
    bool blank_only = false;
    bool caller_values = false;  // the Ex form: the caller's number and values, one wrong card ends it
  };
  bool WriteMatchedCard(OldHandle handle, const char* card, const MatchedCardWrite& write);
  // Drops what the slot knows of its device: identification, client code and features.
  void ForgetIdentity(int index);
  // The lowest network slot index (1..10) the handle list does not hold; 0 when all are taken.
  int TakeNetworkSlot(OldHandle handle);
  void ForgetHandle(OldHandle handle);
  // Clears the slots (and handle list entries) of links that are gone (closed descriptors) and
  // of an earlier link on the descriptor now being bound.
  void ReleaseStaleSlots(OldHandle binding);
  // Binds a freshly opened or handed-over link to slot `index` (1..10).
  void BindSlot(int index, OldHandle handle, bool verify_from_default);

  // Reading the link (raw_reads.cpp).
  // Bytes waiting on the link (kept ones included); -1 when the count cannot be read.
  int64_t LinkWaiting(OldHandle handle);
  // One raw read (the transport's, or the socket's) of up to `size` bytes into `buffer`
  // (`size` bytes); ends as the transport's raw read does. False when nothing came.
  bool ReadInto(OldHandle handle, uint8_t* buffer, size_t size, size_t* count, std::chrono::milliseconds timeout);
  bool ReadOneByte(OldHandle handle, uint8_t* value);
  // Waits up to `timeout_ms` for input (at once when some is kept).
  bool WaitInput(OldHandle handle, int timeout_ms);
  // Consumes a check byte a device still owes for its previous reply when it is the next byte.
  void TakeOwedCheck(OldHandle handle, TOldSessionSlot& slot);
  // Discards what waits to be read.
  void PurgeReceive(OldHandle handle);
  // Discards what waits to be read and what waits to be sent.
  void PurgeBothWays(OldHandle handle);

  ComPtr<ICommClass> comm_;
  TConnectParams link_{};
  OldHandle raw_handle_ = 0;
  char terminator_ = '!';
  int32_t address_width_ = 1;
  int32_t connection_type_ = kOldSerial;
  int32_t card_timeout_ms_ = 3000;
  int32_t block_silence_ms_ = 500;
  int32_t write_gap_ms_ = 25;
  int32_t block_gap_ms_ = 180;
  bool auto_translate_ = false;
  int32_t card_no_format_ = 0;
  bool last_reply_verified_ = true;
  int32_t last_error_ = 0;
  int32_t record_format_ = 0;
  bool sub_kind_pages_ = false;
  bool version_digit_flag_ = false;
  struct HandleEntry {
    OldHandle handle;
    int slot;
  };
  std::vector<HandleEntry> handle_list_;  // network links, in slot order
  int current_slot_ = 1;
  std::array<std::vector<std::string>, 256> card_buckets_;
  std::atomic<bool> file_download_running_{false};  // a download into a file runs on this object
  std::array<int32_t, 4> qvd_timing_{1000, 120000, 25, 0};
  std::vector<TOldSessionSlot> slots_;
  LinkInput link_input_;
  std::string holiday_table_;  // the text Readholidaytabale hands out
  std::string clocking_periods_text_;  // the text ReadClockerTimeFor2 hands out
  const CardReaderLayer* card_reader_layer_ = &LibraryCardReaderLayer();
};

// The driver object the library hands out. Each operation of the list runs its body
// behind the boundary guard, so an exception inside it gives the operation's failure value from
// the list and never leaves the library.
class GuardedOldQVProtocol final : public OldQVProtocol {
 public:
  GuardedOldQVProtocol() = default;

#define QV_OLD_GUARD_BUILT(name, result, params, args, failure)                        \
  result QV_STDCALL name params override {                                             \
    return GuardedWith<result>([]() -> result { return failure; },                      \
                               [&]() -> result { return OldQVProtocol::name args; });   \
  }
  QV_OLD_PROTOCOL_OPERATIONS(QV_OLD_GUARD_BUILT)
#undef QV_OLD_GUARD_BUILT
};

}  // namespace qv
