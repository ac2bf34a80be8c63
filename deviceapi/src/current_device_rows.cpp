// The current-device family's plain members: one row each on the current controller (12 while
// none is current, no device touched). A row names the controller adapter it reaches, or the
// driver operation for the members that have no adapter; caller tables of fixed size are typed
// here as the adapter's tables. Members with conversions of their own are in
// current_device_exports.cpp.
#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "deviceapi/quorvanex.h"
#include "deviceapi/current_device.h"
#include "export_rows.h"
#include "record_reads.h"

namespace qv::deviceapi {
namespace {

// NewRealtimeContranmitQry hands the caller's QvRealTimeQuery to the driver through a
// reinterpret_cast, with no copy and no field-by-field conversion. The public struct and the
// driver's record must therefore be the same bytes. This line pins the total size, so neither side
// can gain or lose a field or change its packing without stopping the build. Equal size alone
// would still let two fields trade places, which is why the offsets are pinned as well.
static_assert(sizeof(QvRealTimeQuery) == sizeof(TRealTimeQueryRecord));
// The two structs spell this field differently, cardNumber and card_number, so nothing but the
// offset ties them together. If one moved, the cast would still compile and the card number would
// be read from the wrong bytes.
static_assert(offsetof(QvRealTimeQuery, cardNumber) == offsetof(TRealTimeQueryRecord, card_number));
// This pins the second named field in the same way. The checks cover size and these two offsets,
// not the field types, so a change of type that keeps the size has to be made in both structs by
// hand.
static_assert(offsetof(QvRealTimeQuery, value) == offsetof(TRealTimeQueryRecord, value));
// Callers see the real-time record only as a void pointer in NewRealReadRecord, where As turns it
// into a TRealTimeRecord. The public constant is what tells them how large that record is, so it
// must follow the struct. If the struct grew and the constant did not, a buffer sized by the
// constant would be too short for the record.
static_assert(QV_REAL_TIME_RECORD_SIZE == sizeof(TRealTimeRecord));

// ReadAidRecords fills an array of AIDDataRec and copies its raw bytes into the caller's
// QvAidRecord array. Equal size keeps each element at the same place: with a size difference of
// even one byte, element 1 would start one byte off and element 2 two bytes off. The two text
// offsets guard the fields inside an element.
static_assert(sizeof(QvAidRecord) == sizeof(AIDDataRec) && offsetof(QvAidRecord, text1) == offsetof(AIDDataRec, text1) &&
              offsetof(QvAidRecord, text2) == offsetof(AIDDataRec, text2));
// The copy in ReadAidRecords always moves kAIDRecords elements and takes no count from the caller.
// A caller sizes its array by QV_AID_RECORDS, so the two counts must be equal or the copy would
// run past that array or leave its tail unwritten.
static_assert(QV_AID_RECORDS == kAIDRecords);

// The rows NewReadDeviceMask and NewSetDeviceMask use this value in all three places after
// kNoDevice, where the other rows give kNoCurrentController, a call on the controller and
// kAsCurrent. These two rows therefore contain no controller call, and their parameters are left
// unnamed because nothing reads them.
constexpr int32_t kNotServed = -1;
// This is the number of values in one card control parameter set, shared by both directions.
// ReadCardControl sizes its local array with it, and NewSetCardContrParam builds a std::array of
// this length from v1 to v7. Changing it means changing the parameter lists of both exported
// members too: a smaller number stops the setter from compiling, while a larger one would compile
// and pad the setter's array with zeros.
constexpr int32_t kCardControlValues = 7;
// This sets how much NewSetPriceOfmenu copies from the caller: 10 values of 4 bytes, so 40 bytes
// whatever the caller filled in. The exported member has no count parameter, so a non-null prices
// pointer must have 10 readable int32_t values behind it.
constexpr int32_t kMenuPrices = 10;

// A variable the member does not hand back.
struct Discarded {
  // The driver writes its result here and nobody reads it afterwards. The initial zero means the
  // variable holds a defined value even if the driver reads it before writing.
  int32_t value = 0;
  // The implicit conversion lets a row write Discarded{} directly in the argument list where the
  // driver expects an int32_t pointer, as PrivateAutoUpgrade and NewReadWordBmp do. The pointer
  // leads into a temporary that lives until the end of the full expression containing the call, so
  // it is valid while the driver runs. It must not be stored for later use. The operator is not
  // const because the driver needs a writable variable.
  operator int32_t*() { return &value; }
};
// This serves exported members whose inputs arrive as pointers while the controller or driver
// takes plain values: the three inputs of NewSetBlockParam and the selector of
// NewReadTimeDisplayString. A null pointer counts as 0, so a caller passing null, 5 and null to
// NewSetBlockParam sends 0, 5 and 0. The variable is only read, so nothing comes back to the
// caller through it.
int32_t ValueOf(const int32_t* variable) { return variable != nullptr ? *variable : 0; }

// The exported members take their tables as void pointers, and this gives them the element type
// that the controller or driver call expects. It is a cast and nothing more: no bytes are copied,
// null stays null, and neither size nor alignment is checked. The caller's block must therefore
// already have the layout, alignment and length that the callee works with. T cannot be deduced
// from a void pointer, so each use has to name it.
template <class T>
T* As(void* block) { return static_cast<T*>(block); }
// This overload is picked for the const blocks of the Set members and keeps them const, so a row
// cannot pass a caller's read-only table to something that writes to it. With the first overload
// alone, those rows would not compile, since a const void pointer does not convert to a plain one.
template <class T>
const T* As(const void* block) { return static_cast<const T*>(block); }

// The driver delivers the card control values as one array, while NewReadCardContrParam gives its
// caller seven separate variables. This function bridges the two: the driver writes into a local
// array, Spread takes that array with the caller's pointers in the order v1 to v7, and the
// driver's result code is returned unchanged. The order of the pointers in the list is what ties
// each value to its variable, so it must match the order the driver uses.
int32_t ReadCardControl(DriverController& c, int32_t selector, std::initializer_list<int32_t*> variables) {
  // The array starts at zero because Spread below runs whether or not the read succeeded. Without
  // this, a failed read that wrote nothing would leave Spread working from indeterminate stack
  // contents.
  int32_t values[kCardControlValues] = {};
  // The driver gets only the address of the array, not its length, so the array must have room for
  // every value the driver writes for a selector. The result is kept in a variable because the
  // values still have to be passed on before returning.
  const int32_t result = c.protocol().NewReadCardContrParam(selector, values);
  // This step does not depend on the result code. After a failed read the caller's variables are
  // handled from whatever the array holds, which is zeros where the driver wrote nothing, so a
  // caller has to look at the returned code before using the values.
  Spread(values, variables);
  return result;
}

// A caller's table copied whole before the driver reads it (a null table stays null).
template <class T, size_t N>
struct CopiedTable {
  // The parameter is a void pointer so that a typed table and an untyped block can both be given.
  // The null test is stored before the body runs, and items has already been zeroed by its own
  // initialiser at that point, so the copy in the body is the last write to it. The constructor is
  // explicit, so a bare pointer does not turn into a table copy unnoticed.
  explicit CopiedTable(const void* from) : given(from != nullptr) {
    // The length is that of the whole array, N times the size of T, and does not depend on any
    // count the caller passed. For the menu prices it is 10 times 4, so 40 bytes. A non-null
    // source must have that many readable bytes even if only the first few entries matter. As the
    // copy is made byte by byte, T has to be trivially copyable, and the source needs no
    // particular alignment.
    if (given) std::memcpy(items, from, sizeof items);
  }
  // This keeps the difference between "no table" and "a table of zeros" visible to the driver: a
  // null source comes back as null and not as the address of the zeroed items. The pointer leads
  // into this object, so the object has to outlive the call. A named local does, and so does the
  // temporary that the NewSetPriceOfmenu and NewSetEnterpriseClockId rows build inside their
  // argument lists, because it lives until the full expression ends.
  const T* get() const { return given ? items : nullptr; }
  // The storage is part of the object, so no heap allocation is involved and the copy disappears
  // with the object. The zero fill matters only when the source was null, since otherwise every
  // element is overwritten.
  T items[N] = {};
  // This has to be remembered separately because the contents of items cannot show it: a caller's
  // table made up entirely of zeros looks the same as a missing one.
  bool given;
};

// This serves NewSetSpanTimeofPrice. The driver call takes a PriceSpanTable and not a pointer to
// entries, so the caller's block is first copied into one. That makes null behave differently here
// from the members built on CopiedTable: there is no null table to pass on, and the driver still
// gets a table, in its initial state.
int32_t SetSpanTimes(DriverController& c, const void* block, int32_t count) {
  // The empty braces value-initialise the table. That state is what the driver receives when the
  // caller's block is null, so the braces must stay: without them, the entries could hold leftover
  // stack contents in that case.
  PriceSpanTable table{};
  // The copy covers the full entries array and not just count entries, so a non-null block must be
  // as large as the whole array. A caller with two spans to send still has to supply a full-size
  // block, with the unused entries in a defined state.
  if (block != nullptr) std::memcpy(table.entries, block, sizeof table.entries);
  // The count goes to the driver as the caller gave it and has no influence on the copy above. The
  // table itself is always complete, and the count is the only thing that tells the driver how
  // many entries were meant.
  return c.protocol().SetSpanTimeofPrice(table, count);
}

// This serves NewDownLoadNameList, which works on blocks of a fixed number of entries. The block
// is copied in full and the controller's adapter is called with the copy, so the adapter never
// sees the caller's memory. NameListItems below serves a different member, which takes a list of
// variable length and copies only the items sent.
int32_t DownLoadNameListBlock(DriverController& c, int32_t count, const TNameListEntry* block) {
  // All QV_NAME_LIST_ENTRIES_PER_BLOCK entries are read from the caller whatever count says. With
  // a count of 1 the caller must still supply a complete block, because the copy would otherwise
  // read beyond its end.
  CopiedTable<TNameListEntry, QV_NAME_LIST_ENTRIES_PER_BLOCK> copy(block);
  // A null block reaches the adapter as null, together with the unchanged count, so what happens
  // to a missing block is decided in the adapter and not here. The named local copy lives until
  // the function returns, and so through the whole call.
  return c.DownLoadNameList(count, copy.get());
}

// This serves NewNameListDownLoad, whose caller gives both a number of items and the highest index
// of its array. The two are checked against each other first, then exactly count items are copied
// into a vector and the driver is called with that vector and its own highest index. The total
// length, the list value and the format text are passed through untouched, apart from the null
// check on the format.
int32_t NameListItems(DriverController& c, int32_t count, int32_t total_length, int32_t list_value, const char* format,
                      const TNameListItem* items, int32_t highest_index) {
  // The caller's array has highest_index + 1 items, so a highest index of 9 allows a count of up
  // to 10, while 11 is refused. The sum is done in 64 bits because a highest index of 2147483647
  // would overflow an int32_t when 1 is added. The test must come before the vector is built: a
  // negative count cast to size_t would become an enormous length. A refusal returns kBadParameter
  // without the driver being called.
  if (count < 1 || highest_index < 0 || count > int64_t{highest_index} + 1 || format == nullptr || items == nullptr)
    return kBadParameter;
  // Only the items sent are copied: the count is within the caller's array.
  std::vector<NameListEntry> entries(static_cast<size_t>(count));
  // The source is typed as TNameListItem but is copied in steps of sizeof(NameListEntry), so the
  // two types must have the same layout. Anyone changing one of them has to change the other. The
  // vector has at least one element here because a count below 1 was refused above, so both
  // pointers are valid for the copy.
  std::memcpy(entries.data(), items, sizeof(NameListEntry) * entries.size());
  // The driver gets count - 1 as the highest index, not the caller's highest_index, because the
  // vector holds only the items sent. With a count of 3 out of an array whose highest index is 9,
  // the vector has elements 0 to 2 and the driver is given 2. Passing on the 9 would describe
  // seven elements that the vector does not have.
  return c.protocol().NewNameListDownLoad(count, total_length, list_value, format, entries.data(), count - 1);
}

// This serves NewBatchReadRecord. It turns the caller's pointers into what ReadRecordsByFormat
// takes: the format as a byte view of bounded length, the count and the block as objects instead
// of pointers, and take as a bool. The protocol and the current clock id are supplied from the
// controller, so the exported member does not ask its caller for them.
int32_t BatchReadRecords(DriverController& c, const char* format, int32_t* count, TDeviceRecordBlock* block,
                         int32_t take) {
  // Both pointers are dereferenced in the call below, so null has to be turned away before that
  // point, and the device is not touched in that case. A null format is not refused: it is treated
  // as an empty text.
  if (count == nullptr || block == nullptr) return kBadParameter;
  // The zero fill does two jobs. It makes a null format an empty text, and it supplies the
  // terminator after a copied one, since the copy below brings over the characters without their
  // closing zero.
  char copy[kTextBufferSize] = {};
  // strnlen stops at the first zero or at one byte less than the buffer, so a longer format is cut
  // to fit and an unterminated one is not read beyond that limit. The last byte of the buffer is
  // never written and stays zero. A format of five characters copies five bytes, and the sixth
  // byte of the buffer is the zero from its initialisation.
  if (format != nullptr) std::memcpy(copy, format, strnlen(format, sizeof copy - 1));
  // The view spans only the characters copied and leaves out the terminator, so a five-character
  // format gives a view of length 5 and a null or empty one gives length 0. The view points into
  // the local buffer and is valid only until this function returns. Any nonzero take counts as
  // true, so 1, 2 and -1 all mean the same here.
  return ReadRecordsByFormat(c.protocol(), ByteView(reinterpret_cast<const uint8_t*>(copy), strlen(copy)), *count,
                             take != 0, *block, c.current_clock_id());
}

// The device's entries read into a local table and copied whole to the caller.
int32_t ReadAidRecords(DriverController& c, QvAidRecord* records) {
  // The table is zeroed because the copy to the caller does not wait for a successful read.
  // Entries the driver did not write then arrive as zeros and not as stack leftovers.
  AIDDataRec read[kAIDRecords] = {};
  // The read goes into the driver's own record type, so the driver never writes to the caller's
  // memory directly. It is also made when records is null: the caller then gets just the result
  // code, and the data that was read is dropped.
  const int32_t result = c.protocol().NewReadClockAIDData(read);
  // Every entry is overwritten whatever the result code says, so a caller's earlier contents do
  // not survive a failed read. A non-null array must have room for all QV_AID_RECORDS entries. The
  // raw copy between two different struct types relies on the size, offset and count checks near
  // the top.
  if (records != nullptr) std::memcpy(records, read, sizeof read);
  // The driver's code is returned as it came. It is the caller's only way to tell a table of zeros
  // read from the device from one that was never filled.
  return result;
}

// This serves NewGetClockModel. It exists for the clearing step before the call, since the rest is
// handed straight to the controller's adapter. The model, version and value pointers are passed on
// without a null check here, so how null is treated for those is up to the adapter.
int32_t ClockModel(DriverController& c, int32_t* model, double* version, int32_t* value, char* text) {
  // Clearing comes before the call so that text left over from an earlier use of the buffer cannot
  // pass for an answer when the call fails or writes a shorter one. It covers kTextBufferSize
  // bytes, so a non-null text must point to a buffer of at least that size, even if the caller
  // expects just a few characters. A null text skips the step.
  if (text != nullptr) std::memset(text, 0, kTextBufferSize);
  // The last argument is fixed at 0 because the exported member has no parameter for it, so its
  // callers cannot choose another value. The adapter's code is returned unchanged.
  return c.GetClockModel(model, version, value, text, 0);
}

}  // namespace
}  // namespace qv::deviceapi

namespace dapi = ::qv::deviceapi;
using dapi::As;

// ---- Inside* members -------------------------------------------------------------------------
QV_EXPORT_ROW(int32_t, InsideNewReadCOMInfo, (int32_t port, int32_t* value), kCurrentDevice, kNoCurrentController,
              c.ReadCOMInfo(port, value), kAsCurrent)
QV_EXPORT_ROW(int32_t, InsideNewSetCOMInfo, (int32_t port, int32_t value), kCurrentDevice, kNoCurrentController,
              c.SetCOMInfo(port, value), kAsCurrent)
QV_EXPORT_ROW(int32_t, InsideNewReadCommBaudRate, (int32_t port, int32_t* baudRate), kCurrentDevice,
              kNoCurrentController, c.protocol().ReadClockBaudRate(port, baudRate), kAsCurrent)
QV_EXPORT_ROW(int32_t, InsideNewSetCommBaudRate, (int32_t port, int32_t baudRate), kCurrentDevice, kNoCurrentController,
              c.SetCommBaudRate(port, baudRate), kAsCurrent)
QV_EXPORT_ROW(int32_t, InsideNewReadCOMOuterModule, (int32_t module, int32_t* value), kCurrentDevice,
              kNoCurrentController, c.protocol().InsideNewReadCOMOuterModule(module, value), kAsCurrent)
QV_EXPORT_ROW(int32_t, InsideNewSetCOMOuterModule, (int32_t module, int32_t value), kCurrentDevice,
              kNoCurrentController, c.protocol().InsideNewSetCOMOuterModule(module, value), kAsCurrent)
QV_EXPORT_ROW(int32_t, InsideNewReadDeviceSerial, (int32_t* value, int64_t* serialNumber), kCurrentDevice,
              kNoCurrentController, c.protocol().PrivateReadDeviceSerial(value, serialNumber), kAsCurrent)
QV_EXPORT_ROW(int32_t, InsideNewReadDeviceTypeEx,
              (char* typeText, double* firmwareVersion, char* text, int32_t* model, int32_t* value1, int32_t* value2),
              kCurrentDevice, kNoCurrentController,
              c.protocol().InsideNewReadDeviceTypeEx(typeText, firmwareVersion, model, value1, value2, text),
              kAsCurrent)
QV_EXPORT_ROW(int32_t, InsideNewSetDeviceTypeEx, (const char* typeText, const char* freeText), kCurrentDevice,
              kNoCurrentController, c.protocol().InsideNewSetDeviceTypeEx(typeText, freeText), kAsCurrent)
QV_EXPORT_ROW(int32_t, InsideNewSetDeviceTypeString, (int32_t), kCurrentDevice, kNoCurrentController,
              c.SetDeviceTypeString(""), kAsCurrent)
QV_EXPORT_ROW(int32_t, InsideNewReadLanIP,
              (uint8_t * ip, uint8_t* mask, uint8_t* gateway, int32_t* port1, int32_t* port2, uint8_t* setting,
               uint8_t* mac),
              kCurrentDevice, kNoCurrentController,
              c.protocol().ReadLanIP(ip, mask, gateway, port1, port2, setting, mac), kAsCurrent)
QV_EXPORT_ROW(int32_t, InsideNewSetLanIP, (int32_t selector, const char* text), kCurrentDevice, kNoCurrentController,
              c.protocol().InsideNewSetLanIP(selector, text), kAsCurrent)
QV_EXPORT_ROW(int32_t, InsideNewReadLcdTypeAndMode, (int32_t* value), kCurrentDevice, kNoCurrentController,
              c.protocol().GetTypeAndMode(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, InsideNewSetLcdTypeAndMode, (int32_t* value), kCurrentDevice, kNoCurrentController,
              c.protocol().SetTypeAndMode(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, InsideNewSetDeviceAddress, (int32_t address), kCurrentDevice, kNoCurrentController,
              c.protocol().SetDeviceID(address), kAsCurrent)

// ---- Private* members --------------------------------------------------------------------------
QV_EXPORT_ROW(int32_t, PrivateAutoUpgrade, (char** versionText, uint8_t** data), kCurrentDevice, kNoCurrentController,
              c.protocol().PrivateAutoUpgrade(versionText, data, dapi::Discarded{}), kAsCurrent)
QV_EXPORT_ROW(int32_t, PrivateDeviceFunction, (int32_t function, int32_t* value, uint8_t** data, int32_t unused),
              kCurrentDevice, kNoCurrentController, c.protocol().PrivateDeviceFunction(function, value, data, unused),
              kAsCurrent)
QV_EXPORT_ROW(int32_t, PrivateFlushCard, (int32_t kind, const uint8_t* data, int32_t length), kCurrentDevice,
              kNoCurrentController, c.protocol().PrivateFlushCard(kind, data, length), kAsCurrent)
QV_EXPORT_ROW(int32_t, PrivateNormalWork, (void), kCurrentDevice, kNoCurrentController,
              c.protocol().PrivateNormalWork(), kAsCurrent)
QV_EXPORT_ROW(int32_t, PrivateReadDeviceSerial, (int32_t* value, int64_t* serialNumber), kCurrentDevice,
              kNoCurrentController, c.protocol().PrivateReadDeviceSerial(value, serialNumber), kAsCurrent)
QV_EXPORT_ROW(int32_t, PrivateSetDeviceSerial, (int32_t value, int64_t serialNumber), kCurrentDevice,
              kNoCurrentController, c.protocol().PrivateSetDeviceSerial(value, serialNumber), kAsCurrent)
QV_EXPORT_ROW(int32_t, PrivateReadLanIPAndMac,
              (char** ip, char** mask, char** gateway, int32_t* port1, int32_t* port2, int32_t* setting, char** mac),
              kCurrentDevice, kNoCurrentController,
              c.PrivateReadLanIPAndMac(ip, mask, gateway, port1, port2, setting, mac), kAsCurrent)
QV_EXPORT_ROW(int32_t, PrivateSetLanIPAndMac, (int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t),
              kCurrentDevice, kNoCurrentController, qv::kNotSupported, kAsCurrent)
QV_EXPORT_ROW(int32_t, PrivateReadSystemInfo, (int32_t* value), kCurrentDevice, kNoCurrentController,
              c.protocol().PrivateReadSystemInfo(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, PrivateTestFlushCard, (const char* card, const char* first, const char* second), kCurrentDevice,
              kNoCurrentController, c.PrivateTestFlushCard(card, first, second), kAsCurrent)
QV_EXPORT_ROW(int32_t, PrivateUpgrade, (int32_t * state), kCurrentDevice, kNoCurrentController,
              c.protocol().PrivateUpgrade(state), kAsCurrent)
QV_EXPORT_ROW(int32_t, PrivateWatchDog, (int32_t value), kCurrentDevice, kNoCurrentController,
              c.protocol().PrivateWatchDog(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, PrivateWriteMemory,
              (int32_t kind, uint32_t address, int32_t value, int32_t length, const uint8_t* data), kCurrentDevice,
              kNoCurrentController, c.PrivateWriteMemory(kind, address, value, length, data), kAsCurrent)
QV_EXPORT_ROW(int32_t, PrivateWriteUpgrade, (uint32_t address, uint32_t totalLength, const uint8_t* block),
              kCurrentDevice, kNoCurrentController, c.protocol().PrivateWriteUpgrade(address, totalLength, block),
              kAsCurrent)

// ---- clock, work modes, interface and display settings --------------------------------------
QV_EXPORT_ROW(int32_t, NewGetClockModel, (int32_t* model, double* version, int32_t* value, char* text), kCurrentDevice,
              kNoCurrentController, dapi::ClockModel(c, model, version, value, text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewInitDeviceSetting, (int32_t kind), kCurrentDevice, kNoCurrentController,
              c.protocol().InitDeviceSetting(kind), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewFixedUserParam, (int32_t value), kCurrentDevice, kNoCurrentController,
              c.protocol().FixedUserParam(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewControlDevice, (int32_t action), kCurrentDevice, kNoCurrentController,
              c.protocol().NewControlDevice(action), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadAllDeviceWorkMode,
              (int32_t* b0, int32_t* b1, int32_t* b2, int32_t* b3, int32_t* b4, int32_t* b5, int32_t* b6, int32_t* b7),
              kCurrentDevice, kNoCurrentController, c.ReadAllDeviceWorkMode(b0, b1, b2, b3, b4, b5, b6, b7), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetAllDeviceWorkMode,
              (int32_t b0, int32_t b1, int32_t b2, int32_t b3, int32_t b4, int32_t b5, int32_t b6, int32_t b7),
              kCurrentDevice, kNoCurrentController, c.SetAllDeviceWorkMode(b0, b1, b2, b3, b4, b5, b6, b7), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDeviceWorkMode, (int32_t* value), kCurrentDevice, kNoCurrentController,
              c.ReadDeviceWorkMode(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDeviceWorkMode, (int32_t value), kCurrentDevice, kNoCurrentController,
              c.SetDeviceWorkMode(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDeviceRecordSaveMode, (int32_t* value), kCurrentDevice, kNoCurrentController,
              c.ReadDeviceRecordSaveMode(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDeviceRecordSaveMode, (int32_t value), kCurrentDevice, kNoCurrentController,
              c.SetDeviceRecordSaveMode(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDeviceExtraInterMode, (int32_t* value), kCurrentDevice, kNoCurrentController,
              c.ReadDeviceExtraInterMode(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDeviceExtraInterMode, (int32_t value), kCurrentDevice, kNoCurrentController,
              c.SetDeviceExtraInterMode(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDeviceRingControlMode, (int32_t* value), kCurrentDevice, kNoCurrentController,
              c.ReadDeviceRingControlMode(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDeviceRingControlMode, (int32_t value), kCurrentDevice, kNoCurrentController,
              c.SetDeviceRingControlMode(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadAttendMachineMode, (int32_t* value), kCurrentDevice, kNoCurrentController,
              c.ReadAttendMachineMode(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetAttendMachineMode, (int32_t value), kCurrentDevice, kNoCurrentController,
              c.SetAttendMachineMode(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDoorMachineMode, (int32_t* value), kCurrentDevice, kNoCurrentController,
              c.ReadDoorMachineMode(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDoorMachineMode, (int32_t value), kCurrentDevice, kNoCurrentController,
              c.SetDoorMachineMode(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadConsumeMachineMode, (int32_t* value), kCurrentDevice, kNoCurrentController,
              c.ReadConsumeMachineMode(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetConsumeMachineMode, (int32_t value), kCurrentDevice, kNoCurrentController,
              c.SetConsumeMachineMode(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadAutoCorrectTime, (int32_t * a, int32_t* b, int32_t* cc), kCurrentDevice,
              kNoCurrentController, c.protocol().ReadAutoCorrectTime(a, b, cc), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetAutoCorrectTime, (int32_t a, int32_t b, int32_t cc), kCurrentDevice, kNoCurrentController,
              c.protocol().SetAutoCorrectTime(a, b, cc), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadCardTimeInterval, (int32_t* first, int32_t* second), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadCardTimeInterval(first, second), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetCardTimeInterval, (int32_t first, int32_t second), kCurrentDevice, kNoCurrentController,
              c.protocol().SetCardTimeInterval(first, second), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDeviceWorkTime,
              (int32_t* v1, int32_t* v2, int32_t* v3, int32_t* v4, int32_t* v5, int32_t* v6), kCurrentDevice,
              kNoCurrentController, dapi::ReadWorkTime(c, {v1, v2, v3, v4, v5, v6}), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDeviceWorkTime, (int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5, int32_t v6),
              kCurrentDevice, kNoCurrentController, dapi::WriteWorkTime(c, v1, v2, v3, v4, v5, v6), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetWholeTimeClock, (void), kCurrentDevice, kNoCurrentController, c.SetWholeTimeClock(),
              kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDeviceScheduling, (int32_t* value, uint8_t* block), kCurrentDevice, kNoCurrentController,
              c.protocol().NewReadDeviceScheduling(value, block), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDeviceScheduling, (int32_t value), kCurrentDevice, kNoCurrentController,
              c.protocol().NewSetDeviceScheduling(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDeviceGroupSetup, (char* text), kCurrentDevice, kNoCurrentController,
              c.protocol().NewReadDeviceGroupSetup(text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDeviceGroupSetup, (const char* text), kCurrentDevice, kNoCurrentController,
              c.protocol().NewSetDeviceGroupSetup(text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDeviceCustomMask, (char* text), kCurrentDevice, kNoCurrentController,
              c.protocol().NewReadDeviceCustomMask(text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDeviceCustomMask, (const char* text), kCurrentDevice, kNoCurrentController,
              c.protocol().NewSetDeviceCustomMask(text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDeviceMask, (int32_t, int32_t), kNoDevice, dapi::kNotServed, dapi::kNotServed,
              dapi::kNotServed)
QV_EXPORT_ROW(int32_t, NewSetDeviceMask, (int32_t, int32_t), kNoDevice, dapi::kNotServed, dapi::kNotServed,
              dapi::kNotServed)
QV_EXPORT_ROW(int32_t, NewReadInterfaceParam, (int32_t * a, int32_t* b, int32_t* cc), kCurrentDevice,
              kNoCurrentController, c.protocol().NewReadInterfaceParam(a, b, cc), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetInterfaceParam, (int32_t a, int32_t b, int32_t cc), kCurrentDevice, kNoCurrentController,
              c.protocol().NewSetInterfaceParam(a, b, cc), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadBlockParam, (int32_t* a, int32_t* b, int32_t* cc), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadBlockParam(a, b, cc), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetBlockParam, (int32_t* a, int32_t* b, int32_t* cc), kCurrentDevice, kNoCurrentController,
              c.protocol().SetBlockParam(dapi::ValueOf(a), dapi::ValueOf(b), dapi::ValueOf(cc)), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadRecordWarning, (int32_t* level), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadRecordWarning(level), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetRecordWarning, (int32_t level), kCurrentDevice, kNoCurrentController,
              c.protocol().SetRecordWarning(level), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadClockMark, (int32_t* mark, uint8_t** block, int32_t* blockLength), kCurrentDevice,
              kNoCurrentController, c.protocol().ReadClockMark(mark, block, blockLength), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetClockMark, (int32_t mark, const char* text), kCurrentDevice, kNoCurrentController,
              c.protocol().SetClockMark(mark, text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadClockInResult, (int32_t* kind, char* text), kCurrentDevice, kNoCurrentController,
              c.ReadClockInResult(kind, text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetClockInResult, (const char* text), kCurrentDevice, kNoCurrentController,
              c.SetClockInResult(text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadCardResultType, (int32_t* first, int32_t* second), kCurrentDevice, kNoCurrentController,
              c.protocol().NewReadCardResultType(first, second), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetCardResultType, (int32_t first, int32_t second), kCurrentDevice, kNoCurrentController,
              c.protocol().NewSetCardResultType(first, second), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetCardResult, (int32_t kind, const char* text), kCurrentDevice, kNoCurrentController,
              c.protocol().SetCardResult(kind, text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadCardFormatDirectory, (int32_t* value), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadCardFormatDirectory(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetCardFormatDirectory, (int32_t value), kCurrentDevice, kNoCurrentController,
              c.protocol().SetCardFormatDirectory(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadMFCardPasswordSelect, (int32_t* value), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadMFCardPasswordSelect(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetMFCardPassWordSelect, (int32_t value), kCurrentDevice, kNoCurrentController,
              c.protocol().SetMFCardPassWordSelect(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewWriteICCardPassWord, (int32_t value, const char* firstKey, const char* secondKey),
              kCurrentDevice, kNoCurrentController, c.WriteICCardPassWord(value, firstKey, secondKey), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewControlICCard, (int32_t control, int32_t unused1, int32_t unused2), kCurrentDevice,
              kNoCurrentController, c.protocol().NewControlICCard(control, unused1, unused2), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadRemoteIP,
              (char* address, int32_t* port, uint8_t* mode, uint8_t* rest, int32_t* restLength), kCurrentDevice,
              kNoCurrentController, c.protocol().NewReadRemoteIP(address, port, mode, rest, restLength), kAsCurrent)

// ---- display -----------------------------------------------------------------------------------
QV_EXPORT_ROW(int32_t, NewReadBlackLightDisplayType, (int32_t* type), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadBlackLightDisplayType(type), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetBlackLightDisplayType, (int32_t type), kCurrentDevice, kNoCurrentController,
              c.protocol().SetBlackLightDisplayType(type), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDisplayBackLight, (int32_t* count, void* block), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadDisplayBackLight(count, As<qv::BackLightPeriod>(block)), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDisplayBackLight, (int32_t count, const void* block), kCurrentDevice, kNoCurrentController,
              c.SetDisplayBackLight(count, As<qv::BackLightPeriod>(block)), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDisplayContrast, (int32_t* value), kCurrentDevice, kNoCurrentController,
              c.protocol().NewReadDisplayContrast(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDisplayContrast, (int32_t value), kCurrentDevice, kNoCurrentController,
              c.protocol().NewSetDisplayContrast(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDisplayScreen, (int32_t value, const char* text, int32_t length), kCurrentDevice,
              kNoCurrentController, c.protocol().NewSetDisplayScreen(value, text, length), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDisplayScroll, (int32_t value, const char* text, int32_t length), kCurrentDevice,
              kNoCurrentController, c.protocol().NewSetDisplayScroll(value, text, length), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDisplaySetup, (int32_t page, uint8_t* bytes, int32_t* length), kCurrentDevice,
              kNoCurrentController, c.protocol().ReadDisplaySetup(page, bytes, length), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDisplaySetup, (int32_t page, const uint8_t* bytes, int32_t length), kCurrentDevice,
              kNoCurrentController, c.protocol().SetDisplaySetup(page, bytes, length), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDisplaySetupEx, (int32_t page, char* text), kCurrentDevice, kNoCurrentController,
              c.ReadDisplaySetupEx(page, text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDisplaySetupEx, (int32_t page, const char* text), kCurrentDevice, kNoCurrentController,
              c.SetDisplaySetupEx(page, text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDeviceLoginDisplayString, (char* first, char* second), kCurrentDevice,
              kNoCurrentController, c.protocol().NewReadDeviceLoginDisplayString(first, second), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDeviceLoginDisplayString, (const char* first, const char* second), kCurrentDevice,
              kNoCurrentController, c.protocol().NewSetDeviceLoginDisplayString(first, second), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDeviceLogoBmp, (int32_t index, uint8_t* buffer, int32_t* length), kCurrentDevice,
              kNoCurrentController, c.protocol().NewReadDeviceLogoBmp(index, buffer, length), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDeviceLogoBmp, (int32_t index, const uint8_t* bytes, int32_t length), kCurrentDevice,
              kNoCurrentController, c.protocol().NewSetDeviceLogoBmp(index, bytes, length), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadPowerONDislpyString, (char* text), kCurrentDevice, kNoCurrentController,
              c.protocol().NewReadPowerONDislpyString(text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetPowerONDislpyString, (const char* text), kCurrentDevice, kNoCurrentController,
              c.protocol().NewSetPowerONDislpyString(text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadSchedulingDisplayString, (int32_t* enable, int32_t* option, char* text), kCurrentDevice,
              kNoCurrentController, c.ReadSchedulingDisplayString(enable, option, text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetSchedulingDisplayString, (int32_t enable, int32_t option, const char* text),
              kCurrentDevice, kNoCurrentController, c.SetSchedulingDisplayString(enable, option, text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadTimeDisplayString, (int32_t* selector, char* text), kCurrentDevice, kNoCurrentController,
              c.ReadTimeDisplayString(dapi::ValueOf(selector), text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetTimeDisplayString, (int32_t selector, const char* text), kCurrentDevice,
              kNoCurrentController, c.SetTimeDisplayString(selector, text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadWordBmp, (const char* code, uint8_t** bitmap), kCurrentDevice, kNoCurrentController,
              c.protocol().NewReadWordBmp(code, bitmap, dapi::Discarded{}), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewWriteWordBmp, (const uint8_t* code, const uint8_t* glyph), kCurrentDevice,
              kNoCurrentController, c.protocol().NewWriteWordBmp(code, glyph), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadWordParam, (uint8_t* param, int32_t* value2, int32_t* value3), kCurrentDevice,
              kNoCurrentController, c.protocol().NewReadWordParam(param, value2, value3), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewWriteWordParam, (int32_t param, int32_t value), kCurrentDevice, kNoCurrentController,
              c.protocol().NewWriteWordParam(param, value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewWriteWordPage, (uint32_t address, int32_t flag, const uint8_t* block), kCurrentDevice,
              kNoCurrentController, c.protocol().NewWriteWordPage(address, flag, block), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewDownLoadFontLibrary, (int32_t fontParam, const char* fileName, QvFontProgress progress),
              kCurrentDevice, kNoCurrentController, c.DownLoadFontLibrary(fontParam, fileName, progress), kAsCurrent)

// ---- door, time tables, bells, lamps, outputs ----------------------------------------------
QV_EXPORT_ROW(int32_t, NewReadDoorControlParam, (int32_t door, int32_t* a, int32_t* b, int32_t* cc, int32_t* d),
              kCurrentDevice, kNoCurrentController, c.protocol().ReadDoorControlParam(door, a, b, cc, d), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDoorControlParam, (int32_t door, int32_t a, int32_t b, int32_t cc, int32_t d),
              kCurrentDevice, kNoCurrentController, c.protocol().SetDoorControlParam(door, a, b, cc, d), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDoorLinkageParam, (int32_t door, int32_t* value, int32_t* count, void* block),
              kCurrentDevice, kNoCurrentController,
              c.protocol().ReadDoorLinkageParam(door, value, count, As<qv::DoorLinkageEntry>(block)), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDoorLinkageParam, (int32_t door, int32_t value, int32_t count, const void* block),
              kCurrentDevice, kNoCurrentController,
              c.SetDoorLinkageParam(door, value, count, As<qv::DoorLinkageEntry>(block)), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDoorOpenKind, (int32_t * kind), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadDoorOpenKind(kind), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDoorOpenKind, (int32_t kind), kCurrentDevice, kNoCurrentController,
              c.protocol().SetDoorOpenKind(kind), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDoorReaderEnterType, (int32_t reader, int32_t* type), kCurrentDevice,
              kNoCurrentController, c.protocol().ReadDoorReaderEnterType(reader, type), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDoorReaderEnterType, (int32_t reader, int32_t type), kCurrentDevice, kNoCurrentController,
              c.protocol().SetDoorReaderEnterType(reader, type), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDoorTimeParam, (int32_t door, int32_t* value), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadDoorTimeParam(door, value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDoorTimeParam, (int32_t door, int32_t value), kCurrentDevice, kNoCurrentController,
              c.protocol().SetDoorTimeParam(door, value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadCardArrayOfOpenDoor, (int32_t index, int32_t* value, char* cards), kCurrentDevice,
              kNoCurrentController, c.protocol().ReadCardArrayOfOpenDoor(index, value, cards), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetCardArrayOfOpenDoor, (int32_t index, int32_t value, const char* cards), kCurrentDevice,
              kNoCurrentController, c.SetCardArrayOfOpenDoor(index, value, cards), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadCardCountOfOpenDoor, (int32_t* count), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadCardCountOfOpenDoor(count), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetCardCountOfOpenDoor, (int32_t count), kCurrentDevice, kNoCurrentController,
              c.protocol().SetCardCountOfOpenDoor(count), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewRealControlDoor, (int32_t command), kCurrentDevice, kNoCurrentController,
              c.protocol().RealControlDoor(command), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewRealReadDoorState, (int32_t* state), kCurrentDevice, kNoCurrentController,
              c.protocol().RealReadDoorState(state), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDayProperty, (int32_t* count, void* block), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadDayProperty(count, As<qv::DayPropertyEntry>(block)), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDayProperty, (int32_t count, const void* block), kCurrentDevice, kNoCurrentController,
              c.SetDayProperty(count, As<qv::DayPropertyEntry>(block)), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadWeekProperty, (void* block), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadWeekProperty(As<qv::WeekPropertyEntry>(block)), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetWeekProperty, (const void* block), kCurrentDevice, kNoCurrentController,
              c.SetWeekProperty(As<qv::WeekPropertyEntry>(block)), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadTimeGroup, (int32_t* group, void* block), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadTimeGroup(group, As<qv::TimeGroupEntry>(block)), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetTimeGroup, (int32_t group, const void* block), kCurrentDevice, kNoCurrentController,
              c.SetTimeGroup(group, As<qv::TimeGroupEntry>(block)), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadTimePeriods, (int32_t* count, void* block), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadTimePeriods(count, As<qv::TimePeriodEntry>(block)), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetTimePeriods, (int32_t count, const void* block), kCurrentDevice, kNoCurrentController,
              c.SetTimePeriods(count, As<qv::TimePeriodEntry>(block)), kAsCurrent)
QV_EXPORT_ROW(int32_t, ReadRingTime, (int32_t* count, void* block), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadRing(count, As<qv::BellEntry>(block)), kAsCurrent)
QV_EXPORT_ROW(int32_t, SetRingTime, (int32_t count, const void* block), kCurrentDevice, kNoCurrentController,
              c.SetRingTime(count, As<qv::BellEntry>(block)), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewClearRing, (void), kCurrentDevice, kNoCurrentController, c.ClearRing(), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadStateLampTime, (int32_t* first, int32_t* second), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadStateLampTime(first, second), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetStateLampTime, (int32_t first, int32_t second), kCurrentDevice, kNoCurrentController,
              c.protocol().SetStateLampTime(first, second), kAsCurrent)
QV_EXPORT_ROW(int32_t, ReadDoorParam, (int32_t* first, int32_t* second), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadDoorParam(first, second), kAsCurrent)
QV_EXPORT_ROW(int32_t, SetDoorParam, (int32_t first, int32_t second), kCurrentDevice, kNoCurrentController,
              c.protocol().SetDoorParam(first, second), kAsCurrent)
QV_EXPORT_ROW(int32_t, SetAlarm, (int32_t on), kCurrentDevice, kNoCurrentController, c.SetAlarm(dapi::LowByte(on)),
              kAsCurrent)
QV_EXPORT_ROW(int32_t, Setbuzz, (int32_t on), kCurrentDevice, kNoCurrentController, c.Setbuzz(dapi::LowByte(on)),
              kAsCurrent)

// ---- card lists, name lists and manager cards --------------------------------------------
QV_EXPORT_ROW(int32_t, NewSetAllowedCard,
              (const char* cardFormat, const char* card, const char* empNo, const char* empName), kCurrentDevice,
              kNoCurrentController, c.SetAllowedCard(cardFormat, card, empNo, empName), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetBlackCard,
              (const char* cardFormat, const char* card, const char* empNo, const char* empName), kCurrentDevice,
              kNoCurrentController, c.SetBlackCard(cardFormat, card, empNo, empName), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetAllowedCardEx,
              (const char* cardFormat, int32_t timeGroup, const char* start, const char* end, const char* card,
               const char* empNo, const char* empName),
              kCurrentDevice, kNoCurrentController,
              c.SetAllowedCardEx(cardFormat, timeGroup, start, end, card, empNo, empName), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetBlackCardEx,
              (const char* cardFormat, int32_t timeGroup, const char* start, const char* end, const char* card,
               const char* empNo, const char* empName),
              kCurrentDevice, kNoCurrentController,
              c.SetBlackCardEx(cardFormat, timeGroup, start, end, card, empNo, empName), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDoorPassCard,
              (const char* cardFormat, int32_t timeGroup, const char* start, const char* end, const char* card,
               const char* empNo, const char* empName),
              kCurrentDevice, kNoCurrentController,
              c.SetDoorPassCard(cardFormat, timeGroup, start, end, card, empNo, empName), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewDownLoadCardListOfCustom,
              (const char* cardFormat, int32_t listFlag, int32_t timeGroup, const char* start, const char* end,
               const char* cards, const char* empNos, const char* empNames, const char* custom1, const char* custom2,
               const char* custom3, const char* custom4),
              kCurrentDevice, kNoCurrentController,
              c.DownLoadCardListOfCustom(cardFormat, listFlag, timeGroup, start, end, cards, empNos, empNames, custom1,
                                         custom2, custom3, custom4),
              kAsCurrent)
QV_EXPORT_ROW(int32_t, NewDeleteAllowedCard, (const char* card), kCurrentDevice, kNoCurrentController,
              c.DeleteAllowedCard(card), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewDeleteBlackCard, (const char* card), kCurrentDevice, kNoCurrentController,
              c.DeleteBlackCard(card), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewDeleteDoorPassCard, (const char* card), kCurrentDevice, kNoCurrentController,
              c.DeleteDoorPassCard(card), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewDeleteAllowCharge, (const char* card), kCurrentDevice, kNoCurrentController,
              c.DeleteAllowCharge(card), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewDeleteAllCardByEmpID, (const char* empNo), kCurrentDevice, kNoCurrentController,
              c.DeleteAllCardByEmpID(empNo), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewDeleteAllAllowedCard, (void), kCurrentDevice, kNoCurrentController, c.DeleteAllAllowedCard(),
              kAsCurrent)
QV_EXPORT_ROW(int32_t, NewDeleteAllBlackCard, (void), kCurrentDevice, kNoCurrentController, c.DeleteAllBlackCard(),
              kAsCurrent)
QV_EXPORT_ROW(int32_t, NewDeleteAllAllowCharge, (void), kCurrentDevice, kNoCurrentController, c.DeleteAllAllowCharge(),
              kAsCurrent)
QV_EXPORT_ROW(int32_t, NewDeleteAllCard, (void), kCurrentDevice, kNoCurrentController, c.DeleteAllCard(), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewClearAllReadCard, (void), kCurrentDevice, kNoCurrentController, c.ClearAllReadCard(),
              kAsCurrent)
QV_EXPORT_ROW(int32_t, NewDownLoadNameList, (int32_t count, const TNameListEntry* block), kCurrentDevice,
              kNoCurrentController, dapi::DownLoadNameListBlock(c, count, block), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDeviceListCard, (int32_t, int32_t start, int32_t* count, TNameListEntry* block),
              kCurrentDevice, kNoCurrentController, c.ReadDeviceListCard(count, start, block), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewNameListDownLoad,
              (int32_t count, int32_t totalLength, int32_t listValue, const char* format, const TNameListItem* items,
               int32_t highestIndex),
              kCurrentDevice, kNoCurrentController,
              dapi::NameListItems(c, count, totalLength, listValue, format, items, highestIndex), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadListCardSaveParam,
              (int32_t* first, int32_t* count1, int32_t* count2, int32_t* count3, int32_t* count4), kCurrentDevice,
              kNoCurrentController, c.protocol().ReadListCardTotal(first, count1, count2, count3, count4), kAsCurrent)
QV_EXPORT_ROW(int32_t, ReadListCardCount,
              (int32_t* first, int32_t* count1, int32_t* count2, int32_t* count3, int32_t* count4), kCurrentDevice,
              kNoCurrentController, c.protocol().ReadListCardTotal(first, count1, count2, count3, count4), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetListCardMaxCount, (int32_t* maximum), kCurrentDevice, kNoCurrentController,
              c.protocol().SetListCardTotal(maximum), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetManagerCardEx, (int32_t group, int32_t kind, const char* cardHex, const char* passwordHex),
              kCurrentDevice, kNoCurrentController, c.protocol().SetManagerCardEx(group, kind, cardHex, passwordHex),
              kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadManagerCard, (int32_t group, int32_t* kind, char* text), kCurrentDevice,
              kNoCurrentController, c.ReadManagerCard(group, kind, text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadManagerCardEx, (int32_t group, int32_t* kind, uint8_t* card), kCurrentDevice,
              kNoCurrentController, c.protocol().ReadManagerCardEx(group, kind, card), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewTestListCard, (const char* card, char** answerBits, int32_t* value, uint8_t** block),
              kCurrentDevice, kNoCurrentController, c.TestListCard(card, answerBits, value, block), kAsCurrent)

// ---- record and name-list formats ------------------------------------------------------------
QV_EXPORT_ROW(int32_t, NewReadRecordReturnFormat, (int32_t* length, char* format), kCurrentDevice, kNoCurrentController,
              c.ReadRecordReturnFormat(length, format), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetRecordReturnFormat, (int32_t length, const char* format), kCurrentDevice,
              kNoCurrentController, c.SetRecordReturnFormat(length, format), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadRecordSaveFormat, (int32_t* length, char* format), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadRecordSaveFormat(length, format), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetRecordSaveFormat, (const char* format, int32_t length), kCurrentDevice,
              kNoCurrentController, c.SetRecordSaveFormat(format, length), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadListCardSaveFormat, (int32_t* length, char* format), kCurrentDevice, kNoCurrentController,
              c.ReadListCardSaveFormat(length, format), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetListCardSaveForamt, (const char* format, int32_t length), kCurrentDevice,
              kNoCurrentController, c.SetListCardSaveFormat(format, length), kAsCurrent)

// ---- records and real-time records -----------------------------------------------------------
QV_EXPORT_ROW(int32_t, NewReadClockRecordTotal, (int32_t* first, int32_t* second), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadDeviceRecordTotal(first, second), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadRecord,
              (int32_t kind, int32_t* count, int32_t* start, int32_t* recordLength, uint8_t* records), kCurrentDevice,
              kNoCurrentController, c.ReadRecord(kind, count, start, recordLength, records), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewBatchReadRecord,
              (const char* format, int32_t* count, TDeviceRecordBlock* block, int32_t take), kCurrentDevice,
              kNoCurrentController, dapi::BatchReadRecords(c, format, count, block, take), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewBatchReadDelRecord,
              (const char* format, int32_t mode, int32_t* count, TDeviceRecordBlock* block), kCurrentDevice,
              kNoCurrentController, c.BatchReadDelRecord(format, mode, count, block), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadRecordNotDel,
              (const char* format, int32_t start, int32_t* count, TDeviceRecordBlock* block), kCurrentDevice,
              kNoCurrentController, c.ReadRecordBlock(format, start, count, block), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewDelRecord, (int32_t mode, int32_t count), kCurrentDevice, kNoCurrentController,
              c.DelRecord(mode, count), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadLastCard, (TDeviceRecord* record), kCurrentDevice, kNoCurrentController,
              c.ReadLastCard(record), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewRealReadRecord, (uint8_t* present, void* record), kCurrentDevice, kNoCurrentController,
              c.RealReadRecord(present, As<qv::TRealTimeRecord>(record)), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewRealFeedBack,
              (int32_t kind, const char* message, const char* card, int32_t a, int32_t b, int32_t cc), kCurrentDevice,
              kNoCurrentController, c.RealFeedBack(kind, message, card, a, b, cc), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewRealtimeBack,
              (const char* card, int32_t kind, int32_t value1, int32_t value2, int32_t value3), kCurrentDevice,
              kNoCurrentController, c.protocol().NewRealtimeBack(card, kind, value1, value2, value3), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewRealtimeContranmitQry, (QvRealTimeQuery* record), kCurrentDevice, kNoCurrentController,
              c.protocol().NewRealtimeContranmitQry(reinterpret_cast<qv::TRealTimeQueryRecord*>(record)), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadRealTimeCardType, (int32_t* type), kCurrentDevice, kNoCurrentController,
              c.protocol().NewReadRealTimeCardType(type), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetRealTimeCardType, (int32_t type), kCurrentDevice, kNoCurrentController,
              c.protocol().NewSetRealTimeCardType(type), kAsCurrent)

// ---- consumption terminals -------------------------------------------------------------------
QV_EXPORT_ROW(int32_t, NewConsumeMachineDeductMoney, (int32_t amount, int32_t* status), kCurrentDevice,
              kNoCurrentController, c.protocol().ConsumeMachineDeductMoney(amount, status), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadConsumeFixPrice, (int32_t* price), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadConsumeFixPrice(price), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetConsumeFixPrice, (int32_t price), kCurrentDevice, kNoCurrentController,
              c.protocol().SetConsumeFixPrice(price), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadPriceOfmenu, (int32_t* prices), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadPriceOfmenu(prices), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetPriceOfmenu, (const int32_t* prices), kCurrentDevice, kNoCurrentController,
              c.protocol().SetPriceOfmenu(dapi::CopiedTable<int32_t, dapi::kMenuPrices>(prices).get()), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadSpanTimeofPrice, (void* block, int32_t* count), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadSpanTimeofPrice(As<qv::PriceSpanEntry>(block), count), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetSpanTimeofPrice, (const void* block, int32_t count), kCurrentDevice, kNoCurrentController,
              dapi::SetSpanTimes(c, block, count), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadConsumeTimeSpan, (void* block), kCurrentDevice, kNoCurrentController,
              c.protocol().NewReadConsumeTimeSpan(As<qv::ConsumeTimeSpan>(block)), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetConsumeTimeSpan, (int32_t a, int32_t b, int32_t cc, int32_t d, int32_t e), kCurrentDevice,
              kNoCurrentController, c.protocol().NewSetConsumeTimeSpan(a, b, cc, d, e), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadConsumeTimes, (int32_t* times), kCurrentDevice, kNoCurrentController,
              c.protocol().NewReadConsumeTimes(times), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetConsumeTimes, (int32_t times), kCurrentDevice, kNoCurrentController,
              c.protocol().NewSetConsumeTimes(times), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDayConsumelimit, (int32_t* limit), kCurrentDevice, kNoCurrentController,
              c.protocol().NewReadDayConsumelimit(limit), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDayConsumelimit, (int32_t limit), kCurrentDevice, kNoCurrentController,
              c.protocol().NewSetDayConsumelimit(limit), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadperConsumelimit, (int32_t* limit), kCurrentDevice, kNoCurrentController,
              c.protocol().NewReadperConsumelimit(limit), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetperConsumelimit, (int32_t limit), kCurrentDevice, kNoCurrentController,
              c.protocol().NewSetperConsumelimit(limit), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewGetConsumetimeParam, (int32_t* a, int32_t* b), kCurrentDevice, kNoCurrentController,
              c.protocol().NewGetConsumetimeParam(a, b), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetConsumetimeParam, (int32_t a, int32_t b), kCurrentDevice, kNoCurrentController,
              c.protocol().NewSetConsumetimeParam(a, b), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewGetWorkModelSta, (int32_t* a, int32_t* b), kCurrentDevice, kNoCurrentController,
              c.protocol().NewGetWorkModelSta(a, b), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewGetCurrentWorkModelSta, (int32_t* a, int32_t* b), kCurrentDevice, kNoCurrentController,
              c.protocol().NewGetCurrentWorkModelSta(a, b), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetWorkModelSta, (int32_t a, int32_t b), kCurrentDevice, kNoCurrentController,
              c.protocol().NewSetWorkModelSta(a, b), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadConsumeCardNoMode, (int32_t* mode), kCurrentDevice, kNoCurrentController,
              c.protocol().NewReadConsumeCardNoMode(mode), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetConsumeCardNoMode, (int32_t mode), kCurrentDevice, kNoCurrentController,
              c.protocol().NewSetConsumeCardNoMode(mode), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadEnterpriseClockId, (void* block), kCurrentDevice, kNoCurrentController,
              c.protocol().ReadEnterpriseClockId(As<qv::EnterpriseClockId>(block)), kAsCurrent)
QV_EXPORT_ROW(
    int32_t, NewSetEnterpriseClockId, (const void* block), kCurrentDevice, kNoCurrentController,
    c.protocol().SetEnterpriseClockId(dapi::CopiedTable<qv::EnterpriseClockId, qv::kEnterpriseClockIds>(block).get()),
    kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadCardContrParam,
              (int32_t selector, int32_t* v1, int32_t* v2, int32_t* v3, int32_t* v4, int32_t* v5, int32_t* v6,
               int32_t* v7),
              kCurrentDevice, kNoCurrentController, dapi::ReadCardControl(c, selector, {v1, v2, v3, v4, v5, v6, v7}),
              kAsCurrent)
QV_EXPORT_ROW(
    int32_t, NewSetCardContrParam, (int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5, int32_t v6, int32_t v7),
    kCurrentDevice, kNoCurrentController,
    c.protocol().NewSetCardContrParam(std::array<int32_t, dapi::kCardControlValues>{v1, v2, v3, v4, v5, v6, v7}.data()),
    kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadClockAIDData, (QvAidRecord* records), kCurrentDevice, kNoCurrentController,
              dapi::ReadAidRecords(c, records), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetClockAIDData,
              (int32_t index, int32_t length, int32_t byte1, int32_t byte2, const uint16_t* text1,
               const uint16_t* text2),
              kCurrentDevice, kNoCurrentController,
              c.protocol().SetClockAIDData(index, length, byte1, byte2, reinterpret_cast<const char16_t*>(text1),
                                           reinterpret_cast<const char16_t*>(text2)),
              kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadSoundSet, (int32_t* a, int32_t* b, int32_t* cc), kCurrentDevice, kNoCurrentController,
              c.protocol().NewReadSoundSet(a, b, cc), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetSoundSet, (int32_t a, int32_t b, int32_t cc), kCurrentDevice, kNoCurrentController,
              c.protocol().NewSetSoundSet(a, b, cc), kAsCurrent)

// ---- card security ---------------------------------------------------------------------------
QV_EXPORT_ROW(int32_t, NewReadAuthorMode, (int32_t* mode), kCurrentDevice, kNoCurrentController,
              c.protocol().NewReadAuthorMode(mode), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetAuthorMode, (int32_t mode), kCurrentDevice, kNoCurrentController,
              c.protocol().NewSetAuthorMode(mode), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadClockKeyAuth, (int32_t* value), kCurrentDevice, kNoCurrentController,
              c.protocol().NewReadClockKeyAuth(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetClockKeyAuth, (int32_t value), kCurrentDevice, kNoCurrentController,
              c.protocol().SetClockKeyAuth(value), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetCPUCardKeySeed, (const char* firstHex, const char* secondHex), kCurrentDevice,
              kNoCurrentController, c.protocol().SetCPUCardKeySeed(firstHex, secondHex), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadCPUTransactionFileInfo, (int32_t* file, int32_t* value, char* hexText, int32_t* length),
              kCurrentDevice, kNoCurrentController,
              c.protocol().NewReadCPUTransactionFileInfo(file, value, hexText, length), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetCPUTransactionFileInfo, (int32_t file, int32_t value, const char* hexText, int32_t unused),
              kCurrentDevice, kNoCurrentController,
              c.protocol().NewSetCPUTransactionFileInfo(file, value, hexText, unused), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewsetStaticAuthor, (int32_t selector, int32_t count, const char* keyHex), kCurrentDevice,
              kNoCurrentController, c.protocol().NewsetStaticAuthor(selector, count, keyHex), kAsCurrent)
