/*
 * Stands in for the device API with plain functions that record each call as text and answer with
 * values a test has set. The constructor puts them into the api_ table; a plain function pointer
 * carries no object, so each function finds the current FakeDeviceApi through a file-level
 * pointer. A call is logged first and then handed to the test's hook if one is set, which replaces
 * everything after it. Otherwise NextResult supplies the queued or standing result, and outs
 * supplies the values written through the caller's pointers.
 */
#include "fake_device_api.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "text/gbk_text.h"

namespace qv::setuptool::testing {
namespace {

// Set by the constructor and cleared by the destructor; the functions below may be called only in
// between.
FakeDeviceApi* live = nullptr;

// Argument forms of the call log.
std::string Arg(int32_t v) { return std::to_string(v); }
std::string Arg(uint32_t v) { return std::to_string(v); }
// Chosen for const char* alone, whose GBK bytes are logged as quoted text. A writable char* is an
// output buffer with nothing to read yet and goes to the pointer template below.
std::string Arg(const char* v) { return v ? "\"" + text::FromGbk(v) + "\"" : "null"; }
// An address changes from run to run, so the log tells only whether a pointer was passed, which
// keeps expected call texts stable.
template <typename T>
std::string Arg(T* v) {
  return v ? "&" : "null";
}
std::string Arg(const QvConnectParams& p) {
  return "{id " + std::to_string(p.clockId) + ", com " + std::to_string(p.comPort) + ", baud " +
         std::to_string(p.baudRate) + ", " + Arg(p.address) + ":" + std::to_string(p.netPort) + ", kind " +
         std::to_string(p.linkKind) + "}";
}

// Builds the log text, for example CallClock(7, 1) from the name and two integers. The Arg
// overloads must stand above this template, since one for a built-in type declared later would not
// be found.
template <typename... A>
std::string Call(std::string_view name, const A&... args) {
  std::string text(name);
  text += '(';
  bool first = true;
  ((text += (first ? "" : ", ") + Arg(args), first = false), ...);
  return text + ')';
}

// Logs the call, then runs the hook when one is set; otherwise returns the next result.
#define QV_FAKE_BODY(name, ...)                                          \
  FakeDeviceApi& fake = FakeDeviceApi::Live();                           \
  fake.Log(Call(#name __VA_OPT__(, ) __VA_ARGS__));                      \
  if (fake.hooks.name) return fake.hooks.name(__VA_ARGS__);

int32_t FakeOpenCommPort(int32_t port, int32_t baud) {
  QV_FAKE_BODY(OpenCommPort, port, baud)
  return fake.NextResult("OpenCommPort");
}
int32_t FakeOpenClientSocket(const char* ip, int32_t port) {
  QV_FAKE_BODY(OpenClientSocket, ip, port)
  return fake.NextResult("OpenClientSocket");
}
QvBool FakeSelectCommStyle(int32_t style) {
  QV_FAKE_BODY(SelectCommStyle, style)
  return fake.NextResult("SelectCommStyle");
}
QvBool FakeCallClock(int32_t handle, int32_t clock_id) {
  QV_FAKE_BODY(CallClock, handle, clock_id)
  return fake.NextResult("CallClock");
}
// Returns nothing, so there is no result to queue for it: a test sees it in the log or through its
// hook.
void FakeUnCallClock(int32_t handle) {
  QV_FAKE_BODY(UnCallClock, handle)
}
int32_t FakeClosePortHandle(int32_t handle) {
  QV_FAKE_BODY(ClosePortHandle, handle)
  return fake.NextResult("ClosePortHandle");
}
QvBool FakeReadClockTime(int32_t handle, double* time) {
  QV_FAKE_BODY(ReadClockTime, handle, time)
  const int32_t result = fake.NextResult("ReadClockTime");
  // Nonzero is success for this export, so a scripted failure leaves the caller's variable as it
  // was.
  if (result != 0 && time) *time = fake.outs.clock_time;
  return result;
}
QvBool FakeSearchLanDevice(void* records, int32_t* count) {
  QV_FAKE_BODY(SearchLanDevice, records, count)
  if (records) {
    // Clears the full size whatever the scripted data, so the caller's buffer must hold
    // QV_LAN_SEARCH_BUFFER_SIZE bytes. Longer data is cut off at that size.
    std::memset(records, 0, QV_LAN_SEARCH_BUFFER_SIZE);
    std::memcpy(records, fake.outs.search.data(), std::min<size_t>(fake.outs.search.size(), QV_LAN_SEARCH_BUFFER_SIZE));
  }
  // The count is set separately from the record bytes, so a test has to keep the two in step. Both
  // are written even when the result is a failure.
  if (count) *count = fake.outs.search_count;
  return fake.NextResult("SearchLanDevice");
}
int32_t FakeReadLanIPAndMac_4G(int32_t handle, char** ip, char** mask, char** gateway, int32_t* port1,
                               int32_t* port2, int32_t* setting, char** mac) {
  QV_FAKE_BODY(ReadLanIPAndMac_4G, handle, ip, mask, gateway, port1, port2, setting, mac)
  const int32_t result = fake.NextResult("ReadLanIPAndMac_4G");
  // Here 0 is success, and a failure leaves every output untouched. The four texts are heap copies
  // made by strdup, so whoever receives them has to release them with free().
  if (result == 0) {
    *ip = strdup(fake.outs.ip.c_str());
    *mask = strdup(fake.outs.mask.c_str());
    *gateway = strdup(fake.outs.gateway.c_str());
    *port1 = fake.outs.port1;
    *port2 = fake.outs.port2;
    *setting = fake.outs.setting;
    *mac = strdup(fake.outs.mac.c_str());
  }
  return result;
}
int32_t FakeSetK20StaticIP(int32_t handle, int32_t clock_id, const char* ip, const char* mask, const char* gateway,
                           int32_t port, int32_t port2, int32_t setting, const char* mac) {
  QV_FAKE_BODY(SetK20StaticIP, handle, clock_id, ip, mask, gateway, port, port2, setting, mac)
  return fake.NextResult("SetK20StaticIP");
}
// The progress callback is not called from here; a test that needs progress reports has to make
// them from its hook.
int32_t FakeUpgradeProgram(QvConnectParams params, const char* file, QvUpgradeProgress progress) {
  QV_FAKE_BODY(UpgradeProgram, params, file, progress)
  return fake.NextResult("UpgradeProgram");
}
int32_t FakeReadRecordReturnFormat(int32_t handle, int32_t* length, char* format) {
  QV_FAKE_BODY(ReadRecordReturnFormat, handle, length, format)
  if (length) *length = fake.outs.record_length;
  // At most 1,023 bytes and the terminator are written, so the caller's buffer needs 1,024 bytes.
  if (format) std::snprintf(format, 1024, "%s", fake.outs.record_format.c_str());
  return fake.NextResult("ReadRecordReturnFormat");
}
// Reports an empty batch and leaves the records untouched; a test that wants records supplies them
// through the hook.
int32_t FakeBatchReadDelRecordEx(int32_t handle, const char* format, int32_t mode, int32_t* count,
                                 TDeviceRecordBlock* records) {
  QV_FAKE_BODY(BatchReadDelRecordEx, handle, format, mode, count, records)
  if (count) *count = 0;
  return fake.NextResult("BatchReadDelRecordEx");
}
// Reports zero bytes and sets neither the block nor the check value, so memory contents have to
// come from a hook.
int32_t FakePrivateReadMemory(int32_t handle, int32_t area, uint32_t address, int32_t* length, uint8_t** block,
                              uint8_t* check) {
  QV_FAKE_BODY(PrivateReadMemory, handle, area, address, length, block, check)
  if (length) *length = 0;
  return fake.NextResult("PrivateReadMemory");
}
int32_t FakeReadSerial(char* buffer, int32_t handle) {
  QV_FAKE_BODY(ReadSerial, buffer, handle)
  if (buffer) std::snprintf(buffer, QV_SERIAL_TEXT_SIZE, "%s", fake.outs.serial.c_str());
  return fake.NextResult("ReadSerial");
}
int32_t FakeSetSerial(int32_t handle, intptr_t value) {
  // The value is the address of the 1,024-byte serial buffer: the log shows its text.
  FakeDeviceApi& fake = FakeDeviceApi::Live();
  // The cast selects the text form of Arg, so the buffer must end in a zero byte; a value of 0 is
  // logged as null.
  fake.Log(Call("SetSerial", handle, reinterpret_cast<const char*>(value)));
  if (fake.hooks.SetSerial) return fake.hooks.SetSerial(handle, value);
  return fake.NextResult("SetSerial");
}
QvBool FakeClearAllReadCard(int32_t handle, int32_t mode) {
  QV_FAKE_BODY(ClearAllReadCard, handle, mode)
  return fake.NextResult("ClearAllReadCard");
}
int32_t FakeClearAllNamelist(int32_t handle) {
  QV_FAKE_BODY(ClearAllNamelist, handle)
  return fake.NextResult("ClearAllNamelist");
}
QvBool FakeInitK20(int32_t handle, int32_t kind) {
  QV_FAKE_BODY(InitK20, handle, kind)
  return fake.NextResult("InitK20");
}
int32_t FakeGetTypeAndMode(int32_t handle, int32_t* value) {
  QV_FAKE_BODY(GetTypeAndMode, handle, value)
  const int32_t result = fake.NextResult("GetTypeAndMode");
  // Filled in on success only, which is 0 for this export.
  if (result == 0 && value) *value = fake.outs.type_and_mode;
  return result;
}
// Does not change outs.type_and_mode: a later GetTypeAndMode still gives the value the test put
// there.
int32_t FakeSetTypeAndMode(int32_t handle, int32_t value) {
  QV_FAKE_BODY(SetTypeAndMode, handle, value)
  return fake.NextResult("SetTypeAndMode");
}

// Success as each export reports it: a link handle, true, or 0.
const std::map<std::string, int32_t, std::less<>> kSuccess = {
    {"OpenCommPort", 7},        {"OpenClientSocket", 7},   {"SelectCommStyle", 1},
    {"CallClock", 1},           {"ClosePortHandle", 1},    {"ReadClockTime", 1},
    {"SearchLanDevice", 1},     {"ReadLanIPAndMac_4G", 0}, {"SetK20StaticIP", 0},
    {"UpgradeProgram", 0},      {"ReadRecordReturnFormat", 0}, {"BatchReadDelRecordEx", 0},
    {"PrivateReadMemory", 0},   {"ReadSerial", 0},         {"SetSerial", 1},
    {"ClearAllReadCard", 1},    {"ClearAllNamelist", 0},   {"InitK20", 1},
    {"GetTypeAndMode", 0},      {"SetTypeAndMode", 0},
};

}  // namespace

// Each object starts with its own copy of the success values, so Always() in one test does not
// affect the next. A second live object throws before the pointer is replaced, and as its
// destructor then does not run, the first one stays usable.
FakeDeviceApi::FakeDeviceApi() : standing_(kSuccess.begin(), kSuccess.end()) {
  if (live) throw std::logic_error("one FakeDeviceApi at a time");
  live = this;
#define QV_FAKE_POINTER(name) api_.name = &Fake##name;
  QV_TICKBENCH_EXPORTS(QV_FAKE_POINTER)
#undef QV_FAKE_POINTER
}

FakeDeviceApi::~FakeDeviceApi() { live = nullptr; }

FakeDeviceApi& FakeDeviceApi::Live() { return *live; }

// Adds to the queue, so repeated calls continue the sequence. With {0, 1} for CallClock the first
// call gets 0, the second 1, and later ones the standing result.
void FakeDeviceApi::Return(std::string_view name, std::initializer_list<int32_t> results) {
  auto& queue = scripted_[std::string(name)];
  queue.insert(queue.end(), results.begin(), results.end());
}

// Replaces the result used once the queue is empty; results already queued by Return() still come
// first.
void FakeDeviceApi::Always(std::string_view name, int32_t result) { standing_[std::string(name)] = result; }

int32_t FakeDeviceApi::NextResult(std::string_view name) {
  if (auto it = scripted_.find(name); it != scripted_.end() && !it->second.empty()) {
    const int32_t result = it->second.front();
    it->second.erase(it->second.begin());
    return result;
  }
  auto it = standing_.find(name);
  // A name without a standing result gives 0, which is success for some exports and failure for
  // others.
  return it != standing_.end() ? it->second : 0;
}

std::vector<std::string> FakeDeviceApi::CallsTo(std::string_view name) const {
  std::vector<std::string> found;
  // The opening bracket makes the whole name match, so a name that is merely the beginning of
  // another does not collect its calls.
  const std::string prefix = std::string(name) + "(";
  for (const std::string& c : calls_)
    if (c.starts_with(prefix)) found.push_back(c);
  return found;
}

}  // namespace qv::setuptool::testing
