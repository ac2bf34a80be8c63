// The device API's object for one link (a COM port, a network peer or a USB device): it owns the
// identify, current-protocol and old-protocol objects, opens and closes the link, calls devices
// by clock id and answers whether the called device speaks the current protocol.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "common/bytes.h"
#include "common/com_base.h"
#include "common/icommclass.h"
#include "controller_adapters.h"
#include "card_number_codec.h"
#include "device_info.h"
#include "firmware_upgrade.h"
#include "deviceapi/device_records.h"
#include "font_download.h"
#include "record_block_reads.h"
#include "identify/iqvidentify.h"
#include "oldprotocol/iold_qv_protocol.h"
#include "protocol/iqvprotocol.h"

namespace qv::deviceapi {

// The record callback of the record text file: the records written so far, the records stored,
// the record (a TAllRecord), 0.
using RecordFileCallback = void(QV_STDCALL*)(int32_t written, int32_t total, const void* record, int32_t zero);

// What the stored-record walk hands on for each record: the record in the first-generation form,
// its ordinal (1 for the oldest) and the number of records the totals counted. Nothing to go on,
// or the walk's result to end it there.
using StoredRecordVisitor =
    std::function<std::optional<int32_t>(const TAllRecord& record, int32_t ordinal, int32_t stored)>;

// Highest clock id a device can have.
constexpr int32_t kMaxClockId = 65535;
constexpr size_t kUsbPathLinesSize = kIdentifyUsbPathLinesSize;
// Text buffers of the adapters' callers.
constexpr size_t kTextBufferSize = 1024;

// The two-digit lower-case hexadecimal form of a clock id read as a decimal number (18 -> "12"
// -> 12); none when a digit is a letter. Compatibility mode addresses devices this way.
std::optional<int32_t> HexDigitsAsDecimal(int32_t clock_id);

class DriverController {
 public:
  // `key`: the link the controller is for (kind -1: none yet); `compatibility`: the library's
  // IsChangClockId flag.
  DriverController(const TConnectParams& key, bool compatibility);
  ~DriverController();
  DriverController(const DriverController&) = delete;
  DriverController& operator=(const DriverController&) = delete;

  // Opens the link `key` names (finding a USB device by its number first) and, for a clock id in
  // 1..65535, calls that clock. An open link reports true without reopening and keeps the
  // clock it has called.
  bool Connect(const TConnectParams& key);
  // Uncalls the called device (so it hears the end of the call), closes the link and forgets a
  // USB device's path. Returns what closing the link answered.
  int32_t Disconnect();
  // Connect for the firmware upgrade: the device is taken as a current-protocol one and no clock
  // is called. A USB link takes the device with the same number or fails.
  bool Reconnect(const TConnectParams& key);
  // Sends the firmware file `file_name` to the device of the link (its clock id becomes the
  // link's): 0 done; 15 file missing, unreadable or failing its checks; 17 no upgrade mode (also
  // without any traffic while the firmware's guard setting is unset); 19 a block was refused 10
  // times; 12 the progress callback stopped it; 18 the final status was not read; 2000 + s a
  // final status s. The link stays open; a USB device is reconnected, by its number only,
  // between upgrade-mode tries.
  int32_t UpgradeFromFile(const TConnectParams& link, const char* file_name, const UpgradeProgress& progress);

  bool CallClockOnLink(int32_t clock_id);
  bool CallClockChangedId(int32_t clock_id);
  void UnCallClockOnLink();
  bool IsNewProtocol();

  TDeviceInfo& GetDeviceInfo(int32_t clock_id) { return infos_.Get(clock_id); }
  void GetLinkParams(TConnectParams& out) const { out = link_; }
  void GetClockIdentity(TClockIdentity& out);
  void GetFormatBlock(TFormatBlock& out);
  void GetCardLength(int32_t& out);
  // 0 done; 12 the device type text cannot name an INI section; 3 the file was not written.
  int32_t SaveDeviceLanguage(int32_t language);
  int32_t ReadSerialOnLink(char* buffer);
  int32_t SetSerialOnLink(intptr_t value);
  // Up to 256 records into `records` (kLanSearchBufferSize bytes); the number found.
  int32_t SearchLanOnLink(TLanDeviceInfo* records, int32_t collect_ms, int32_t reserved, uint8_t flags);

  // The link handle the identify component gave (0: closed). Read by lookups on other threads.
  int32_t handle() const { return handle_.load(std::memory_order_acquire); }
  bool opened() const { return opened_.load(std::memory_order_acquire); }
  bool called() const { return called_; }
  // The key the controller was made for: kind, COM port, address and port, USB device number.
  // Calls never change it (the link record's clock id field does change).
  const TConnectParams& key() const { return key_; }
  int32_t device_number() const { return key_.clock_id; }
  int32_t current_clock_id() const { return link_.clock_id; }

  // Held while one call uses the controller (the controller list's lookups take it), so calls on
  // one link run one after another: a link carries one exchange at a time, and a reply must
  // reach the call that asked for it. Recursive: a call that looks its own link up again on the
  // same thread goes on.
  std::recursive_mutex& call_mutex() { return call_mu_; }

  IQVIdentify& identify() { return *identify_.get(); }
  IQVProtocol& protocol() { return *protocol_.get(); }
  IOldQVProtocol& old_protocol() { return *old_.get(); }

  // ---- Current-protocol adapters ------------------------------------------------------------
  // The caller has found that the called device speaks the current protocol. Each adapter
  // reaches one IQVProtocol operation of the called device and answers its result code
  // unchanged (0 success, a shared result code, 1000 + a device status or a transport code)
  // unless said here. Buffers are those of the operation (controller_adapters.h names it).
  // Texts that do not read give 12 before any device traffic.
#define QV_DECLARE_ADAPTER(name, operation, params, ...) int32_t name params;
#define QV_DECLARE_WORK_MODE_BYTE(reader, setter, index) \
  int32_t reader(int32_t* value);                        \
  int32_t setter(int32_t value);
#define QV_DECLARE_ENTRY_DELETION(name, kind) int32_t name(const char* text);
  QV_CONTROLLER_FORWARDS(QV_DECLARE_ADAPTER)
  QV_CONTROLLER_ON_SUCCESS(QV_DECLARE_ADAPTER)
  // Readers: the value is 0 after a failed read. Setters: read the 8-byte block, change one byte
  // (the value's low byte) and write the block back; nothing is written when the read fails.
  QV_CONTROLLER_WORK_MODE_BYTES(QV_DECLARE_WORK_MODE_BYTE)
  // 12 for a format with neither a card nor an employee field, 24 for a text that cannot be
  // keyed under it (nothing sent); an empty name-list format cache is filled first.
  QV_CONTROLLER_ENTRY_DELETIONS(QV_DECLARE_ENTRY_DELETION)
#undef QV_DECLARE_ADAPTER
#undef QV_DECLARE_WORK_MODE_BYTE
#undef QV_DECLARE_ENTRY_DELETION

  // ---- Name lists and card lists (name_lists.cpp) ---------------------------------------------
  // Entry bytes by the called device's cached name-list format and model (out: 1,024 bytes): 0,
  // or 12 for an entry that does not pack.
  int32_t PackNameListEntry(const TNameListEntry& entry, uint8_t* out);
  // `count` entries one after another into `block` (1,024 bytes); 12 when they do not fit.
  int32_t PackNameListBlock(const TNameListEntry* entries, int32_t count, uint8_t* block, int32_t* length);
  // A read's reply (1,024 bytes) into `block` (16 entries, zeroed first); `count`: in, the
  // entries the device announced, out, those unpacked (at most 16 and what the data holds).
  int32_t UnpackNameListBlock(const char* format, int32_t entry_length, int32_t data_length, int32_t* count,
                              const uint8_t* reply, TNameListEntry* block);
  // `count` (1..16, else 12 and nothing sent) entries of `block` in the device's own layout. An
  // empty format cache is filled from the device first; the format is reordered for the model
  // and cached so. Sent up to three times while the device refuses; the last answer.
  int32_t DownLoadNameList(int32_t count, const TNameListEntry* block);
  // Entries from `start` into `block` (16 entries); `count`: in 1..16 (else 16), out the
  // entries read. Without a cached format the device's is read for this call only.
  int32_t ReadDeviceListCard(int32_t* count, int32_t start, TNameListEntry* block);
  // One card-list entry by a card-format text: 24 for a card that is not decimal or does not
  // fit its field, 12 for period texts that do not read; nothing is sent then.
  int32_t SetAllowedCard(const char* card_format, const char* card, const char* emp_no, const char* emp_name);
  int32_t SetBlackCard(const char* card_format, const char* card, const char* emp_no, const char* emp_name);
  int32_t SetDoorPassCard(const char* card_format, int32_t time_group, const char* start, const char* end,
                          const char* card, const char* emp_no, const char* emp_name);
  int32_t SetAllowedCardEx(const char* card_format, int32_t time_group, const char* start, const char* end,
                           const char* card, const char* emp_no, const char* emp_name);
  int32_t SetBlackCardEx(const char* card_format, int32_t time_group, const char* start, const char* end,
                         const char* card, const char* emp_no, const char* emp_name);
  // Whole lists (one item a line; every list the format uses with as many lines as the cards),
  // sent in as many frames as the one-byte count and length need. 12 for a missing or empty
  // card list, lists of unequal length, period texts that do not read or an entry wider than a
  // frame; 24 for a card that does not fit: nothing is sent then. A refused frame ends the
  // download with its answer.
  int32_t DownLoadCardList(const char* card_format, int32_t list_flag, int32_t time_group, const char* start,
                           const char* end, const char* cards, const char* emp_nos, const char* emp_names);
  int32_t DownLoadCardListOfCustom(const char* card_format, int32_t list_flag, int32_t time_group, const char* start,
                                   const char* end, const char* cards, const char* emp_nos, const char* emp_names,
                                   const char* custom1, const char* custom2, const char* custom3,
                                   const char* custom4);
  // The model code of the called device's identity.
  int32_t CalledModelCode();

  // The eight work-mode bytes into eight variables in order, whatever the read answered (a
  // failed read gives the zeroed block); the setter sends the low bytes of eight values.
  int32_t ReadAllDeviceWorkMode(int32_t* b0, int32_t* b1, int32_t* b2, int32_t* b3, int32_t* b4, int32_t* b5,
                                int32_t* b6, int32_t* b7);
  int32_t SetAllDeviceWorkMode(int32_t b0, int32_t b1, int32_t b2, int32_t b3, int32_t b4, int32_t b5, int32_t b6,
                               int32_t b7);
  // A "%.2x " format text as bytes (no device call): 0, or 12 when a pair is not hexadecimal.
  int32_t HexTextToBytes(const char* text, Bytes& bytes);
  // IP, mask and gateway as dotted texts and the MAC as six lower-case hex groups with blanks,
  // each allocated with malloc and handed out through the pointer variables (the caller frees
  // them with free); the three values go to their variables. Nothing is allocated when the read
  // fails.
  int32_t PrivateReadLanIPAndMac(char** ip, char** mask, char** gateway, int32_t* port1, int32_t* port2,
                                 int32_t* extra, char** mac);
  // IP, mask and gateway as exactly four dotted decimal parts of 0-255, the MAC as six hex
  // groups separated by blanks or "-": anything else gives 12 and sends nothing.
  int32_t SetNetworkParams(const char* ip, const char* mask, const char* gateway, int32_t port1, int32_t port2,
                           int32_t extra, const char* mac);
  // The type number (DeviceTypeNumber of the two type bytes) and the edition text
  // ("01.02.04.05" of edition bytes 01 02 03 04 05) into `edition_text` (kTextBufferSize bytes);
  // `block` (kTextBufferSize bytes) receives the device's text. Both buffers are zeroed first.
  int32_t PrivateReadDeviceTypeAndEdition(int32_t* type_number, char* edition_text, uint8_t* block);
  // Type text: two hex bytes in characters 1-4; edition text: padded in front with "0" to eight
  // characters, four hex bytes; 12 when a pair is not hexadecimal.
  int32_t PrivateSetDeviceTypeAndEdition(const char* type_text, const char* edition_text, const char* free_text);
  // The text with its number of lines (CR, LF or CR LF end a line).
  int32_t SetClockInResult(const char* text);
  // A display page as template text into `text` (kTextBufferSize bytes, zeroed first; at most
  // 1,023 bytes and a NUL). The page bytes go to the library log.
  int32_t ReadDisplaySetupEx(int32_t page, char* text);
  // A template text encoded into display bytes and sent as the page; 12 when it does not fit.
  int32_t SetDisplaySetupEx(int32_t page, const char* text);
  // The device's answer for a card as an 8-character bit text allocated with malloc (an empty
  // text when the test fails); the caller frees it with free. `block` as the operation's.
  int32_t TestListCard(const char* card, char** answer_bits, int32_t* value, uint8_t** block);
  // Two key texts of at least 12 hex digits (the first 12 are used); 12 otherwise. The keys
  // never reach a log.
  int32_t WriteICCardPassWord(int32_t value, const char* first_key, const char* second_key);
  // A card number (64-bit decimal text; 12 otherwise) and two texts of up to 16 bytes as the
  // 40-byte test block of kind 7.
  int32_t PrivateTestFlushCard(const char* card, const char* first, const char* second);
  // Port 0 or 1; any other port gives 12 without a device call.
  int32_t ReadCOMInfo(int32_t port, int32_t* value);
  int32_t SetCOMInfo(int32_t port, int32_t value);
  // A baud value of 0 gives 12 without a device call.
  int32_t SetCommBaudRate(int32_t port, int32_t baud_rate);
  // Writes an empty bell table; 9 when the write fails, else 0.
  int32_t ClearRing();
  // The operation sends nothing; the adapter answers 0.
  int32_t SetDeviceTypeString(const char* text);
  // Changes the device's address; on success the driver addresses the new id, which becomes the
  // called clock id and takes over the identity and both format caches of the old one. An id
  // outside 0..65535 gives 12 without a device call.
  int32_t SetDeviceID(int32_t new_id);
  // No device call: `clock_id` becomes the called clock id and the called flag is cleared.
  void SetCalledClockId(int32_t clock_id);
  // Model number and firmware version of the device (stored into the called clock's identity),
  // the reader value of that identity into `value`, and the device's text into `text`
  // (kTextBufferSize bytes). A failed read is answered as it is. `unused` is not read.
  int32_t GetClockModel(int32_t* model, double* version, int32_t* value, char* text, int32_t unused);

  // ---- Record reads, real-time records and fonts (record_block_reads.cpp, font_download.cpp) --
  // Blocks are zeroed first and hold `count` decoded records afterwards (0 after a failure). An
  // empty record format cache of the called clock id is filled from the device first.
  //
  // Reads the next records (at most 16, and as many as fit in 512 bytes) and tells the device
  // they were taken. 9 for a cached record length below 1; a device that sends more records
  // than a block holds gives 9 and is not told they were taken.
  int32_t ReadDeviceRecord(int32_t* count, TDeviceRecordBlock* block);
  // Reads up to 16 records from `start` without removing them. `format` is not read.
  int32_t ReadRecordBlock(const char* format, int32_t start, int32_t* count, TDeviceRecordBlock* block);
  // As ReadRecordBlock, but never more records than fit in 512 bytes.
  int32_t ReadRecordsBySize(int32_t start, int32_t* count, TDeviceRecordBlock* block);
  // Re-reads deleted records: mode 1..3 (9 for another mode, nothing sent); `format` is the
  // caller's record format text (up to 1,024 bytes).
  int32_t BatchReadDelRecord(const char* format, int32_t mode, int32_t* count, TDeviceRecordBlock* block);
  // BatchReadDelRecord with the called clock id's record format.
  int32_t FetchRecordsByFormat(int32_t mode, int32_t* count, TDeviceRecordBlock* block);
  // Every stored record, oldest first, as TAllRecord to `on_record` (false stops: result 0),
  // `on_progress` after each. Result: the records delivered; -1 when the totals cannot be read;
  // minus the error when three blocks in a row failed. `unused` is not read.
  int32_t ReadAllRecord(int32_t unused, void* host_value, AllRecordCallback on_record, AllRecordProgress on_progress);
  // The record stored after the last one this reader delivered: 0 with the record, or 0 with a
  // zeroed record when none is new; 9 for any failure. The first call only learns the position.
  int32_t ReadLastCard(TDeviceRecord* record);
  int32_t ReadLastCardClassic(TDeviceRecord* record);
  // The device's real-time record with hex card numbers (lower case); `present` 1 when one came.
  int32_t RealReadRecord(uint8_t* present, TRealTimeRecord* record);
  // Answers a real-time record. `card` is a decimal text of at most 16 digits (12 otherwise,
  // nothing sent); kinds other than 0 send `message` and do not read the card.
  int32_t RealFeedBack(int32_t kind, const char* message, const char* card, int32_t a, int32_t b, int32_t c);
  // Sends a font library file: 0; 23 file missing (after the font parameter); 9 when a page
  // still fails after 3 repeats, or when the font byte mask is not set (nothing sent then).
  int32_t DownLoadFontLibrary(int32_t font_param, const char* file_name, FontProgressCallback progress);
  // One scrambled page as 16 blocks from `address`: 0; 20 the first block failed, 21 a later one.
  int32_t WriteFontPage(uint32_t address, const uint8_t (&page)[kFontPageSize], FontProgress& progress);

  // ---- Name-list strings, language texts, record text file, USB search ------------------------
  // (name_list_text_exchange.cpp, device_language_texts.cpp, record_text_file.cpp, usb_search.cpp)
  //
  // The first `count` lines of `text` (CR, LF or CR LF end a line) as entries sent with
  // DownLoadNameList: 12 for a count outside 1..16, no text, or fewer lines than the count.
  int32_t DownLoadNameListByString(int32_t count, const char* text);
  // Entries from `start` as lines, each ended by CR LF, into `text` (kNameListTextSize bytes,
  // zeroed first; only whole lines that fit with a NUL). The read's result.
  int32_t ReadNameListByString(int32_t start, int32_t* count, char* text);
  // The scheduling display string, the clock-in result text and display pages 1 to 3 converted
  // between simplified (direction 1: to traditional) and traditional characters (any other
  // direction: to simplified). A text whose read fails is not written. The result of the page-3
  // write, or of its read when that failed.
  int32_t ChangeDeviceLanguageTexts(int32_t direction);
  // Every stored record (not removed) as a line of the record text file `file_name` (a relative
  // name is taken in the data folder; an empty one writes no file) and, when given, to
  // `on_record`. The records written, or a negative value for any failure (the totals not read:
  // -1; three failed block reads in a row or a file that cannot be written: minus the code, a
  // code that is already negative as it is). Lines already written stay.
  int32_t WriteRecordTextFile(int32_t unused_clock_id, const char* file_name, int32_t unused1, int32_t unused2,
                              RecordFileCallback on_record);
  // The USB devices that answer with a device number and serial, one TLanDeviceInfo each (at
  // most 256; `records` holds kLanSearchBufferSize bytes, zeroed first). Opens, calls and closes
  // each listed path on this controller's own link: call it on a controller that holds no link
  // of a host. The number found.
  int32_t SearchUSBDevices(TLanDeviceInfo* records);

 private:
  enum class UsbSearch { kFound, kNoPaths, kNoMatch };
  // Finds the path of the USB device whose number the link record holds; kNoPaths when the
  // identify component lists none. The first listed path is reported through `first_path`.
  UsbSearch FindUsbPath(char (&first_path)[sizeof(TConnectParams::usb_path)]);
  // The USB device paths the identify component lists that fit a link record, in its order.
  std::vector<std::string> UsbDevicePaths();
  bool OpenAndBind();
  void Bind();
  void SetHandle(int32_t h) { handle_.store(h, std::memory_order_release); }
  // Identify, call and tell both drivers `probe_id` (steps shared by both ways of calling).
  bool IdentifyAndCall(int32_t clock_id, int32_t probe_id);
  // Selects a clock identified before on this link as `probe_id`, without identifying it again.
  bool CallIdentifiedClock(int32_t probe_id, const TDeviceInfo& info);
  void ReadFormats(TDeviceInfo& info);
  // Format caches of the called clock id.
  void CacheRecordFormat(const int32_t* length, const char* format);
  void CacheNameListFormat(const int32_t* length, const char* format);
  void ForgetRecordFormat();
  void ForgetNameListFormat();
  // One work-mode byte: read the block, change the byte, write it back.
  int32_t ReadWorkModeByte(size_t index, int32_t* value);
  int32_t SetWorkModeByte(size_t index, int32_t value);
  int32_t DeleteEntry(ListEntryKind kind, const char* text);
  void HandIdentityToOldProtocol(const TDeviceInfo& info);
  void ForgetCalledClock();
  int32_t SendCardEntries(int32_t list_flag, uint8_t options, int32_t time_group, const uint8_t* bitmap,
                          int32_t width, const Bytes& entries);
  int32_t SendOneCard(const char* card_format, int32_t list_flag, bool door_pass, int32_t time_group,
                      const uint8_t* bitmap, const char* card, const char* emp_no, const char* emp_name);
  int32_t DownLoadCards(const char* card_format, bool custom, int32_t list_flag, int32_t time_group,
                        const char* start, const char* end, const char* const* lists);
  // The called clock id's record format: read from the device when the cache is empty.
  int32_t EnsureRecordFormat();
  // Every record the totals count, oldest first, none removed, to `visit`: blocks of 16 from
  // index 0 until the count is reached or a block comes back empty. A failed block is read
  // again; three failures in a row end the walk. Result: the records visited; -1 when the
  // totals cannot be read; minus the last block error; or what `visit` ended the walk with.
  int32_t WalkStoredRecords(const StoredRecordVisitor& visit);
  int32_t DecodeRead(int32_t count, int32_t width, const uint8_t* raw, TDeviceRecordBlock& block, int32_t& decoded);

  const bool compatibility_;
  std::atomic<bool> opened_{false};
  bool called_ = false;
  int32_t called_id_ = -1;  // the id the called clock answers under; -1 while none is called
  TConnectParams key_{};
  TConnectParams link_{};
  std::atomic<int32_t> handle_{0};
  std::recursive_mutex call_mu_;
  ComPtr<IQVIdentify> identify_;
  ComPtr<IQVProtocol> protocol_;
  ComPtr<IOldQVProtocol> old_;
  TDeviceInfoList infos_;
  // The newest-record reader's next record index, once learnt from the device.
  int32_t record_position_ = 0;
  bool record_position_known_ = false;
  // The device's card-number mode (command 0x060A); -1 until read.
  int32_t card_number_mode_ = -1;
};

// Both network kinds count as one.
bool SameLink(const TConnectParams& stored_key, const TConnectParams& key);

}  // namespace qv::deviceapi
