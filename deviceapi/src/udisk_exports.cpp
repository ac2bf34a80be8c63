// The U-disk exports: a name-list file written in three calls (create, one call per entry,
// close) by the one writer the library holds, and the conversion of a file a device wrote into
// a text file.
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include "common/guard.h"
#include "common/result_codes.h"
#include "deviceapi/quorvanex.h"
#include "platform/file_io.h"
#include "udisk_file.h"

namespace qv::deviceapi::udisk {
namespace {

// The file being written; calls from several threads take turns.
std::mutex g_writer_mutex;
// The state that the three writing exports share: null means no file is open, and write and close
// then answer kBadParameter. Touch it only with g_writer_mutex held.
std::unique_ptr<TUDiskOperator> g_writer;
// Atomic because UDiskToFile and SetUDiskClock use it without taking the writer's mutex.
std::atomic<NowFunction> g_clock{std::chrono::system_clock::now};

// The whole file, or false when it cannot be read.
bool ReadWholeFile(const char* path, Bytes& bytes) {
  // The error_code overload turns a missing or unreachable path into false instead of an
  // exception; a directory is refused as well.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

int32_t WriteTextFile(const char* path, const std::string& text) {
  const std::filesystem::path target(path);
  std::error_code error;
  // A bare name such as "out.txt" has no parent path, so nothing is created and `error` stays
  // clear.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
  if (error) return kWriteError;
  return qv::platform::ReplaceWholeFile(target, text) == qv::platform::FileError::kNone ? kOk : kWriteError;
}

}  // namespace

// Returns the clock that was in use, so a caller can put it back later; null selects the system
// clock.
NowFunction SetUDiskClock(NowFunction now) {
  return g_clock.exchange(now != nullptr ? now : std::chrono::system_clock::now);
}

NowFunction UDiskClock() { return g_clock.load(); }

}  // namespace qv::deviceapi::udisk

using namespace qv::deviceapi::udisk;

QUORVANEX_API(int32_t)
UDiskCreateNameListFile(int32_t serialLow, int32_t serialHigh, const char* drive, int32_t deviceNumber,
                        int32_t entryLength, const char* format, uint8_t listValue, const char* rootFolder) {
  (void)drive;
  return qv::Guarded<int32_t>(qv::kBadParameter, [&]() -> int32_t {
    const std::lock_guard lock(g_writer_mutex);
    // A file left open by an earlier create stays unfinished.
    g_writer.reset();
    // These checks run after the reset, so a refused create also ends the earlier file: writes
    // fail until a create succeeds.
    if (format == nullptr || rootFolder == nullptr) return qv::kBadParameter;
    NameListFileSpec spec;
    // Going through uint32_t keeps a negative low half from spreading its sign into the high half:
    // high 1 and low -1 give 0x1FFFFFFFF.
    spec.serial = uint64_t{static_cast<uint32_t>(serialHigh)} << 32 | static_cast<uint32_t>(serialLow);
    spec.device_number = deviceNumber;
    spec.entry_length = entryLength;
    spec.list_value = listValue;
    if (FileFormatOfText(format, spec.format) != qv::kOk) return qv::kBadParameter;
    auto writer = std::make_unique<TUDiskOperator>();
    const int32_t result = writer->CreateNameListFile(spec, rootFolder, LocalCalendar(UDiskClock()));
    // The writer is published only once its file is ready, so UDiskWriteNameList never meets a
    // half-created one.
    if (result == qv::kOk) g_writer = std::move(writer);
    return result;
  });
}

QUORVANEX_API(int32_t) UDiskWriteNameList(TNameListEntry entry) {
  return qv::Guarded<int32_t>(qv::kBadParameter, [&]() -> int32_t {
    const std::lock_guard lock(g_writer_mutex);
    if (!g_writer) return qv::kBadParameter;
    return g_writer->WriteNameList(entry);
  });
}

QUORVANEX_API(int32_t) UDiskCloseFile(void) {
  return qv::Guarded<int32_t>(qv::kBadParameter, [&]() -> int32_t {
    const std::lock_guard lock(g_writer_mutex);
    if (!g_writer) return qv::kBadParameter;
    const int32_t result = g_writer->CloseFile();
    // Dropped after a failed close too; a second close answers kBadParameter.
    g_writer.reset();
    return result;
  });
}

QUORVANEX_API(int32_t) UDiskToFile(const char* udiskFile, const char* textFile) {
  return qv::Guarded<int32_t>(qv::kFunctionFailed, [&]() -> int32_t {
    if (udiskFile == nullptr || textFile == nullptr) return qv::kBadParameter;
    qv::Bytes bytes;
    if (!ReadWholeFile(udiskFile, bytes)) return qv::kFileMissing;
    std::string text;
    TFileHead head;
    const int32_t result = FileToText(bytes, text, head, UDiskClock());
    if (result != qv::kOk) return result;
    // Reached only when the whole file converted, so a bad input leaves an existing text file
    // alone.
    return WriteTextFile(textFile, text);
  });
}
