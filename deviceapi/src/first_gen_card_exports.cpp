// The first-generation card, list and record exports: one routed row each. Old-protocol devices
// get the driver operation of the same name with the export's arguments; current-protocol
// devices are served by the list, deletion, record-count, record-read, client-code, security and
// manager-card rows, whose conversions are written out below.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/export_texts.h"
#include "common/result_codes.h"
#include "common/text_fields.h"
#include "export_rows.h"
#include "name_list_codec.h"
#include "platform/settings.h"
#include "record_conversion.h"
#include "record_reads.h"

namespace qv::deviceapi {
namespace {

// OldRecords casts the host's TOldBatchRecord array straight to the driver's OldRecord, so a
// difference in size would shift every record after the first. The second half ties the host's
// buffer size to exactly one block of records, which is what ReadBatchRecords may fill. Only sizes
// are checked here: a change in field order in either struct must be matched in the other by hand.
static_assert(sizeof(TOldBatchRecord) == sizeof(OldRecord) &&
              sizeof(TOldBatchRecord) * QV_DEVICE_RECORDS_PER_BLOCK == QV_BATCH_RECORD_BUFFER_SIZE);
// RealReadRecord takes the host's record as a void pointer and casts it to TOldRealRecord, so
// nothing but this check notices when the struct drifts from the size the host is told to provide.
static_assert(sizeof(TOldRealRecord) == QV_OLD_REAL_RECORD_SIZE);

// The client code's bit that selects the second card-password scheme.
constexpr int32_t kClientCodeSchemeBit = 0x40;
// Mask of the two select bits that SetClientCodeCurrent clears before it sets a scheme. The other
// bits of the device's select value are carried over by that clearing step.
constexpr int32_t kPasswordSelectLowBits = 0x3;
// Or-ed into the select value after the low two bits are cleared, so bit 3 is set along with them.
// A select of 0x04 becomes 0x0F.
constexpr int32_t kSecondScheme = 0x0B;  // bits 0, 1 and 3
// With this scheme a select of 0x07 first drops to 0x04 and then becomes 0x05, so an earlier bit 1
// does not survive.
constexpr int32_t kFirstScheme = 0x01;
// Password kinds of the IC-card password write.
constexpr int32_t kFirstPasswordKind = 1;
// SetSecurityCodeCurrent takes this kind whenever bit 0 of the device's password select is clear,
// which includes a select of 0.
constexpr int32_t kSecondPasswordKind = 11;
// The manager-card group the family writes, and its flags.
constexpr int32_t kManagerGroup = 1;
// Used when the card text parses as the number zero, in whatever length it is written: 0, 0000 and
// +0 alike. See ReadsAsZero.
constexpr int32_t kManagerFlagNumberZero = 0;
// Used for every other card text, including a null or empty one and one that is not a plain
// decimal number.
constexpr int32_t kManagerFlagCard = 128;
// Door-pass cards of the family have no time group of their own.
constexpr int32_t kEveryTimeGroup = 255;
// The one host mode that leads to ClearAllReadCard; any other value takes the path that asks for
// the stored count first.
constexpr int32_t kClearModeReadCards = 1;
// First argument of DelRecord in ClearReadCards; the stored count just read from the device goes
// with it.
constexpr int32_t kDeleteReadRecords = 2;
// The number of attempts in total, the first one included, not the number of repeats after a
// failure.
constexpr int32_t kRecordReadTries = 3;

// One entry in a zeroed block of 16, sent alone: list type 1 with card, employee number and
// name, or list type 0 with the card only. A text longer than its field sends nothing.
QvBool SendOneEntry(DriverController& c, int32_t list_type, const char* card, const char* emp_no,
                    const char* emp_name) {
  // The whole block is handed to DownLoadNameList although one entry is used, so it is cleared
  // first; otherwise the other 15 entries would carry whatever was on the stack.
  TNameListEntry block[QV_NAME_LIST_ENTRIES_PER_BLOCK];
  std::memset(block, 0, sizeof block);
  TNameListEntry& e = block[0];
  // The list type is the only thing that tells an allowed entry from a black one here.
  // SetBlackCard passes null for employee number and name, SetAllowedCard passes the host's texts.
  e.listtype = list_type;
  // The three fields are filled in turn and the first that does not fit ends the call before any
  // traffic. A shortened card number would be a different card, so a text is never cut to size.
  if (!PutWholeFieldText(e.cardno, TextOf(card)) || !PutWholeFieldText(e.emp_no, TextOf(emp_no)) ||
        !PutWholeFieldText(e.emp_name, TextOf(emp_name))) return 0;
  // The 1 is the number of entries in use, not the size of the block.
  return Succeeded(c.DownLoadNameList(1, block));
}

// The controller is needed only for the model code of the called device; the write itself goes
// through the old driver. In the DE form the employee number and name travel in the places that
// the SetAllowedCardDE export calls prefix and extra.
QvBool SetAllowedOld(DriverController& c, IOldQVProtocol& old, int32_t handle, const char* card, const char* emp_no,
                     const char* emp_name) {
  if (c.CalledModelCode() == kModelK68) return AsBool(old.SetAllowedCard(handle, card, emp_no, emp_name));
  // The format byte is fixed at 0 on this path. A host that needs another format has to call the
  // SetAllowedCardDE export, which passes its own.
  return AsBool(old.SetAllowedCardDE(handle, 0, card, emp_no, emp_name));
}

// Up to three reads of the next 16 records, each from scratch; the records in the old batch
// layout. The count, or minus the last answer. The host's maximum count is not used: a buffer
// always has room for 16.
int32_t ReadBatchRecords(DriverController& c, TOldBatchRecord* records) {
  // Holds the answer of the latest attempt. It is read after the loop only when every attempt
  // failed, because a successful one returns from inside.
  int32_t answer = kOk;
  for (int32_t attempt = 0; attempt < kRecordReadTries; ++attempt) {
    // Block and count are set up again inside the loop, since a failed read may have changed
    // either of them; a retry must not start from a half-filled block or a reduced count.
    TDeviceRecordBlock block;
    std::memset(&block, 0, sizeof block);
    // Goes in as the number of records wanted and comes back as the number delivered.
    int32_t count = QV_DEVICE_RECORDS_PER_BLOCK;
    answer = c.ReadDeviceRecord(&count, &block);
    // Every failure is retried at once, with no pause and no look at which code it was.
    if (answer != kOk) continue;
    // The count sets how many records are converted and is also the return value. Clamping keeps
    // the conversion inside the block and keeps a negative count from being taken for an error: 20
    // becomes 16, -1 becomes 0.
    count = std::clamp(count, 0, QV_DEVICE_RECORDS_PER_BLOCK);
    // Without a host buffer the records are read but not converted, and the count is still
    // returned.
    if (records != nullptr) NewRecordsToOldRecords(count, block, records);
    return count;
  }
  // The result has to be negative so the host can tell it from a count of 0 to 16. An answer of 12
  // is returned as -12, and one that is already negative, such as -5, stays -5.
  return answer < 0 ? answer : -answer;
}

// The array reference lets the compiler supply N, so the bound cannot disagree with the field; a
// plain pointer would not compile. The view points into the record and is valid only as long as
// the record is.
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  // A text that fills its field completely has no NUL, so the search for the end must stop at N.
  // Building the view from the pointer alone would run on into the next field.
  return std::string_view(field, strnlen(field, N));
}

// Records by the device's record format, one line each into `text`; `text` is left alone when
// no record came.
int32_t ReadRecordLines(DriverController& c, int32_t read_flag, int32_t* count, char* text) {
  // The format decides how the device's records are interpreted, so it is fetched from the
  // controller before the read.
  TFormatBlock formats;
  c.GetFormatBlock(formats);
  // The format text is passed on as raw bytes without its NUL. The bounded length covers a format
  // that fills its whole field.
  const ByteView format(reinterpret_cast<const uint8_t*>(formats.record_format),
                        strnlen(formats.record_format, sizeof formats.record_format));
  // Cleared so that fields the read does not fill come out as empty text and zero instead of stack
  // contents.
  TDeviceRecordBlock block;
  std::memset(&block, 0, sizeof block);
  int32_t n = QV_DEVICE_RECORDS_PER_BLOCK;
  // n enters as the room in the block and afterwards holds the number of records obtained. The
  // host's flag is reduced to one question, whether it is 0; all other values are treated alike.
  const int32_t result = ReadRecordsByFormat(c.protocol(), format, n, read_flag == 0, block, c.current_clock_id());
  // Set before the early return, so the host learns the count even when there are no records, when
  // it passed no text buffer or when the read failed.
  if (count != nullptr) *count = n;
  // The decision rests on the count, not on the result: records that arrived before a failure are
  // still written out, and the failure code is returned with them.
  if (n <= 0 || text == nullptr) return result;
  std::string lines;
  for (int32_t i = 0; i < n; ++i) {
    const TDeviceRecord& r = block.Records[i];
    // The fields stand two blanks apart, with a constant 0 between time and card result. Card
    // 00123 with result 5 gives 00123, the time, 0 and 5, closed by CR LF. The views are copied
    // into strings because a string_view cannot be joined with the plus operator.
    lines += std::string(FieldText(r.CardNo)) + "  " + std::string(FieldText(r.DateTime)) + "  0  " +
             std::to_string(r.CardResult) + "\r\n";
  }
  // One byte is kept for the NUL. Lines beyond the buffer are cut at that byte, possibly in the
  // middle of a line, while the count already handed out still covers all records. The host's
  // buffer must hold QV_RECORD_LINES_SIZE bytes.
  const size_t kept = std::min(lines.size(), size_t{QV_RECORD_LINES_SIZE} - 1);
  std::memcpy(text, lines.data(), kept);
  text[kept] = '\0';
  // The result of the read is returned unchanged, not turned into a negative number as
  // ReadBatchRecords does.
  return result;
}

// Also serves old-protocol devices: the ClearAllReadCard row names kAsCurrent in the place of a
// driver operation, so a change here affects both kinds of device.
QvBool ClearReadCards(DriverController& c, int32_t mode) {
  if (mode == kClearModeReadCards) return Succeeded(c.ClearAllReadCard());
  int32_t capacity = 0;
  int32_t stored = 0;
  // The stored count becomes an argument of the deletion, so without it nothing is deleted and the
  // host gets 0. The capacity is read only because the two values come together.
  if (c.protocol().ReadDeviceRecordTotal(&capacity, &stored) != kOk) return 0;
  // A count of 0 is not treated specially; the deletion is still sent with it.
  return Succeeded(c.DelRecord(kDeleteReadRecords, stored));
}

// The host's callbacks of the whole-store read behind the controller's own.
struct HostRecordCallbacks {
  // Opaque to this code: it is handed back unchanged as the first argument of both host callbacks.
  void* host_value;
  QvRecordCallback on_record;
  // Either callback may be null; RecordToHost and ProgressToHost test for that at every call, so
  // the controller can be given both functions unconditionally.
  QvStartCallback on_progress;
};
// The controller calls this with the address of the HostRecordCallbacks as context, and the host's
// own value is put in its place before the host is called.
bool QV_STDCALL RecordToHost(void* context, const TAllRecord* record) {
  const auto* h = static_cast<HostRecordCallbacks*>(context);
  // Without a record callback the answer is true for each record, the same as a host that accepts
  // everything. Otherwise the host's answer is passed back to the controller.
  return h->on_record == nullptr || h->on_record(h->host_value, record);
}
// Counterpart of RecordToHost for the progress steps; it has no answer to give, so a missing
// callback simply drops the step.
void QV_STDCALL ProgressToHost(void* context, int32_t step) {
  const auto* h = static_cast<HostRecordCallbacks*>(context);
  if (h->on_progress != nullptr) h->on_progress(h->host_value, step);
}

// Puts a pair of adapters between controller and host, because the controller has a single context
// pointer and that one must lead to the host's value and both of its callbacks.
int32_t ReadAllRecordsCurrent(DriverController& c, int32_t handle, void* host_value, QvRecordCallback on_record,
                              QvStartCallback on_progress) {
  // Lives on this stack frame, so ReadAllRecord must make its last callback before it returns. If
  // the read were moved to a thread that outlives the call, this would have to be allocated and
  // owned elsewhere.
  HostRecordCallbacks host{host_value, on_record, on_progress};
  return c.ReadAllRecord(handle, &host, RecordToHost, ProgressToHost);
}

// Brackets the read with its own call of the clock: the host names the clock id, which is called
// first and released at the end. The export's progress object and show flag go to old-protocol
// devices only.
int32_t RecordFileCurrent(DriverController& c, int32_t handle, int32_t clock_id, const char* file_name,
                          QvFileRecordCallback on_record) {
  // When the clock cannot be called, nothing has been opened that needs releasing, so this path
  // returns without UnCallClock.
  if (CallClock(handle, clock_id) != 1) return -1;
  // Kept in a variable because the clock must be released before the function returns, whether or
  // not the file was written.
  const int32_t written = c.WriteRecordTextFile(clock_id, file_name, 0, 0, on_record);
  UnCallClock(handle);
  return written;
}

// The controller has one card length where the export has two variables, so both receive the same
// value: a length of 10 is reported as 10 and 10. Each pointer may be null on its own.
QvBool ReadCardLengths(DriverController& c, int32_t* first, int32_t* second) {
  int32_t length = 0;
  c.GetCardLength(length);
  if (first != nullptr) *first = length;
  if (second != nullptr) *second = length;
  return 0;
}

// The host's variable is both input and output: only the scheme bit 0x40 is changed and the other
// bits stay as the host left them, so it must hold a value before the call.
QvBool ReadClientCodeCurrent(DriverController& c, int32_t* code) {
  int32_t select = 0;
  // On a failed read the host's variable is not touched.
  if (c.protocol().ReadMFCardPasswordSelect(&select) != kOk) return 0;
  if (code != nullptr) {
    // Bit 0 is tested first and wins when both are set. With 0x45 in the variable, a select of 1
    // leaves 0x05; with 0x05, a select of 2 gives 0x45. When neither bit is set the variable stays
    // unchanged.
    if (select & 1) *code &= ~kClientCodeSchemeBit;
    else if (select & 2) *code |= kClientCodeSchemeBit;
  }
  return 1;
}

// Every step must succeed: a code written without its password scheme would leave the device's
// cards unreadable, so a failed write is reported.
QvBool SetClientCodeCurrent(DriverController& c, int32_t code) {
  // The code is the first of three block parameters that are written together. The other two are
  // read beforehand only so that they can be written back with their present values.
  int32_t first = 0;
  int32_t second = 0;
  int32_t third = 0;
  if (c.protocol().ReadBlockParam(&first, &second, &third) != kOk) return 0;
  // From here on a result of 0 does not mean the device is unchanged: the new code has been
  // written, and only the password select may be missing. Calling again with the same code goes
  // through both steps again.
  if (c.protocol().SetBlockParam(code, second, third) != kOk) return 0;
  // Read, modified and written back, because the select value holds more bits than the two cleared
  // here.
  int32_t select = 0;
  if (c.protocol().ReadMFCardPasswordSelect(&select) != kOk) return 0;
  select &= ~kPasswordSelectLowBits;
  // Code 0x45 has the scheme bit, so a select of 0x04 is written as 0x0F. Code 0x05 does not, and
  // the same select is written as 0x05.
  select |= (code & kClientCodeSchemeBit) != 0 ? kSecondScheme : kFirstScheme;
  return Succeeded(c.protocol().SetMFCardPassWordSelect(select));
}

// One device command yields both numbers, and the flag picks which is handed out:
// ReadClockRecordTotal passes false for the stored records, ReadMaxClockRecordTotal passes true
// for the capacity.
QvBool ReadRecordTotal(DriverController& c, int32_t* total, bool capacity) {
  int32_t first = 0;
  int32_t stored = 0;
  if (c.protocol().ReadDeviceRecordTotal(&first, &stored) != kOk) return 0;
  // With a capacity of 5000 and 37 stored records, true gives 5000 and false gives 37. A null
  // pointer is accepted and the answer then only tells whether the read succeeded.
  if (total != nullptr) *total = capacity ? first : stored;
  return 1;
}

// The text is read into a local buffer first, so that its length can be checked against the host's
// smaller promise before a byte of the host's memory is written.
QvBool ReadGroupChecksCurrent(DriverController& c, char* out) {
  char text[kTextBufferSize] = {};
  if (c.protocol().ReadGroupByteChecks(text) != kOk) return 0;
  const size_t n = strnlen(text, sizeof text);
  // The NUL needs a place too, so the longest text handed out has QV_GROUP_LIST_TEXT_SIZE - 1
  // characters. A longer one gives 0 and leaves the host's buffer as it was, since a cut list
  // would look like a complete one.
  if (n >= QV_GROUP_LIST_TEXT_SIZE) return 0;
  // n + 1 takes the NUL along; bytes of the host's buffer behind it are not changed.
  if (out != nullptr) std::memcpy(out, text, n + 1);
  return 1;
}

// Unlike the text reads here, this hands out a raw field: the host must provide room for the whole
// CardNo array.
QvBool ReadLastCardCurrent(DriverController& c, uint8_t* buffer) {
  TDeviceRecord record;
  if (c.ReadLastCardClassic(&record) != kOk) return 0;
  // The full field is copied, including whatever follows a NUL, and a card number that fills the
  // field arrives without one. The host must not rely on a terminator.
  if (buffer != nullptr) std::memcpy(buffer, record.CardNo, sizeof record.CardNo);
  return 1;
}

// The card text into the host's QV_CARD_TEXT_SIZE bytes; a text that does not fit is not handed
// out.
QvBool ReadManagerCardCurrent(DriverController& c, char* out) {
  // The controller's read also reports the card's kind, for which this older export has no
  // variable, so it is received and dropped.
  int32_t unused = 0;
  char text[kTextBufferSize] = {};
  // Always asks for the group that SetManagerCardCurrent writes, so the two exports work on the
  // same card.
  if (c.ReadManagerCard(kManagerGroup, &unused, text) != kOk) return 0;
  const size_t n = strnlen(text, sizeof text);
  // Equal counts as too long, because the NUL would then fall outside the host's buffer.
  if (n >= QV_CARD_TEXT_SIZE) return 0;
  if (out != nullptr) std::memcpy(out, text, n + 1);
  return 1;
}

// True only when the entire text is one decimal number with value zero. 0, 000, +0 and -0 qualify;
// null, empty text, a lone plus, 0A and a text with a leading blank do not.
bool ReadsAsZero(const char* text) {
  if (text == nullptr) return false;
  std::string_view t(text);
  // std::from_chars accepts a minus sign but no plus, so a leading plus has to be removed by hand.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  // Starts at a non-zero value because std::from_chars leaves it alone on failure; a text that
  // cannot be parsed therefore never looks like zero.
  long long value = 1;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The comparison of end rejects trailing characters: 0A parses as 0 but stops before the A. A
  // number too large for long long sets an error and so counts as not zero.
  return !t.empty() && error == std::errc() && end == t.data() + t.size() && value == 0;
}

// The export has no parameters for group, flag and password, which the current protocol wants: the
// group is fixed, the flag follows from the card text and the password comes from the settings.
QvBool SetManagerCardCurrent(DriverController& c, const char* card) {
  const int32_t flag = ReadsAsZero(card) ? kManagerFlagNumberZero : kManagerFlagCard;
  // Read at each call, so a changed setting needs no caching logic here. The string must stay a
  // named local, since the protocol call receives a pointer into it.
  const std::string password = platform::SettingText("Protocol", "ManagerCardPassword", "FFFFFF");
  return Succeeded(c.protocol().SetManagerCard(kManagerGroup, flag, card, password.c_str()));
}

// The first-generation export has no card format parameter, so the one the device currently uses
// is read and passed along with the entry.
QvBool SetDoorPassCardCurrent(DriverController& c, const char* start, const char* end, const char* card,
                              const char* emp_no) {
  int32_t length = 0;
  char format[kTextBufferSize] = {};
  // A failed read ends the call before anything is written; an entry in a guessed format might not
  // match the card at the reader. The length that comes with the format is not needed.
  if (c.ReadListCardSaveFormat(&length, format) != kOk) return 0;
  return Succeeded(c.SetDoorPassCard(format, kEveryTimeGroup, start, end, card, emp_no, ""));
}

// The export does not say which password kind is meant, so it is taken from the scheme the device
// has selected. That makes the order of calls matter: SetClientCode can change the select value,
// so it belongs before this one.
QvBool SetSecurityCodeCurrent(DriverController& c, const char* first, const char* second) {
  int32_t select = 0;
  if (c.protocol().ReadMFCardPasswordSelect(&select) != kOk) return 0;
  // Only bit 0 is looked at: a select of 5 gives kind 1, a select of 2 gives kind 11.
  const int32_t kind = (select & 1) != 0 ? kFirstPasswordKind : kSecondPasswordKind;
  return Succeeded(c.WriteICCardPassWord(kind, first, second));
}

// A static_cast from void pointer does no checking or adjustment. The host must have passed a
// pointer to IOldEventSink itself, not one to a derived object with another base in front.
IOldEventSink* EventSink(void* window) { return static_cast<IOldEventSink*>(window); }
// Converts the pointer only; no record is copied, so the driver writes directly into the host's
// array. This depends on the size check at the top of the namespace.
OldRecord* OldRecords(TOldBatchRecord* records) { return reinterpret_cast<OldRecord*>(records); }

}  // namespace
}  // namespace qv::deviceapi

namespace dapi = ::qv::deviceapi;

// ---- name lists: allowed, black and door-pass cards ---------------------------------------------
// Model K68 takes the plain allowed-card command, every other old model its DE form.
QV_EXPORT_ROW(QvBool, SetAllowedCard, (int32_t handle, const char* card, const char* empNo, const char* empName),
              handle, 0, dapi::SendOneEntry(c, dapi::list_kind::kAllowed, card, empNo, empName),
              dapi::SetAllowedOld(c, old, handle, card, empNo, empName))
QV_EXPORT_ROW(QvBool, SetBlackCard, (int32_t handle, const char* card), handle, 0,
              dapi::SendOneEntry(c, dapi::list_kind::kBlack, card, nullptr, nullptr),
              dapi::AsBool(old.SetBlackCard(handle, card)))
QV_EXPORT_ROW(QvBool, SetDoorPassCard,
              (int32_t handle, const char* start, const char* end, const char* card, const char* empNo), handle, 0,
              dapi::SetDoorPassCardCurrent(c, start, end, card, empNo),
              dapi::AsBool(old.SetDoorPassCard(handle, start, end, card, empNo)))
QV_EXPORT_ROW(QvBool, DeleteAllowedCard, (int32_t handle, const char* card), handle, 0,
              dapi::Succeeded(c.DeleteAllowedCard(card)), dapi::AsBool(old.DeleteAllowedCard(handle, card)))
QV_EXPORT_ROW(QvBool, DeleteBlackCard, (int32_t handle, const char* card), handle, 0,
              dapi::Succeeded(c.DeleteBlackCard(card)), dapi::AsBool(old.DeleteBlackCard(handle, card)))
// Door-pass cards of a current-protocol device are allowed-list entries.
QV_EXPORT_ROW(QvBool, DeleteDoorPassCard, (int32_t handle, const char* card), handle, 0,
              dapi::Succeeded(c.DeleteAllowedCard(card)), dapi::AsBool(old.DeleteDoorPassCard(handle, card)))
QV_EXPORT_ROW(QvBool, DeleteAllAllowedCard, (int32_t handle), handle, 0, dapi::Succeeded(c.DeleteAllAllowedCard()),
              dapi::AsBool(old.DeleteAllAllowedCard(handle)))
QV_EXPORT_ROW(QvBool, DeleteAllBlackCard, (int32_t handle), handle, 0, dapi::Succeeded(c.DeleteAllBlackCard()),
              dapi::AsBool(old.DeleteAllBlackCard(handle)))
QV_EXPORT_ROW(QvBool, DeleteAllDoorPassCard, (int32_t handle), handle, 0, dapi::Succeeded(c.DeleteAllAllowedCard()),
              dapi::AsBool(old.DeleteAllDoorPassCard(handle)))
QV_EXPORT_ROW(QvBool, SetAllowedCardDE,
              (int32_t handle, int32_t format, const char* card, const char* prefix, const char* extra), handle, 0, 0,
              dapi::AsBool(old.SetAllowedCardDE(handle, dapi::LowByte(format), card, prefix, extra)))
QV_EXPORT_ROW(QvBool, SetAllowedCardX,
              (int32_t handle, const char* card, const char* prefix, const char* extra, const char* version), handle, 0,
              0, dapi::AsBool(old.SetAllowedCardX(handle, card, prefix, extra, version)))
QV_EXPORT_ROW(QvBool, SetBlackCardDE, (int32_t handle, int32_t format, const char* card), handle, 0, 0,
              dapi::AsBool(old.SetBlackCardDE(handle, dapi::LowByte(format), card)))
QV_EXPORT_ROW(QvBool, SetBlackCardX, (int32_t handle, const char* card, const char* version), handle, 0, 0,
              dapi::AsBool(old.SetBlackCardX(handle, card, version)))
QV_EXPORT_ROW(QvBool, SetDoorPassCardDE,
              (int32_t handle, int32_t format, const char* card, const char* doorText, int32_t doorByte,
               const char* start, const char* end, const char* prefix),
              handle, 0, 0,
              dapi::AsBool(old.SetDoorPassCardDE(handle, dapi::LowByte(format), card, doorText, dapi::LowByte(doorByte),
                                                 start, end, prefix)))
QV_EXPORT_ROW(QvBool, DeleteAllowedCardDE, (int32_t handle, int32_t format, const char* card), handle, 0, 0,
              dapi::AsBool(old.DeleteAllowedCardDE(handle, dapi::LowByte(format), card)))
QV_EXPORT_ROW(QvBool, DeleteBlackCardDE, (int32_t handle, int32_t format, const char* card), handle, 0, 0,
              dapi::AsBool(old.DeleteBlackCardDE(handle, dapi::LowByte(format), card)))
QV_EXPORT_ROW(QvBool, DeleteDoorPassCardDE, (int32_t handle, int32_t format, const char* card), handle, 0, 0,
              dapi::AsBool(old.DeleteDoorPassCardDE(handle, dapi::LowByte(format), card)))
QV_EXPORT_ROW(QvBool, BatchReadAllowedCard,
              (int32_t handle, void* records, int32_t unused, int32_t* count, QvListProgressCallback progress), handle,
              0, 0, dapi::AsBool(old.BatchReadAllowedCard(handle, records, unused, count, progress)))
QV_EXPORT_ROW(QvBool, BatchReadBlackCard,
              (int32_t handle, void* records, int32_t unused, int32_t* count, QvListProgressCallback progress), handle,
              0, 0, dapi::AsBool(old.BatchReadBlackCard(handle, records, unused, count, progress)))
QV_EXPORT_ROW(QvBool, BatchReadDoorPassCard,
              (int32_t handle, void* records, int32_t unused, int32_t* count, QvListProgressCallback progress), handle,
              0, 0, dapi::AsBool(old.BatchReadDoorPassCard(handle, records, unused, count, progress)))
QV_EXPORT_ROW(QvBool, BroadCastAllCard,
              (int32_t handle, void* window, int32_t listType, int32_t action, const char* card, const char* prefix,
               const char* extra, const char* periods, int32_t* count, int32_t delayMs),
              handle, 0, 0,
              dapi::AsBool(old.BroadCastAllCard(handle, dapi::EventSink(window), listType, action, card, prefix, extra,
                                                periods, count, delayMs)))
QV_EXPORT_ROW(QvBool, CheckCardExists, (int32_t handle, int32_t kind, const char* card, char* out), handle, 0, 0,
              dapi::AsBool(old.CheckCardExists(handle, kind, card, out)))
QV_EXPORT_ROW(QvBool, GetCardListVer, (int32_t handle, int32_t kind, char* out), handle, 0, 0,
              dapi::AsBool(old.GetCardListVer(handle, kind, out)))
QV_EXPORT_ROW(QvBool, SetCardListVer, (int32_t handle, int32_t kind, const char* version), handle, 0, 0,
              dapi::AsBool(old.SetCardListVer(handle, kind, version)))
QV_EXPORT_ROW(QvBool, ReadSavedAllowedClockerCardNumber, (int32_t handle, int32_t* count), handle, 0, 0,
              dapi::AsBool(old.ReadSavedAllowedClockerCardNumber(handle, count)))
QV_EXPORT_ROW(QvBool, ReadSavedBlackCardNumber, (int32_t handle, int32_t* count), handle, 0, 0,
              dapi::AsBool(old.ReadSavedBlackCardNumber(handle, count)))
QV_EXPORT_ROW(QvBool, ReadSavedLockerPassCardNumber, (int32_t handle, int32_t* count), handle, 0, 0,
              dapi::AsBool(old.ReadSavedLockerPassCardNumber(handle, count)))
QV_EXPORT_ROW(int32_t, RegisiterCardList, (int32_t handle, int32_t kind, const char* text), handle, -1, -1,
              old.RegisiterCardList(handle, kind, text))
QV_EXPORT_ROW(int32_t, ReadRegisiterCardList, (int32_t handle, int32_t kind, const char* text, char* out), handle, -1,
              -1, old.ReadRegisiterCardList(handle, kind, text, out))
QV_EXPORT_ROW(int32_t, DelRegisiterCardList, (int32_t handle, int32_t kind, const char* text), handle, -1, -1,
              old.DelRegisiterCardList(handle, kind, text))

// ---- manager and system cards, client code, card settings ----------------------------------------
QV_EXPORT_ROW(QvBool, SetManagerCard, (int32_t handle, const char* card), handle, 0,
              dapi::SetManagerCardCurrent(c, card), dapi::AsBool(old.SetManagerCard(handle, card)))
QV_EXPORT_ROW(QvBool, ReadManagerCard, (int32_t handle, char* card), handle, 0, dapi::ReadManagerCardCurrent(c, card),
              dapi::AsBool(old.ReadManagerCard(handle, card)))
QV_EXPORT_ROW(QvBool, SetClientCode, (int32_t handle, int32_t code), handle, 0, dapi::SetClientCodeCurrent(c, code),
              dapi::AsBool(old.SetClientCode(handle, code)))
QV_EXPORT_ROW(QvBool, ReadClientCode, (int32_t handle, int32_t* code), handle, 0, dapi::ReadClientCodeCurrent(c, code),
              dapi::AsBool(old.ReadClientCode(handle, code)))
QV_EXPORT_ROW(QvBool, SetSecurityCode, (int32_t handle, const char* first, const char* second), handle, 0,
              dapi::SetSecurityCodeCurrent(c, first, second), dapi::AsBool(old.SetSecurityCode(handle, first, second)))
QV_EXPORT_ROW(QvBool, ReadCardLength, (int32_t handle, int32_t* length1, int32_t* length2), handle, 0,
              dapi::ReadCardLengths(c, length1, length2), dapi::AsBool(old.ReadCardLength(handle, length1, length2)))
QV_EXPORT_ROW(QvBool, SetCardLength, (int32_t handle, int32_t length1, int32_t length2), handle, 0, 1,
              dapi::AsBool(old.SetCardLength(handle, dapi::LowByte(length1), length2)))
QV_EXPORT_ROW(QvBool, ReadGroupByteChecks, (int32_t handle, char* out, [[maybe_unused]] int32_t unused), handle, 0,
              dapi::ReadGroupChecksCurrent(c, out), dapi::AsBool(old.ReadGroupByteChecks(handle, out)))
QV_EXPORT_ROW(QvBool, WriteGroupByteChecks, (int32_t handle, const char* groups), handle, 0,
              dapi::Succeeded(c.protocol().WriteGroupByteChecks(groups)),
              dapi::AsBool(old.WriteGroupByteChecks(handle, groups)))
QV_EXPORT_ROW(QvBool, ReadSystemCardRange, (int32_t handle, char* first, char* last), handle, 0, 0,
              dapi::AsBool(old.ReadSystemCardRange(handle, first, last)))
QV_EXPORT_ROW(QvBool, SetSystemCardRange, (int32_t handle, const char* first, const char* last), handle, 0, 0,
              dapi::AsBool(old.SetSystemCardRange(handle, first, last)))
QV_EXPORT_ROW(QvBool, ReadCardParseStyle, (int32_t handle, char* out), handle, 0, 0,
              dapi::AsBool(old.ReadCardParseStyle(handle, out)))
QV_EXPORT_ROW(QvBool, SetCardParseStyle, (int32_t handle, const char* text), handle, 0, 0,
              dapi::AsBool(old.SetCardParseStyle(handle, text)))
QV_EXPORT_ROW(QvBool, ReadProcessCardStyle, (int32_t handle, char* out), handle, 0, 0,
              dapi::AsBool(old.ReadProcessCardStyle(handle, out)))
QV_EXPORT_ROW(QvBool, SetProcessCardStyle, (int32_t handle, const char* text), handle, 0, 0,
              dapi::AsBool(old.SetProcessCardStyle(handle, text)))
QV_EXPORT_ROW(QvBool, ReadGroupByteStation, (int32_t handle, int32_t* station), handle, 0, 0,
              dapi::AsBool(old.ReadGroupByteStation(handle, station)))
QV_EXPORT_ROW(QvBool, WriteGroupByteStation, (int32_t handle, int32_t station), handle, 0, 0,
              dapi::AsBool(old.WriteGroupByteStation(handle, station)))
QV_EXPORT_ROW(QvBool, ReadCardManyGroupChecks, (int32_t handle, char* out, int32_t unused, int32_t block), handle, 0, 0,
              dapi::AsBool(old.ReadCardManyGroupChecks(handle, out, unused, block)))
QV_EXPORT_ROW(QvBool, WriteCardManyGroupChecks, (int32_t handle, const char* groups, int32_t block), handle, 0, 0,
              dapi::AsBool(old.WriteCardManyGroupChecks(handle, groups, block)))
QV_EXPORT_ROW(QvBool, GetCardOnReader, (int32_t handle, int32_t address, uint8_t* buffer), handle, 0, 0,
              dapi::AsBool(old.GetCardOnReader(handle, address, buffer)))
QV_EXPORT_ROW(QvBool, WriteBack, (int32_t handle, const char* command, char* out), handle, 0, 0,
              dapi::AsBool(old.WriteBack(handle, command, out)))

// ---- IC cards written or read through the device --------------------------------------------------
QV_EXPORT_ROW(QvBool, ClearICCard, (int32_t handle, int32_t block), handle, 0, 0,
              dapi::AsBool(old.ClearICCard(handle, block)))
QV_EXPORT_ROW(QvBool, ModifyICAccessPassword, (int32_t handle, int32_t number, const char* oldKey, const char* newKey),
              handle, 0, 0, dapi::AsBool(old.ModifyICAccessPassword(handle, number, oldKey, newKey)))
QV_EXPORT_ROW(QvBool, ReadAllICCard,
              (int32_t handle, char* card, char* name, int32_t* extraA, int32_t* extraB, int32_t* position,
               int32_t* byteValue, int32_t* format),
              handle, 0, 0,
              dapi::AsBool(old.ReadAllICCard(handle, card, name, extraA, extraB, position, byteValue, format)))
QV_EXPORT_ROW(QvBool, WriteAllICCard,
              (int32_t handle, const char* card, const char* name, int32_t extraA, int32_t extraB, int32_t position,
               int32_t byteValue, int32_t format, int32_t match),
              handle, 0, 0,
              dapi::AsBool(old.WriteAllICCard(handle, card, name, extraA, extraB, position, byteValue, format,
                                              dapi::LowByteSet(match))))
QV_EXPORT_ROW(QvBool, ReadICCard,
              (int32_t handle, char* card, char* name, int32_t* extraA, int32_t* extraB, int32_t* format), handle, 0, 0,
              dapi::AsBool(old.ReadICCard(handle, card, name, extraA, extraB, format)))
QV_EXPORT_ROW(QvBool, WriteICCard,
              (int32_t handle, const char* card, const char* name, int32_t extraA, int32_t extraB, int32_t format),
              handle, 0, 0, dapi::AsBool(old.WriteICCard(handle, card, name, extraA, extraB, format)))
QV_EXPORT_ROW(QvBool, ReadICCardEx,
              (int32_t handle, char* card, char* name, char* number, int32_t* extraA, int32_t* extraB, int32_t* c3,
               int32_t* c4, int32_t* c5, int32_t* c6, int32_t* c7, int32_t* position, int32_t* byteValue,
               int32_t* format),
              handle, 0, 0,
              dapi::AsBool(old.ReadICCardEx(handle, card, name, number, extraA, extraB, c3, c4, c5, c6, c7, position,
                                            byteValue, format)))
QV_EXPORT_ROW(QvBool, WriteICCardEx,
              (int32_t handle, const char* card, const char* name, const char* number, int32_t extraA, int32_t extraB,
               int32_t c3, int32_t c4, int32_t c5, int32_t c6, int32_t c7, int32_t position, int32_t byteValue,
               int32_t format, int32_t match),
              handle, 0, 0,
              dapi::AsBool(old.WriteICCardEx(handle, card, name, number, extraA, extraB,
                                             static_cast<uint16_t>(c3 & 0xFFFF), dapi::LowByte(c4), dapi::LowByte(c5),
                                             dapi::LowByte(c6), dapi::LowByte(c7), position, byteValue, format,
                                             dapi::LowByteSet(match))))
QV_EXPORT_ROW(QvBool, WriteMatchICCard,
              (int32_t handle, const char* card, const char* name, int32_t extraA, int32_t extraB, int32_t format,
               int32_t blankOnly),
              handle, 0, 0,
              dapi::AsBool(old.WriteMatchICCard(handle, card, name, extraA, extraB, format,
                                                dapi::LowByteSet(blankOnly))))
QV_EXPORT_ROW(QvBool, WriteMatchICCardEx,
              (int32_t handle, const char* card, const char* name, const char* number, int32_t extraA, int32_t extraB,
               int32_t c3, int32_t c4, int32_t c5, int32_t c6, int32_t c7, int32_t format, int32_t blankOnly),
              handle, 0, 0,
              dapi::AsBool(old.WriteMatchICCardEx(handle, card, name, number, extraA, extraB, c3, c4, c5, c6, c7,
                                                  format, dapi::LowByteSet(blankOnly))))
QV_EXPORT_ROW(QvBool, ReadICCardInfo, (int32_t handle, int32_t type, char* out, int32_t sector), handle, 0, 0,
              dapi::AsBool(old.ReadICCardInfo(handle, type, out, sector)))
QV_EXPORT_ROW(QvBool, WriteICCardInfo, (int32_t handle, int32_t type, const char* text, int32_t sector), handle, 0, 0,
              dapi::AsBool(old.WriteICCardInfo(handle, type, text, sector)))
QV_EXPORT_ROW(QvBool, ReadICCardPassWord, (int32_t handle, char* out, int32_t block), handle, 0, 0,
              dapi::AsBool(old.ReadICCardPassWord(handle, out, block)))
QV_EXPORT_ROW(QvBool, WriteICCardPassWord, (int32_t handle, const char* text, int32_t block), handle, 0, 0,
              dapi::AsBool(old.WriteICCardPassWord(handle, text, block)))
QV_EXPORT_ROW(QvBool, ReadICCardSerialNo, (int32_t handle, uint8_t* out, int32_t longForm), handle, 0, 0,
              dapi::AsBool(old.ReadICCardSerialNo(handle, out, dapi::LowByteSet(longForm))))
QV_EXPORT_ROW(int32_t, ReadICCardStyle, (int32_t handle, int32_t sector), handle, -1, -1,
              old.ReadICCardStyle(handle, sector))
QV_EXPORT_ROW(QvBool, ReadICSectorParameter, (int32_t handle, int32_t number, char* out), handle, 0, 0,
              dapi::AsBool(old.ReadICSectorParameter(handle, number, out)))
QV_EXPORT_ROW(QvBool, SetICSectorParameter, (int32_t handle, int32_t number, const char* text), handle, 0, 0,
              dapi::AsBool(old.SetICSectorParameter(handle, number, text)))
QV_EXPORT_ROW(QvBool, ReadCardMessage, (int32_t handle, uint8_t* buffer, int32_t block), handle, 0, 0,
              dapi::AsBool(old.ReadCardMessage(handle, buffer, block)))
QV_EXPORT_ROW(QvBool, WriteCardMessage, (int32_t handle, const uint8_t* buffer, int32_t block), handle, 0, 0,
              dapi::AsBool(old.WriteCardMessage(handle, buffer, block)))
QV_EXPORT_ROW(QvBool, ReadCardMessageString, (int32_t handle, char* out, int32_t block), handle, 0, 0,
              dapi::AsBool(old.ReadCardMessageString(handle, out, block)))
QV_EXPORT_ROW(QvBool, WriteCardMessageString, (int32_t handle, const char* text, int32_t block), handle, 0, 0,
              dapi::AsBool(old.WriteCardMessageString(handle, text, block)))
QV_EXPORT_ROW(int32_t, ReadNewICCard,
              (int32_t handle, int32_t sector, int32_t* f2, char* f3, char* f4, char* f5, int32_t* f6, int32_t* f7,
               char* f8, char* f9, char* f10, int32_t* f11, int32_t* f12, int32_t* f13, int32_t* f14, char* f15,
               int32_t* f16, int32_t* f17, int32_t* f18, int32_t* f19, int32_t* f20, char* f21, int32_t* f22),
              handle, -1, -1,
              old.ReadNewICCard(handle, sector, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
                                f18, f19, f20, f21, f22))
QV_EXPORT_ROW(int32_t, WriteNewICCard,
              (int32_t handle, int32_t f1, int32_t f2, const char* f3, const char* f4, const char* f5, int32_t f6,
               int32_t f7, const char* f8, const char* f9, const char* f10, int32_t f11, int32_t f12, int32_t f13,
               int32_t f14, const char* f15, int32_t f16, int32_t f17, int32_t f18, int32_t f19, int32_t f20,
               const char* f21, int32_t f22),
              handle, -1, -1,
              old.WriteNewICCard(handle, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
                                 f18, f19, f20, f21, f22))

// ---- records ---------------------------------------------------------------------------------------
QV_EXPORT_ROW(int32_t, BatchReadRecord, (int32_t handle, TOldBatchRecord* records, int32_t maxCount), handle, 0,
              dapi::ReadBatchRecords(c, records), old.BatchReadRecord(handle, dapi::OldRecords(records), maxCount))
QV_EXPORT_ROW(int32_t, BatchReadPrevRecord, (int32_t handle, TOldBatchRecord* records, int32_t maxCount), handle, 0,
              dapi::ReadBatchRecords(c, records), old.BatchReadPrevRecord(handle, dapi::OldRecords(records), maxCount))
QV_EXPORT_ROW(int32_t, BatchReadRecordEx, (int32_t handle, int32_t readFlag, int32_t value, int32_t* count, char* text),
              handle, -1, dapi::ReadRecordLines(c, readFlag, count, text),
              old.BatchReadRecordEx(handle, readFlag, value, count, text))
// Current-protocol commands whatever protocol the called device speaks.
QV_EXPORT_ROW(QvBool, ClearAllReadCard, (int32_t handle, int32_t mode), handle, 0, dapi::ClearReadCards(c, mode),
              kAsCurrent)
QV_EXPORT_ROW(QvBool, ReadClockRecordTotal, (int32_t handle, int32_t* total), handle, 0,
              dapi::ReadRecordTotal(c, total, false), dapi::AsBool(old.ReadClockRecordTotal(handle, total)))
QV_EXPORT_ROW(QvBool, ReadMaxClockRecordTotal, (int32_t handle, int32_t* total), handle, 0,
              dapi::ReadRecordTotal(c, total, true), dapi::AsBool(old.ReadMaxClockRecordTotal(handle, total)))
QV_EXPORT_ROW(QvBool, ReadLastCard, (int32_t handle, uint8_t* card), handle, 0, dapi::ReadLastCardCurrent(c, card),
              dapi::AsBool(old.ReadLastCard(handle, reinterpret_cast<char*>(card))))
QV_EXPORT_ROW(int32_t, ReadAllRecord,
              (int32_t handle, void* hostValue, QvRecordCallback onRecord, QvStartCallback onProgress), handle, -1,
              dapi::ReadAllRecordsCurrent(c, handle, hostValue, onRecord, onProgress),
              old.ReadAllRecord(handle, hostValue, onRecord, onProgress))
QV_EXPORT_ROW(int32_t, ReadAllRecordAsFile,
              (int32_t handle, int32_t clockId, const char* fileName, void* progress, int32_t showProgress,
               QvFileRecordCallback onRecord),
              handle, -1, dapi::RecordFileCurrent(c, handle, clockId, fileName, onRecord),
              old.ReadAllRecordAsFile(handle, clockId, fileName, static_cast<qv::IOldProgress*>(progress),
                                      dapi::LowByteSet(showProgress), onRecord))
QV_EXPORT_ROW(int32_t, ReadAllStringRecord, (int32_t handle, int32_t first, int32_t count, char* out), handle, -1, -1,
              old.ReadAllStringRecord(handle, first, count, out))
QV_EXPORT_ROW(QvBool, ReadRecord, (int32_t handle, char* card, char* time, char* flag, int32_t current), handle, 0, 0,
              dapi::AsBool(old.ReadRecord(handle, card, time, flag, dapi::LowByteSet(current))))
QV_EXPORT_ROW(int32_t, ReadRecordText, (int32_t handle, char* out, int32_t current), handle, -1, -1,
              old.ReadRecordText(handle, out, dapi::LowByteSet(current)))
QV_EXPORT_ROW(QvBool, ReadStandardRecord,
              (int32_t handle, char* card, char* time, char* flag, int32_t* kind, int32_t* out1, int32_t* out2), handle,
              0, 0, dapi::AsBool(old.ReadStandardRecord(handle, card, time, flag, kind, out1, out2)))
QV_EXPORT_ROW(QvBool, RealReadCard, (int32_t handle, int32_t address, uint8_t* buffer), handle, 0, 0,
              dapi::AsBool(old.RealReadCard(handle, address, buffer)))
QV_EXPORT_ROW(QvBool, RealReadRecord, (int32_t handle, int32_t address, void* record), handle, 0, 0,
              dapi::AsBool(old.RealReadRecord(handle, address, static_cast<qv::TOldRealRecord*>(record))))
QV_EXPORT_ROW(QvBool, RealReadRecordBack, (int32_t handle, int32_t address), handle, 0, 0,
              dapi::AsBool(old.RealReadRecordBack(handle, address)))
QV_EXPORT_ROW(int32_t, RealReadRecordEx, (int32_t handle, int32_t mode, int32_t index, char* out), handle, -1, -1,
              old.RealReadRecordEx(handle, mode, index, out))
QV_EXPORT_ROW(QvBool, RealReadStringRecord, (int32_t handle, int32_t address, char* out), handle, 0, 0,
              dapi::AsBool(old.RealReadStringRecord(handle, address, out)))
QV_EXPORT_ROW(QvBool, RealReadStrRecord, (int32_t handle, int32_t address, char* out), handle, 0, 0,
              dapi::AsBool(old.RealReadStrRecord(handle, address, out)))
