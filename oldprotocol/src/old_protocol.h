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
#include "old_fallbacks.h"
#include "oldprotocol/clock_identity.h"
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

// The bodies of the BUILT operations. Objects are made as GuardedOldQVProtocol only, which puts
// every one of them behind the boundary guard.
class OldQVProtocol : public ComObject<OldQVProtocol, OldProtocolFallbacks, kIID_IOldQVProtocol> {
 public:
  ~OldQVProtocol() override;

  // --- Link slots and links (link_slots.cpp) ---
  void QV_STDCALL SetCurrentClockID(int32_t clock_id) override;
  uint8_t QV_STDCALL SetLinkCmdVerify(OldHandle handle, uint8_t verify) override;
  void QV_STDCALL SetCommClass(ICommClass* comm, const TConnectParams& params) override;
  bool QV_STDCALL SetConnectionType(int32_t type) override;
  OldHandle QV_STDCALL OpenPortSlot(int32_t com_port, int32_t baud) override;
  bool QV_STDCALL ClosePortSlot(int32_t slot) override;
  bool QV_STDCALL ClosePort(OldHandle handle) override;
  OldHandle QV_STDCALL OpenSocket(const char* address, int32_t port) override;
  bool QV_STDCALL CloseSocket(OldHandle handle) override;
  bool QV_STDCALL IsValidHandle(OldHandle handle) override;
  int32_t QV_STDCALL GetRecentErrCode() override;
  bool QV_STDCALL SetLastErrCode(int32_t code) override;
  int32_t QV_STDCALL GetLastErrCode() override;
  int32_t QV_STDCALL GetSlotErrCode(int32_t slot) override;
  int32_t QV_STDCALL SetSlotErrCode(int32_t slot, int32_t status) override;
  bool QV_STDCALL SetCommandSupport(OldHandle handle, int32_t feature, bool supported) override;
  int32_t QV_STDCALL IsCommandSupported(OldHandle handle, int32_t feature) override;
  uint8_t* QV_STDCALL GetReplyBuffer() override;
  uint8_t* QV_STDCALL GetCommandBuffer() override;
  double QV_STDCALL GetDriverVersion() override;
  bool QV_STDCALL GetNowText(char* out) override;
  bool QV_STDCALL SetPortBaudRate(OldHandle handle, int32_t baud, int32_t parity) override;
  int32_t QV_STDCALL SetPortParamsEx(OldHandle handle, int32_t baud, uint8_t byte_size, uint8_t parity,
                                     uint8_t stop_bits, uint8_t unused) override;
  uint8_t QV_STDCALL SetPortParity(OldHandle handle, uint8_t parity) override;
  bool QV_STDCALL QVAsyncSelect(OldHandle handle, IOldEventSink* window, uint32_t message, int32_t event) override;
  intptr_t QV_STDCALL NotifyAsyncEvent(int32_t slot, int32_t event, uintptr_t wparam, bool send) override;

  // --- Command exchange (exchange.cpp) ---
  std::string QV_STDCALL SendCommand(OldHandle handle, const char* command, int32_t timeout_ms) override;
  bool QV_STDCALL WaitOK(OldHandle handle, const char* command, int32_t timeout_ms) override;
  bool QV_STDCALL WriteText(OldHandle handle, const char* text, int32_t length) override;
  bool QV_STDCALL WriteEcho(OldHandle handle, const char* bytes, int32_t length) override;
  std::string QV_STDCALL ReadReply(OldHandle handle, int32_t timeout_ms) override;
  bool QV_STDCALL WriteBack(OldHandle handle, const char* command, char* out) override;
  bool QV_STDCALL CheckReplyOK(OldHandle handle, int32_t slot, const char* reply) override;
  bool QV_STDCALL CheckReplyValid(OldHandle handle, int32_t slot, const char* reply) override;

  // --- Raw reads and port queries (raw_reads.cpp) ---
  bool QV_STDCALL ReadText(OldHandle handle, uint8_t* buffer, int32_t size, int32_t* count,
                           int32_t timeout_ms) override;
  bool QV_STDCALL ReadByte(OldHandle handle, uint8_t* buffer, int32_t count) override;
  bool QV_STDCALL ReadEcho(OldHandle handle, uint8_t* buffer, int32_t count, int32_t timeout_ms) override;
  bool QV_STDCALL ReadBytes(OldHandle handle, uint8_t* buffer, int32_t wanted, int32_t* count,
                            int32_t timeout_ms) override;
  int32_t QV_STDCALL ReadWideReply(OldHandle handle, int32_t units, char16_t* out, int32_t timeout_ms) override;
  int32_t QV_STDCALL ReadCommDataString(OldHandle handle, char* out) override;
  int32_t QV_STDCALL GetInputCount(OldHandle handle) override;
  int32_t QV_STDCALL GetOutputCount(OldHandle handle) override;
  bool QV_STDCALL WaitForInput(OldHandle handle, int32_t count, int32_t timeout_ms) override;

  // --- Data blocks (block_read.cpp) ---
  bool QV_STDCALL SendReadBlock(OldHandle handle, const char* command, uint8_t* buffer) override;
  bool QV_STDCALL ReadBlock(OldHandle handle, uint8_t* buffer) override;

  // --- Calling clocks and their identification (clock_calls.cpp, clock_identity_ops.cpp) ---
  bool QV_STDCALL CallClockByAddr(OldHandle handle, int32_t address) override;
  bool QV_STDCALL EndCall(OldHandle handle) override;
  bool QV_STDCALL ProbeCallClock(OldHandle handle, int32_t address, int32_t timeout_ms) override;
  bool QV_STDCALL RecallClock(OldHandle handle, int32_t address) override;
  OldHandle QV_STDCALL OpenAndCallClock(int32_t com_port, int32_t baud, int32_t address) override;
  bool QV_STDCALL ReleasePort(OldHandle handle) override;
  int32_t QV_STDCALL SearchClockOnPort(int32_t com_port, int32_t baud, char* out) override;
  bool QV_STDCALL SetClockIDLen(int32_t width) override;
  bool QV_STDCALL SetClockBaudRate(OldHandle handle, int32_t baud) override;
  bool QV_STDCALL SetPortRWCardTimeOut(OldHandle handle, int32_t timeout_ms) override;
  bool QV_STDCALL GetClockVersion(OldHandle handle, char* out) override;
  int32_t QV_STDCALL GetClockVersionOrd(OldHandle handle, bool cached_ok) override;
  bool QV_STDCALL ClockAutoModel(OldHandle handle) override;
  bool QV_STDCALL GetClockModelEx(OldHandle handle, int32_t* model, double* version, int32_t* reader,
                                  uint8_t* reader_suffix, int32_t* sub_kind) override;
  bool QV_STDCALL GetClockModel(OldHandle handle, int32_t* model, double* version, int32_t* reader) override;
  bool QV_STDCALL GetClockTypeEx(OldHandle handle, int32_t* model, double* version, int32_t* reader_flag,
                                 uint8_t* reader_suffix, int32_t* sub_kind) override;
  bool QV_STDCALL GetClockType(OldHandle handle, int32_t* model, double* version, int32_t* reader_flag) override;
  bool QV_STDCALL SetClockModelEx(OldHandle handle, int32_t model, double version, int32_t reader,
                                  int32_t sub_kind) override;
  bool QV_STDCALL SetClockModel(OldHandle handle, int32_t model, double version, int32_t reader) override;
  bool QV_STDCALL SetClockTypeEx(OldHandle handle, int32_t model, double version, int32_t reader_flag,
                                 int32_t sub_kind) override;
  bool QV_STDCALL SetClockType(OldHandle handle, int32_t model, double version, int32_t reader_flag) override;
  int32_t QV_STDCALL GetModelClass(int32_t model) override;
  bool QV_STDCALL ReadClockModelName(OldHandle handle, char* out) override;
  bool QV_STDCALL SetClockVersion(OldHandle handle, const char* text) override;
  bool QV_STDCALL ReadClientCode(OldHandle handle, int32_t* code) override;
  bool QV_STDCALL ProbeClockSupport(OldHandle handle, int32_t feature) override;
  bool QV_STDCALL GetClockSupports(OldHandle handle, int32_t feature) override;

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
  bool QV_STDCALL GetAutoTranslateCardNo() override;
  bool QV_STDCALL SetAutoTranslateCardNo(bool translate) override;
  int32_t QV_STDCALL GetCardNoFormat() override;
  bool QV_STDCALL SetCardNoFormat(int32_t format) override;
  bool QV_STDCALL FormatCardNo(char* card, int32_t extra_b) override;
  bool QV_STDCALL EncodeListCard(uint8_t* field, const char* card, const char* prefix, int32_t extra_a,
                                 int32_t extra_b, int32_t position, int32_t byte_value, int32_t format) override;
  bool QV_STDCALL EncodeListCardName(uint8_t* out, const char* card, const char* name, int32_t extra_a,
                                     int32_t extra_b, int32_t position, int32_t byte_value, int32_t format) override;
  bool QV_STDCALL DecodeListCard(const uint8_t* field, char* card, char* prefix, int32_t* extra_a, int32_t* extra_b,
                                 int32_t position, int32_t* byte_value, int32_t* format) override;
  bool QV_STDCALL DecodeListCardName(const uint8_t* bytes, char* card, char* name, int32_t* extra_a,
                                     int32_t* extra_b, int32_t position, int32_t* byte_value,
                                     int32_t* format) override;
  bool QV_STDCALL DecodeCardNo(int32_t slot, const uint8_t* field, char* card, char* prefix, int32_t* extra_a,
                               int32_t* extra_b, int32_t* format) override;
  bool QV_STDCALL DecodeShortRecord(const uint8_t* record, char* card, int32_t* value1, int32_t* value2,
                                    int32_t* word) override;
  bool QV_STDCALL DecodeBcdCard(const uint8_t* record, char* card, int32_t* value1, int32_t* value2,
                                int32_t* value3) override;
  void QV_STDCALL FormatListCardField(const char* card, const char* prefix, char* out) override;
  void QV_STDCALL FormatListCardFieldEF(const char* card, char* out) override;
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
  int32_t QV_STDCALL BatchReadRecord(OldHandle handle, OldRecord* records, int32_t unused) override;
  // The next block ("CA2") or the previous one again ("CA3").
  int32_t ReadRecordBlock(OldHandle handle, OldRecord* records, bool repeat);

  // --- Record reads (record_reads.cpp) and record downloads (record_download.cpp) ---
  bool QV_STDCALL ReadClockData(OldHandle handle, char* card, double* time, char* flag, bool current) override;
  bool QV_STDCALL ReadRecord(OldHandle handle, char* card, char* time, char* flag, bool current) override;
  int32_t QV_STDCALL ReadRecordText(OldHandle handle, char* out, bool current) override;
  bool QV_STDCALL ReadStandardRecord(OldHandle handle, char* card, char* time, char* flag, int32_t* kind,
                                     int32_t* out1, int32_t* out2) override;
  int32_t QV_STDCALL BatchReadPrevRecord(OldHandle handle, OldRecord* records, int32_t unused) override;
  int32_t QV_STDCALL BatchReadRecordEx(OldHandle handle, int32_t acknowledge, int32_t record_size, int32_t* count,
                                       char* out) override;
  int32_t QV_STDCALL BatchReadRawRecord(OldHandle handle, int32_t acknowledge, int32_t record_size, int32_t* count,
                                        char* out) override;
  bool QV_STDCALL SendCJ(OldHandle handle) override;
  int32_t QV_STDCALL ReadAllRecord(OldHandle handle, void* user, OldRecordCallback on_record,
                                   OldStartCallback on_start) override;
  int32_t QV_STDCALL SDReadAllRecord(OldHandle handle, void* user, OldRecordCallback on_record,
                                     OldStartCallback on_start) override;
  int32_t QV_STDCALL SDReadAllRecordEx(OldHandle handle, void* user, OldRecordCallback on_record,
                                       OldStartCallback on_start, int32_t address, int32_t count,
                                       int32_t estimate_ms) override;
  bool QV_STDCALL FormatRecordByType(int32_t kind, const char* hex, char* out) override;
  // Runs the download thread for `count` records of the clock at `address` (the header already
  // taken) and hands them over on this thread: the records delivered, or a negative code.
  int32_t RunRecordDownload(OldHandle handle, RecordDownloadKind kind, uint32_t address, int32_t count,
                            int32_t estimate_ms, void* user, OldRecordCallback on_record, OldStartCallback on_start);
  // Discards what waits to be read (and to be sent); false when the link refused.
  bool PurgeLink(OldHandle handle, bool both_ways);

  // --- Record download into a text file (file_download.cpp) ---
  int32_t QV_STDCALL ReadAllRecordAsFile(OldHandle handle, int32_t clock_number, const char* file_name,
                                         IOldProgress* progress, bool show_progress,
                                         OldFileRecordCallback callback) override;
  // The "CA9" download of one kind, as the whole-memory downloads run it.
  int32_t DownloadAllRecords(OldHandle handle, RecordDownloadKind kind, void* user, OldRecordCallback on_record,
                             OldStartCallback on_start);

  // --- Name-list batch reads and the broadcast card download (list_batch.cpp) ---
  bool QV_STDCALL BatchReadDoorPassCard(OldHandle handle, void* records, int32_t unused, int32_t* count,
                                        OldProgressCallback progress) override;
  bool QV_STDCALL BatchReadAllowedCard(OldHandle handle, void* records, int32_t unused, int32_t* count,
                                       OldProgressCallback progress) override;
  bool QV_STDCALL BatchReadBlackCard(OldHandle handle, void* records, int32_t unused, int32_t* count,
                                     OldProgressCallback progress) override;
  bool QV_STDCALL BroadCastAllCard(OldHandle handle, IOldEventSink* window, int32_t list_type, int32_t action,
                                   const char* card, const char* prefix, const char* extra, const char* periods,
                                   int32_t* count, int32_t delay_ms) override;

  // --- Clock identity and settings (clock_settings.cpp) ---
  bool QV_STDCALL ReadClockSerialNo(OldHandle handle, char* out) override;
  bool QV_STDCALL SetClockSerialNo(OldHandle handle, const char* text) override;
  bool QV_STDCALL SetClockID(OldHandle handle, int32_t address) override;
  int32_t QV_STDCALL GetClockID(int32_t com_port, int32_t baud) override;
  bool QV_STDCALL ReadClockMark(OldHandle handle, char* mark) override;
  bool QV_STDCALL SetClockMark(OldHandle handle, char mark) override;
  bool QV_STDCALL ReadClockMode(OldHandle handle, int32_t* mode1, int32_t* mode2, int32_t* mode3) override;
  bool QV_STDCALL ReadClockModeEx(OldHandle handle, int32_t* mode1, int32_t* mode2, int32_t* mode3,
                                  int32_t* mode4) override;
  bool QV_STDCALL SetClockMode(OldHandle handle, uint8_t mode1, uint8_t mode2, int32_t unused) override;
  bool QV_STDCALL SetClockModeEx(OldHandle handle, uint8_t mode1, uint8_t mode2, uint8_t mode3, int32_t mode4) override;
  bool QV_STDCALL ReadClockModeStr(OldHandle handle, char* out) override;
  bool QV_STDCALL SetClockModeStr(OldHandle handle, const char* text) override;
  bool QV_STDCALL SetClockParamManagerCard(OldHandle handle, const char* text) override;
  bool QV_STDCALL RealReadLockState(OldHandle handle, int32_t address, int32_t* state) override;
  bool QV_STDCALL SetStartupShowClockModel(OldHandle handle, const char* text) override;
  bool QV_STDCALL SetCardLength(OldHandle handle, uint8_t length1, int32_t length2) override;
  bool QV_STDCALL ReadCardLength(OldHandle handle, int32_t* length1, int32_t* length2) override;
  bool QV_STDCALL SetManagerCard(OldHandle handle, const char* card) override;
  bool QV_STDCALL ReadManagerCard(OldHandle handle, char* card) override;
  bool QV_STDCALL SetSuperUserPwd(OldHandle handle, int32_t number, const char* password, uint8_t value) override;
  bool QV_STDCALL SetTimePeriod(OldHandle handle, const char* text) override;
  bool QV_STDCALL ReadTimePeriod(OldHandle handle, char* out) override;
  bool QV_STDCALL SetTimePeriodEnable(OldHandle handle, const char* text) override;
  bool QV_STDCALL ReadTimePeriodEnable(OldHandle handle, char* out) override;
  bool QV_STDCALL RealBackData(OldHandle handle, int32_t kind, char* text) override;

  // --- Clock time and display texts (clock_time_texts.cpp) ---
  bool QV_STDCALL ReadClockTime(OldHandle handle, double* time) override;
  bool QV_STDCALL ReadClockTimeString(OldHandle handle, char* out) override;
  bool QV_STDCALL SetClockTime(OldHandle handle, double time) override;
  bool QV_STDCALL SetClockTimeString(OldHandle handle, const char* text) override;
  bool QV_STDCALL SetPortAllClockTime(OldHandle handle, double time) override;
  bool QV_STDCALL ShowClockMessage(OldHandle handle, const char* text, uint8_t flag, int32_t line,
                                   double seconds) override;
  bool QV_STDCALL SetClockNormalMessage(OldHandle handle, const char* text) override;
  bool QV_STDCALL SetFirstWindowDispString(OldHandle handle, const char* text) override;
  bool QV_STDCALL SetClockWelcomeMessage(OldHandle handle, const char* text) override;
  bool QV_STDCALL ReadClockNormalMessage(OldHandle handle, char* out) override;
  bool QV_STDCALL ReadFirstWindowDispString(OldHandle handle, char* out) override;
  bool QV_STDCALL ReadClockWelcomeMessage(OldHandle handle, char* out) override;
  bool QV_STDCALL SetNotification(OldHandle handle, const char* text, int32_t value, bool wrap) override;

  // --- Name-list cards (name_lists.cpp) ---
  bool QV_STDCALL SetAllowedCardDE(OldHandle handle, uint8_t format, const char* card, const char* prefix,
                                   const char* extra) override;
  bool QV_STDCALL SetAllowedCard(OldHandle handle, const char* card, const char* prefix, const char* extra) override;
  bool QV_STDCALL DeleteAllowedCardDE(OldHandle handle, uint8_t format, const char* card) override;
  bool QV_STDCALL DeleteAllowedCard(OldHandle handle, const char* card) override;
  bool QV_STDCALL SetBlackCardDE(OldHandle handle, uint8_t format, const char* card) override;
  bool QV_STDCALL SetBlackCard(OldHandle handle, const char* card) override;
  bool QV_STDCALL DeleteBlackCardDE(OldHandle handle, uint8_t format, const char* card) override;
  bool QV_STDCALL DeleteBlackCard(OldHandle handle, const char* card) override;
  bool QV_STDCALL DeleteDoorPassCardDE(OldHandle handle, uint8_t format, const char* card) override;
  bool QV_STDCALL DeleteDoorPassCard(OldHandle handle, const char* card) override;
  bool QV_STDCALL SetDoorPassCardDE(OldHandle handle, uint8_t format, const char* card, const char* door_text,
                                    uint8_t door_byte, const char* start, const char* end, const char* prefix) override;
  bool QV_STDCALL SetDoorPassCard(OldHandle handle, const char* start, const char* end, const char* card,
                                  const char* prefix) override;
  bool QV_STDCALL ReservedDoorPassCardDE(OldHandle handle, uint8_t format, const char* card, const char* door_text,
                                         uint8_t door_byte, const char* start, const char* end,
                                         const char* prefix) override;
  bool QV_STDCALL ReservedAllowedCardDE(OldHandle handle, uint8_t format, const char* card, const char* prefix,
                                        const char* extra) override;
  bool QV_STDCALL DeleteAllAllowedCard(OldHandle handle) override;
  bool QV_STDCALL DeleteAllBlackCard(OldHandle handle) override;
  bool QV_STDCALL DeleteAllDoorPassCard(OldHandle handle) override;
  bool QV_STDCALL ReadSavedAllowedClockerCardNumber(OldHandle handle, int32_t* count) override;
  bool QV_STDCALL ReadSavedBlackCardNumber(OldHandle handle, int32_t* count) override;
  bool QV_STDCALL ReadSavedLockerPassCardNumber(OldHandle handle, int32_t* count) override;
  bool QV_STDCALL GetCardListVer(OldHandle handle, int32_t kind, char* out) override;
  bool QV_STDCALL SetCardListVer(OldHandle handle, int32_t kind, const char* version) override;
  bool QV_STDCALL SetAllowedCardX(OldHandle handle, const char* card, const char* prefix, const char* extra,
                                  const char* version) override;
  bool QV_STDCALL SetBlackCardX(OldHandle handle, const char* card, const char* version) override;
  bool QV_STDCALL CheckCardExistsByType(OldHandle handle, uint8_t type, const char* card) override;

  // --- Real-time reads, feedback and door state (real_time.cpp) ---
  bool QV_STDCALL RealReadRecord(OldHandle handle, int32_t address, TOldRealRecord* record) override;
  bool QV_STDCALL GetCardOnReader(OldHandle handle, int32_t address, uint8_t* buffer) override;
  bool QV_STDCALL RealReadCard(OldHandle handle, int32_t address, uint8_t* buffer) override;
  bool QV_STDCALL RealFeedback(OldHandle handle, int32_t address, int32_t value, int32_t error, int32_t unused) override;
  bool QV_STDCALL RealReadRecordBack(OldHandle handle, int32_t address) override;
  bool QV_STDCALL ReadLastCard(OldHandle handle, char* card) override;
  bool QV_STDCALL ReadKeyboardPressKey(OldHandle handle, uint8_t* key) override;
  bool QV_STDCALL ReadDoorState(OldHandle handle, uint8_t* state) override;
  bool QV_STDCALL SetDoorOpen(OldHandle handle) override;
  bool QV_STDCALL SetClockState(OldHandle handle, int32_t state) override;
  bool QV_STDCALL SetAlarm(OldHandle handle, bool on) override;
  bool QV_STDCALL ReadDoorStateDE(OldHandle handle, int32_t address, char* out) override;
  bool QV_STDCALL SetDoorOpenDE(OldHandle handle, int32_t address, const char* text) override;

  // --- Door periods, holidays, lock and door-open alarm (door_commands.cpp) ---
  bool QV_STDCALL SetDoorGuardPeriods(OldHandle handle, uint8_t kind, const void* periods, int32_t last_index,
                                      int32_t count, uint8_t weekday) override;
  bool QV_STDCALL SetInOutRight(OldHandle handle, uint8_t weekday, const void* periods, int32_t last_index,
                                int32_t count) override;
  bool QV_STDCALL SetCipherSlice(OldHandle handle, const void* periods, int32_t last_index, int32_t count) override;
  bool QV_STDCALL SetAlertSlice(OldHandle handle, const void* periods, int32_t last_index, int32_t count) override;
  bool QV_STDCALL SetButtonSlice(OldHandle handle, const void* periods, int32_t last_index, int32_t count) override;
  bool QV_STDCALL SetConstOpenSlice(OldHandle handle, const void* periods, int32_t last_index, int32_t count) override;
  bool QV_STDCALL SetCOAlertSlice(OldHandle handle, const void* periods, int32_t last_index, int32_t count) override;
  bool QV_STDCALL SetHolidaySlice(OldHandle handle, const void* periods, int32_t last_index, int32_t count) override;
  bool QV_STDCALL SetSuperUserPwdSlice(OldHandle handle, const void* periods, int32_t last_index,
                                       int32_t count) override;
  bool QV_STDCALL SetHoliday(OldHandle handle, const char* text) override;
  bool QV_STDCALL ReadCI7Value(OldHandle handle, int32_t* value) override;
  bool QV_STDCALL SetLockOpenTimeLen(OldHandle handle, int32_t time) override;
  bool QV_STDCALL ReadLockOpenTimeLen(OldHandle handle, int32_t* time) override;
  bool QV_STDCALL ReadDoorOpenState(OldHandle handle, int32_t* state) override;
  bool QV_STDCALL SetDoorOpenTimeoutAlarmState(OldHandle handle, int32_t state) override;
  bool QV_STDCALL ControlOpenDoor(OldHandle handle) override;

  // --- Consumption settings (consumption_commands.cpp) ---
  bool QV_STDCALL ReadClockMoneySum(OldHandle handle, int32_t* sum) override;
  bool QV_STDCALL ClearClockMoneySum(OldHandle handle) override;
  bool QV_STDCALL SetPriceList(OldHandle handle, int32_t index, int32_t price) override;
  bool QV_STDCALL ReadPriceList(OldHandle handle, int32_t index, int32_t* price) override;
  bool QV_STDCALL SetFixPrice(OldHandle handle, int32_t price) override;
  bool QV_STDCALL ReadFixPrice(OldHandle handle, int32_t* price) override;
  bool QV_STDCALL SetDayMaxExpenditure(OldHandle handle, int32_t amount) override;
  bool QV_STDCALL ReadDayMaxExpenditure(OldHandle handle, int32_t* amount) override;
  bool QV_STDCALL SetDayMaxConsumeTimes(OldHandle handle, int32_t times) override;
  bool QV_STDCALL ReadDayMaxConsumeTimes(OldHandle handle, int32_t* times) override;
  bool QV_STDCALL SetCardForegift(OldHandle handle, int32_t deposit) override;
  bool QV_STDCALL ReadCardForegift(OldHandle handle, int32_t* deposit) override;
  bool QV_STDCALL SetAllowCharge(OldHandle handle, uint8_t format, const char* entry, int32_t amount) override;
  bool QV_STDCALL SetSecurityCode(OldHandle handle, const char* first, const char* second) override;
  bool QV_STDCALL ReadFixMoneyOfZone(OldHandle handle, char* out) override;
  bool QV_STDCALL SetFixMoneyOfZone(OldHandle handle, const char* text) override;
  bool QV_STDCALL ReadSystemCheck(OldHandle handle, int32_t* value) override;
  bool QV_STDCALL SetSystemCheck(OldHandle handle, int32_t value) override;
  bool QV_STDCALL ReadSystemMode(OldHandle handle, int32_t* value) override;
  bool QV_STDCALL SetSystemMode(OldHandle handle, int32_t value) override;
  bool QV_STDCALL ReadSystemCardRange(OldHandle handle, char* first, char* last) override;
  bool QV_STDCALL SetSystemCardRange(OldHandle handle, const char* first, const char* last) override;
  bool QV_STDCALL SetClientCode(OldHandle handle, int32_t code) override;

  // --- Registered cards, time rights, clock points and card settings (access_commands.cpp) ---
  int32_t QV_STDCALL RegisiterCardList(OldHandle handle, int32_t kind, const char* text) override;
  int32_t QV_STDCALL DelRegisiterCardList(OldHandle handle, int32_t kind, const char* text) override;
  int32_t QV_STDCALL ReadRegisiterCardList(OldHandle handle, int32_t kind, const char* text, char* out) override;
  int32_t QV_STDCALL SetTimerAndRight(OldHandle handle, int32_t kind, const char* text) override;
  int32_t QV_STDCALL ReadTimerAndRight(OldHandle handle, int32_t kind, const char* text, char* out) override;
  int32_t QV_STDCALL DelTimerAndRight(OldHandle handle, int32_t kind, const char* text) override;
  int32_t QV_STDCALL RealReadRecordEx(OldHandle handle, int32_t mode, int32_t index, char* out) override;
  int32_t QV_STDCALL RealReadClockState(OldHandle handle, int32_t index, char* out) override;
  int32_t QV_STDCALL RealSetClockState(OldHandle handle, int32_t index, int32_t mode, const char* numbers) override;
  bool QV_STDCALL ClockConfig(OldHandle handle, int32_t kind, const char* input, char* out) override;
  bool QV_STDCALL CheckCardExists(OldHandle handle, int32_t kind, const char* card, char* out) override;
  bool QV_STDCALL ReadCardParseStyle(OldHandle handle, char* out) override;
  bool QV_STDCALL SetCardParseStyle(OldHandle handle, const char* text) override;
  bool QV_STDCALL ReadOEMMachineModel(OldHandle handle, char* out) override;
  bool QV_STDCALL SetOEMMachineModel(OldHandle handle, const char* text) override;
  bool QV_STDCALL ModifyICAccessPassword(OldHandle handle, int32_t number, const char* old_key,
                                         const char* new_key) override;
  bool QV_STDCALL ReadICSectorParameter(OldHandle handle, int32_t number, char* out) override;
  bool QV_STDCALL SetICSectorParameter(OldHandle handle, int32_t number, const char* text) override;
  int32_t QV_STDCALL ReadICCardStyle(OldHandle handle, int32_t sector) override;

  // --- Parameter area, keys, dining clocks, K31 cards, 0xAE frames (parameter_area.cpp) ---
  bool QV_STDCALL SetGroupAID(OldHandle handle, const char* text) override;
  bool QV_STDCALL SetProvinceAID(OldHandle handle, const char* text) override;
  bool QV_STDCALL SetEnterpriseAID(OldHandle handle, const char* text) override;
  bool QV_STDCALL SetAreaCode(OldHandle handle, const char* text) override;
  bool QV_STDCALL SetConsumeKey(OldHandle handle, const char* key, bool fixed) override;
  bool QV_STDCALL SetChargeKey(OldHandle handle, const char* key, bool fixed) override;
  bool QV_STDCALL SetTACKey(OldHandle handle, const char* key, bool fixed) override;
  bool QV_STDCALL RestoreFactorySetting(OldHandle handle) override;
  bool QV_STDCALL SetDinClockModel(OldHandle handle, int32_t value) override;
  bool QV_STDCALL SetDinClockdModel(OldHandle handle, int32_t value) override;
  bool QV_STDCALL SetDinClockTimes(OldHandle handle, int32_t value) override;
  bool QV_STDCALL SetDinClockInfos(OldHandle handle, const char* text) override;
  bool QV_STDCALL SetDinInfoDown(OldHandle handle, const char* text1, const char* text2, const char* text3,
                                 const char* text4) override;
  bool QV_STDCALL ReadDinClockkModel(OldHandle handle, int32_t* value) override;
  bool QV_STDCALL ReadDinClockdModel(OldHandle handle, int32_t* value) override;
  bool QV_STDCALL ReadDinClockDinLev(OldHandle handle, int32_t* value) override;
  bool QV_STDCALL ReadDinClockInfo(OldHandle handle, int32_t* v1, int32_t* v2, int32_t* v3, int32_t* v4, int32_t* v5,
                                   int32_t* v6, int32_t* v7, int32_t* v8, int32_t* v9, int32_t* v10, int32_t* v11,
                                   int32_t* v12, int32_t* v13, int32_t* v14, int32_t* v15, int32_t* v16,
                                   int32_t* v17, int32_t* v18, int32_t* v19) override;
  bool QV_STDCALL ReadDinStartEntTimeAndPrice(OldHandle handle, char* out) override;
  bool QV_STDCALL SetAllowanceLimitMoney(OldHandle handle, int32_t value) override;
  bool QV_STDCALL SetAllowanceLimitTimes(OldHandle handle, int32_t value) override;
  bool QV_STDCALL GetAllowanceLimitMoney(OldHandle handle, int32_t* value) override;
  bool QV_STDCALL GetAllowanceLimitTimes(OldHandle handle, int32_t* value) override;
  bool QV_STDCALL SetTimePeriodExt(OldHandle handle, const char* text) override;
  bool QV_STDCALL ReadTimePeriodExt(OldHandle handle, const char* text, char* out) override;
  bool QV_STDCALL ClearTimePeriodExt(OldHandle handle, const char* text) override;
  bool QV_STDCALL ReadCardManyGroupChecksK31(OldHandle handle, char* out, int32_t unused, int32_t block) override;
  bool QV_STDCALL WriteCardManyGroupChecksK31(OldHandle handle, const char* groups, int32_t block) override;
  bool QV_STDCALL WriteCardMessageK31(OldHandle handle, const uint8_t* buffer, int32_t block) override;
  bool QV_STDCALL SendComCmd(OldHandle handle, const uint8_t* bytes, int32_t count, uint8_t* out,
                             int32_t* size, int32_t timeout_ms) override;

  // --- Terminal parameters, data page and real-time purse (terminal_commands.cpp) ---
  bool QV_STDCALL SetStateLampTime(OldHandle handle, int32_t lamp, int32_t time) override;
  bool QV_STDCALL ReadStateLampTime(OldHandle handle, int32_t lamp, int32_t* time) override;
  bool QV_STDCALL InitK20(OldHandle handle, int32_t kind) override;
  bool QV_STDCALL ReservedTerminalCommand(int32_t value1, int32_t value2, int32_t value3, int32_t value4,
                                          int32_t value5) override;
  int32_t QV_STDCALL SwitchDataPage(OldHandle handle, bool up) override;
  bool QV_STDCALL GetParamK44(OldHandle handle, int32_t* value, int32_t type) override;
  bool QV_STDCALL SetParamK44(OldHandle handle, int32_t value, int32_t type) override;
  int32_t QV_STDCALL PosRateTime(OldHandle handle, int32_t* value, int32_t index, int32_t kind) override;
  bool QV_STDCALL RealReadState(OldHandle handle, int32_t address, int32_t* value_a, int32_t* value_b,
                                char* text1, char* text2) override;
  bool QV_STDCALL RealAddMoney(OldHandle handle, int32_t address, int32_t amount, const char* text,
                               int32_t kind, int32_t value) override;
  bool QV_STDCALL RealAnswerLossInfo(OldHandle handle, int32_t address, int32_t answer) override;

  // --- K09 periods, allowances and holidays (k09_commands.cpp) ---
  bool QV_STDCALL SetClockTimePeriodsK09(OldHandle handle, const char* start, const char* end) override;
  bool QV_STDCALL SetClockTimePeriodsK09Ex(OldHandle handle, const char* lines) override;
  bool QV_STDCALL ReadClockTimePeriodsK09(OldHandle handle, char* out1, char* out2) override;
  bool QV_STDCALL ReadClockTimePeriodsK09Ex(OldHandle handle, char* out) override;
  bool QV_STDCALL ClearClockTimePeriodsK09(OldHandle handle) override;
  bool QV_STDCALL SetAllowChargeMoneyK09(OldHandle handle, int32_t value1, int32_t value2, int32_t value3) override;
  bool QV_STDCALL ReadAllowChargeMoneyK09(OldHandle handle, int32_t* value1, int32_t* value2, int32_t* value3) override;
  bool QV_STDCALL SetAllowChargePeriodsK09(OldHandle handle, const char* text1, const char* text2,
                                           const char* text3) override;
  bool QV_STDCALL ReadAllowChargePeriodsK09(OldHandle handle, char* out1, char* out2, char* out3) override;
  bool QV_STDCALL ClearAllowChargePeriodsK09(OldHandle handle) override;
  bool QV_STDCALL SetAllowChargeUpperLimitK09(OldHandle handle, int32_t index, int32_t value16,
                                              int32_t value24) override;
  bool QV_STDCALL ReadAllowChargeUpperLimitK09(OldHandle handle, int32_t index, int32_t* value16,
                                               int32_t* value24) override;
  bool QV_STDCALL SetHolidaytable(OldHandle handle, const char* text) override;
  bool QV_STDCALL Readholidaytabale(OldHandle handle, const char** out) override;
  // --- IC card blocks (ic_card_blocks.cpp) ---
  bool QV_STDCALL ReadCardMessage(OldHandle handle, uint8_t* buffer, int32_t block) override;
  bool QV_STDCALL ReadCardMessageString(OldHandle handle, char* out, int32_t block) override;
  bool QV_STDCALL WriteCardMessage(OldHandle handle, const uint8_t* buffer, int32_t block) override;
  bool QV_STDCALL WriteCardMessageString(OldHandle handle, const char* text, int32_t block) override;
  bool QV_STDCALL ClearICCard(OldHandle handle, int32_t block) override;
  bool QV_STDCALL ReadICCardPassWord(OldHandle handle, char* out, int32_t block) override;
  bool QV_STDCALL WriteICCardPassWord(OldHandle handle, const char* text, int32_t block) override;
  bool QV_STDCALL ReadICCardSerialNo(OldHandle handle, uint8_t* out, bool long_form) override;
  bool QV_STDCALL ReadICCardEx(OldHandle handle, char* card, char* name, char* number, int32_t* extra_a,
                               int32_t* extra_b, int32_t* c, int32_t* d, int32_t* e, int32_t* f, int32_t* g,
                               int32_t* position, int32_t* byte_value, int32_t* format) override;
  bool QV_STDCALL ReadAllICCard(OldHandle handle, char* card, char* name, int32_t* extra_a, int32_t* extra_b,
                                int32_t* position, int32_t* byte_value, int32_t* format) override;
  bool QV_STDCALL ReadICCard(OldHandle handle, char* card, char* name, int32_t* extra_a, int32_t* extra_b,
                             int32_t* format) override;
  bool QV_STDCALL WriteICCardEx(OldHandle handle, const char* card, const char* name, const char* number,
                                int32_t extra_a, int32_t extra_b, uint16_t c, uint8_t d, uint8_t e, uint8_t f,
                                uint8_t g, int32_t position, int32_t byte_value, int32_t format, bool match) override;
  bool QV_STDCALL WriteAllICCard(OldHandle handle, const char* card, const char* name, int32_t extra_a,
                                 int32_t extra_b, int32_t position, int32_t byte_value, int32_t format,
                                 bool match) override;
  bool QV_STDCALL WriteICCard(OldHandle handle, const char* card, const char* name, int32_t extra_a,
                              int32_t extra_b, int32_t format) override;
  bool QV_STDCALL WriteMatchICCard(OldHandle handle, const char* card, const char* name, int32_t extra_a,
                                   int32_t extra_b, int32_t format, bool blank_only) override;
  bool QV_STDCALL WriteMatchICCardEx(OldHandle handle, const char* card, const char* name, const char* number,
                                     int32_t extra_a, int32_t extra_b, int32_t c, int32_t d, int32_t e, int32_t f,
                                     int32_t g, int32_t format, bool blank_only) override;
  // A block of the card on the reader ("CS"); `card_order` undoes the reversed order in which
  // class-2 and class-3 devices report it. Nullopt when it cannot be read.
  std::optional<old::CardBlock> ReadCardBlock(OldHandle handle, int32_t block, bool card_order = true);
  // Writes a block ("CT", or "CTX" for a write the device matches against the card's number).
  bool WriteCardBlock(OldHandle handle, std::string_view head, const old::CardBlock& data, int32_t block,
                      int32_t timeout_ms, OldSecrecy secrecy = OldSecrecy::kPlain);

  // --- IC card records (ic_card_info.cpp) ---
  bool QV_STDCALL ReadICCardInfo(OldHandle handle, int32_t type, char* out, int32_t sector) override;
  bool QV_STDCALL WriteICCardInfo(OldHandle handle, int32_t type, const char* text, int32_t sector) override;

  // --- Groups and card processing style (ic_card_groups.cpp) ---
  bool QV_STDCALL WriteGroupByteStation(OldHandle handle, int32_t station) override;
  bool QV_STDCALL ReadGroupByteStation(OldHandle handle, int32_t* station) override;
  bool QV_STDCALL WriteGroupByteChecks(OldHandle handle, const char* groups) override;
  bool QV_STDCALL ReadGroupByteChecks(OldHandle handle, char* out) override;
  bool QV_STDCALL ReadCardManyGroupChecks(OldHandle handle, char* out, int32_t unused, int32_t block) override;
  bool QV_STDCALL WriteCardManyGroupChecks(OldHandle handle, const char* groups, int32_t block) override;
  bool QV_STDCALL SetProcessCardStyle(OldHandle handle, const char* text) override;
  bool QV_STDCALL ReadProcessCardStyle(OldHandle handle, char* out) override;

  // --- New IC card layout (new_ic_card.cpp) ---
  int32_t QV_STDCALL WriteNewICCard(OldHandle handle, int32_t f1, int32_t f2, const char* f3, const char* f4,
                                    const char* f5, int32_t f6, int32_t f7, const char* f8, const char* f9,
                                    const char* f10, int32_t f11, int32_t f12, int32_t f13, int32_t f14,
                                    const char* f15, int32_t f16, int32_t f17, int32_t f18, int32_t f19, int32_t f20,
                                    const char* f21, int32_t f22) override;
  int32_t QV_STDCALL ReadNewICCard(OldHandle handle, int32_t sector, int32_t* f2, char* f3, char* f4, char* f5,
                                   int32_t* f6, int32_t* f7, char* f8, char* f9, char* f10, int32_t* f11,
                                   int32_t* f12, int32_t* f13, int32_t* f14, char* f15, int32_t* f16, int32_t* f17,
                                   int32_t* f18, int32_t* f19, int32_t* f20, char* f21, int32_t* f22) override;

  // --- Memory, watchdog, service mode and device reset (memory_commands.cpp) ---
  bool QV_STDCALL ReadRAMData(OldHandle handle, int32_t address, uint8_t* buffer) override;
  bool QV_STDCALL WriteRAMByte(OldHandle handle, int32_t address, uint8_t value) override;
  bool QV_STDCALL ReadEEPROMData(OldHandle handle, int32_t address, uint8_t* buffer) override;
  bool QV_STDCALL WriteEEPROMByte(OldHandle handle, int32_t address, uint8_t value) override;
  bool QV_STDCALL WriteEEPROMData(OldHandle handle, int32_t address, const uint8_t* buffer) override;
  bool QV_STDCALL ReadFlashData(OldHandle handle, int32_t address, uint8_t* buffer) override;
  bool QV_STDCALL ReadFlashPageData(OldHandle handle, int32_t page, uint8_t* buffer) override;
  bool QV_STDCALL WriteFlashPageData(OldHandle handle, int32_t page, const uint8_t* buffer) override;
  bool QV_STDCALL WatchDogTest(OldHandle handle) override;
  bool QV_STDCALL EnterTestMode(OldHandle handle, int32_t address, bool restore) override;
  bool QV_STDCALL ResetClock(OldHandle handle, int32_t model) override;

  // --- String records, code pages and the test log (string_records.cpp) ---
  bool QV_STDCALL RealReadStringRecord(OldHandle handle, int32_t address, char* out) override;
  bool QV_STDCALL RealReadStrRecord(OldHandle handle, int32_t address, char* out) override;
  int32_t QV_STDCALL ReadAllStringRecord(OldHandle handle, int32_t first, int32_t count, char* out) override;
  bool QV_STDCALL CheckCRC16(const char* hex) override;
  int32_t QV_STDCALL GetAnsiCodePage() override;
  bool QV_STDCALL GBTBIG5(const char* text, char* out) override;
  bool QV_STDCALL BIG5TGB(const char* text, char* out) override;
  void QV_STDCALL WriteTestLog(const char* text) override;

  // --- Record totals, card interval, clocking periods and bell (clocking_commands.cpp) ---
  bool QV_STDCALL ReadClockRecordTotal(OldHandle handle, int32_t* total) override;
  bool QV_STDCALL ReadMaxClockRecordTotal(OldHandle handle, int32_t* total) override;
  bool QV_STDCALL SetCardTimeInterval(OldHandle handle, double interval) override;
  bool QV_STDCALL ReadCardTimeInterval(OldHandle handle, double* interval) override;
  bool QV_STDCALL SetWholeTimeClock(OldHandle handle) override;
  int32_t QV_STDCALL ReadClockerTime(OldHandle handle, char* periods, int32_t unused) override;
  int32_t QV_STDCALL ReadClockerTimeEx(OldHandle handle, char* out) override;
  bool QV_STDCALL SetClockerTime(OldHandle handle, const char* start, const char* end) override;
  bool QV_STDCALL SetClockerTimeFor2(OldHandle handle, const char* start, const char* end, const char* third) override;
  bool QV_STDCALL ReadClockerTimeFor2(OldHandle handle, const char** out) override;
  bool QV_STDCALL SetClockerTimeEx(OldHandle handle, const char* text) override;
  bool QV_STDCALL SetRepeatClockerTime(OldHandle handle, int32_t minutes) override;
  bool QV_STDCALL ReadRepeatClockerTime(OldHandle handle, int32_t* minutes) override;
  bool QV_STDCALL ClearRing(OldHandle handle) override;
  int32_t QV_STDCALL ReadRing(OldHandle handle, TOldBellEntry* entries, int32_t unused) override;
  bool QV_STDCALL SetRing(OldHandle handle, uint8_t value1, uint8_t value2, uint8_t value3, int32_t value4) override;

  // --- Card-reader and RF-SIM functions of this library, passed through (card_reader_ops.cpp) ---
  int32_t QV_STDCALL GetUSBDevList(char* out) override;
  int32_t QV_STDCALL USBSetDevicePWD(const char* password) override;
  int32_t QV_STDCALL USBGetDevicePWDState() override;
  int32_t QV_STDCALL USBSetDevicePWDType(int32_t type) override;
  int32_t QV_STDCALL USBSetDeviceState(int32_t state) override;
  int32_t QV_STDCALL USBReadStatus(int32_t unused) override;
  int32_t QV_STDCALL USBGetVersion(char* out) override;
  int32_t QV_STDCALL USBReadSerialNo(char* out) override;
  int32_t QV_STDCALL USBReadBlock(int32_t block, char* out) override;
  int32_t QV_STDCALL USBWriteBlock(int32_t block, const char* hex) override;
  int32_t QV_STDCALL USBSetSectorKeys(int32_t sector, const char* key_a, const char* key_b) override;
  int32_t QV_STDCALL USBReadSerialNoEx(char* out) override;
  int32_t QV_STDCALL USBReadBlockEx(int32_t block, char* out) override;
  int32_t QV_STDCALL USBWriteBlockEx(int32_t block, const char* hex) override;
  int32_t QV_STDCALL USBIncrementValue(int32_t block, int32_t amount) override;
  int32_t QV_STDCALL USBDecrementValue(int32_t block, int32_t amount) override;
  bool QV_STDCALL USBTestStatus() override;
  int32_t QV_STDCALL USBSetSectorKeysEx(int32_t sector, const char* key_a, const char* key_b) override;
  int32_t QV_STDCALL USBGetSerialNo(char* out, int32_t* kind) override;
  int32_t QV_STDCALL USBGetBlockData(int32_t block, char* out, int32_t kind) override;
  int32_t QV_STDCALL USBSetBlockData(int32_t block, const char* hex, int32_t kind) override;
  int32_t QV_STDCALL USBGetAccount(int32_t sector, char* name, char* card, double* balance, int32_t* count, char* account, int32_t kind) override;
  int32_t QV_STDCALL USBSetAccount(int32_t sector, const char* name, const char* card, double balance, int32_t count, const char* account, int32_t kind) override;
  int32_t QV_STDCALL USBClearAccount(int32_t sector, int32_t kind) override;
  int32_t QV_STDCALL USBSetCardPWD(int32_t sector, const char* key, int32_t kind) override;
  int32_t QV_STDCALL USBSetCardPWDAB(int32_t sector, const char* key_a, const char* key_b, int32_t kind) override;
  int32_t QV_STDCALL USBSetPWDSECTOR(int32_t sector, const char* hex, int32_t kind) override;
  int32_t QV_STDCALL USBChargeICCard(int32_t block, double amount) override;
  int32_t QV_STDCALL USBUnChargeICCard(int32_t block, double amount) override;
  int32_t QV_STDCALL USBBlockCopyICCard(uint8_t first, int32_t second) override;
  std::string QV_STDCALL MakeSimCommand(const char* hex) override;
  bool QV_STDCALL GetSimCardSn(char* out) override;
  bool QV_STDCALL SimRequest(int32_t port, char* out) override;
  bool QV_STDCALL SimHalt(int32_t port) override;
  bool QV_STDCALL SimAuthentication(int32_t port, int32_t p1, int32_t p2, int32_t p3, const char* key) override;
  bool QV_STDCALL SimGetBlockData(int32_t port, int32_t block, char* out) override;
  bool QV_STDCALL SimSetBlockData(int32_t port, int32_t block, const char* hex) override;
  bool QV_STDCALL SimSetAccount(int32_t port, int32_t sector, const char* key, const char* name, const char* card, double balance, int32_t count, const char* account) override;
  bool QV_STDCALL SimClearAccount(int32_t port, int32_t sector, const char* key) override;
  bool QV_STDCALL SimGetAccount(int32_t port, int32_t sector, const char* key, char* name, char* card, double* balance, int32_t* count, char* account) override;
  bool QV_STDCALL SimIncrement(int32_t port, int32_t block, int32_t amount) override;
  bool QV_STDCALL SimDecrement(int32_t port, int32_t block, int32_t amount) override;
  bool QV_STDCALL SimTransfer(int32_t port, int32_t block) override;
  bool QV_STDCALL SimSetSectorKeys(int32_t port, int32_t block, const char* key_a, const char* key_b) override;
  bool QV_STDCALL SimSetCardAB(int32_t port, int32_t sector, const char* new_key, const char* old_key) override;
  bool QV_STDCALL SimRequestSN(int32_t port, uint8_t* out) override;
  std::string QV_STDCALL SendSimpleCmd(int32_t port, const std::string& command, int32_t timeout_ms) override;
  bool QV_STDCALL SendComUsbCmd(int32_t port, const std::string& command, char* out, int32_t code, int32_t unused) override;
  int32_t QV_STDCALL SendNewProtocolCmd(uint16_t command, const uint8_t* data, int32_t length, uint8_t* buffer) override;
  bool QV_STDCALL SendUsbNewCmd(int32_t command, const std::string& data, uint8_t* buffer, int32_t timeout_ms) override;
  // The card-reader functions the operations above reach; tests put a recording layer here.
  void set_card_reader_layer(const CardReaderLayer* layer) { card_reader_layer_ = layer; }

  // --- Consumption-server terminals (qvd_commands.cpp) ---
  bool QV_STDCALL QVDRealReadRecord(OldHandle handle, uint8_t address, TQVDRealRecord* record) override;
  bool QV_STDCALL QVDRealReadStringRecord(OldHandle handle, uint8_t address, char* out) override;
  bool QV_STDCALL QVDRealFeedback(OldHandle handle, int32_t unused, int32_t value, int32_t mode) override;
  bool QV_STDCALL QVDRealFeedbackExt(OldHandle handle, int32_t unused, int32_t value1, int32_t value2, int32_t mode) override;
  int32_t QV_STDCALL QVDClearAllRecord(OldHandle handle) override;
  int32_t QV_STDCALL QVDReadManyRecord(OldHandle handle, int32_t count, int32_t* n, char* out) override;
  int32_t QV_STDCALL QVDReadPageCount(OldHandle handle, int32_t* count) override;
  int32_t QV_STDCALL QVDReadPageRecord(OldHandle handle, int32_t page, int32_t* n, char* out) override;
  int32_t QV_STDCALL QVDDelManyRecord(OldHandle handle, int32_t count) override;
  int32_t QV_STDCALL QVDReadRecordCount(OldHandle handle, int32_t* count) override;
  int32_t QV_STDCALL QVDClearWhiteCard(OldHandle handle) override;
  int32_t QV_STDCALL QVDAddWhiteCard(OldHandle handle, const char* card, const char* code, int32_t two_digit, int32_t three_digit, int32_t seven_digit) override;
  int32_t QV_STDCALL QVDEditWhiteCard(OldHandle handle, const char* card, const char* code, int32_t two_digit, int32_t three_digit, int32_t seven_digit, int32_t flag) override;
  int32_t QV_STDCALL QVDDelWhiteCard(OldHandle handle, const char* card) override;
  int32_t QV_STDCALL QVDReadWhiteCard(OldHandle handle, const char* card, char* code, int32_t* two_digit, int32_t* three_digit, int32_t* seven_digit, int32_t* extra, int32_t* flag) override;
  int32_t QV_STDCALL QVDInitServer(OldHandle handle) override;
  int32_t QV_STDCALL QVDGetServerVersion(OldHandle handle, char* out) override;
  int32_t QV_STDCALL QVDReadClientParamter(OldHandle handle, int32_t index, char* text, int32_t* two_digit, int32_t* digit, int32_t* word1, int32_t* word2, int32_t* word3) override;
  int32_t QV_STDCALL QVDSetClientParamter(OldHandle handle, int32_t index, const char* text, int32_t two_digit, int32_t digit, int32_t word1, int32_t word2, int32_t word3) override;
  int32_t QV_STDCALL QVDReadServerDateTime(OldHandle handle, char* out) override;
  int32_t QV_STDCALL QVDSetServerDateTime(OldHandle handle, const char* text) override;
  int32_t QV_STDCALL QVDReadServerPriceNo(OldHandle handle, int32_t number, int32_t* price) override;
  int32_t QV_STDCALL QVDSetServerPriceNo(OldHandle handle, int32_t number, int32_t price) override;
  bool QV_STDCALL QVDSetManagerCard(OldHandle handle, const char* card) override;
  bool QV_STDCALL QVDSetManagerPassword(OldHandle handle, const char* password) override;
  int32_t QV_STDCALL QVDServerMoneyUnit(OldHandle handle, int32_t mode, char* text) override;
  bool QV_STDCALL QVDVerifyRecord(const char* hex) override;
  int32_t QV_STDCALL QVDSetOffLineAlarm(OldHandle handle, const char* text) override;
  int32_t QV_STDCALL QVDReadOffLineAlarm(OldHandle handle, char* out) override;
  int32_t QV_STDCALL QVDReadServerCardLength(OldHandle handle, int32_t* length) override;
  int32_t QV_STDCALL QVDSetServerCardLength(OldHandle handle, int32_t length) override;
  int32_t QV_STDCALL QVDCardLockStatu(OldHandle handle, const char* text) override;
  int32_t QV_STDCALL QVDCallServer(OldHandle handle, int32_t address) override;
  int32_t QV_STDCALL QVDSetServerID(OldHandle handle, int32_t value1, int32_t value2) override;
  bool QV_STDCALL QVDSetTimeParam(int32_t value1, int32_t value2, int32_t value3, int32_t value4) override;
  int32_t QV_STDCALL QVDReadWhiteCardCount(OldHandle handle, int32_t* count) override;
  int32_t QV_STDCALL QVDInitClientMoneyUnit(OldHandle handle, const char* data, char* out) override;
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

// The driver object the library hands out. Each BUILT operation of the list runs its body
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
#define QV_OLD_PENDING_ANSWERS_ALONE(name, result, params, failure)
  QV_OLD_PROTOCOL_OPERATIONS(QV_OLD_GUARD_BUILT, QV_OLD_PENDING_ANSWERS_ALONE)
#undef QV_OLD_GUARD_BUILT
#undef QV_OLD_PENDING_ANSWERS_ALONE
};

}  // namespace qv
