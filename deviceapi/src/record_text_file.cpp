// The record text file of a current-protocol device: every stored record, read block by block
// without removing it, as one tab-separated line in the first-generation record's terms.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/public_func.h"
#include "common/result_codes.h"
#include "driver_controller.h"
#include "platform/settings.h"
#include "record_block_reads.h"
#include "record_text_line.h"

namespace qv::deviceapi {
namespace {

template <size_t N>
std::string_view FieldText(const char (&field)[N], size_t limit = N) {
  // A view into the record, cut at the first NUL or at the limit; a full field needs no NUL.
  return std::string_view(field, strnlen(field, std::min(N, limit)));
}

std::filesystem::path RecordFilePath(std::string_view name) {
  const std::filesystem::path given(name);
  // A relative name lands under the data directory, not the current one.
  return given.is_absolute() ? given : platform::DataDir() / given;
}

}  // namespace

std::string RecordTextLine(const TAllRecord& record) {
  // Unsigned so that the shift and masks work on plain bits: flags 52 (0x34) give the columns 4
  // and 3.
  const uint32_t flags = static_cast<uint32_t>(record.ResultFlags);
  std::string line(FieldText(record.CardNo));
  line += '\t';
  line += FieldText(record.DateTime, 14);
  line += '\t' + std::to_string(record.ClockId);
  line += '\t' + std::to_string(flags & 0xF);
  line += '\t' + std::to_string((flags >> 4) & 3);
  // A line thus has five columns, or eight when the balance is not zero.
  if (record.BalanceAfter != 0) {
    line += '\t' + std::to_string(static_cast<uint32_t>(record.ExtraResult));
    line += '\t' + std::to_string(static_cast<uint32_t>(record.ValueB));
    line += '\t' + std::to_string(static_cast<uint32_t>(record.BalanceAfter));
  }
  return line;
}

int32_t DriverController::WriteRecordTextFile(int32_t, const char* file_name, int32_t, int32_t,
                                              RecordFileCallback on_record) {
  const std::string_view name = file_name != nullptr ? std::string_view(file_name) : std::string_view();
  // Without a name nothing is written, and the walk serves the callback alone.
  const std::filesystem::path file = name.empty() ? std::filesystem::path() : RecordFilePath(name);
  return WalkStoredRecords([&](const TAllRecord& record, int32_t written, int32_t stored) -> std::optional<int32_t> {
    // The host is told before the line is appended, so it has seen the record even if writing
    // fails.
    if (on_record != nullptr) on_record(written, stored, &record, 0);
    if (file.empty()) return std::nullopt;
    const Result appended = PublicFunc::AppendLine(RecordTextLine(record), file);
    // A failed append hands its code back to the walk; an empty result means the record was
    // handled.
    if (appended != kOk) return AsFailure(appended);
    return std::nullopt;
  });
}

}  // namespace qv::deviceapi
