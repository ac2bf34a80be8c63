// The record text file of a current-protocol device: every stored record, read block by block
// without removing it, as one tab-separated line in the first-generation record's terms.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/public_func.h"
#include "common/result_codes.h"
#include "driver_controller.h"
#include "platform/settings.h"
#include "record_conversion.h"
#include "record_text_line.h"

namespace qv::deviceapi {
namespace {

constexpr int32_t kTotalsNotRead = -1;

template <size_t N>
std::string_view FieldText(const char (&field)[N], size_t limit = N) {
  return std::string_view(field, strnlen(field, std::min(N, limit)));
}

// Failures are negative whatever sign their code has, so no failure reads as records written.
int32_t AsFailure(int32_t code) { return code < 0 ? code : -code; }

std::filesystem::path RecordFilePath(std::string_view name) {
  const std::filesystem::path given(name);
  return given.is_absolute() ? given : platform::DataDir() / given;
}

}  // namespace

std::string RecordTextLine(const TAllRecord& record) {
  const uint32_t flags = static_cast<uint32_t>(record.ResultFlags);
  std::string line(FieldText(record.CardNo));
  line += '\t';
  line += FieldText(record.DateTime, 14);
  line += '\t' + std::to_string(record.ClockId);
  line += '\t' + std::to_string(flags & 0xF);
  line += '\t' + std::to_string((flags >> 4) & 3);
  if (record.BalanceAfter != 0) {
    line += '\t' + std::to_string(static_cast<uint32_t>(record.ExtraResult));
    line += '\t' + std::to_string(static_cast<uint32_t>(record.ValueB));
    line += '\t' + std::to_string(static_cast<uint32_t>(record.BalanceAfter));
  }
  return line;
}

int32_t DriverController::WriteRecordTextFile(int32_t, const char* file_name, int32_t, int32_t,
                                              RecordFileCallback on_record) {
  int32_t capacity = 0;
  int32_t stored = 0;
  if (protocol_->ReadDeviceRecordTotal(&capacity, &stored) != kOk) return kTotalsNotRead;
  const std::string_view name = file_name != nullptr ? std::string_view(file_name) : std::string_view();
  const std::filesystem::path file = name.empty() ? std::filesystem::path() : RecordFilePath(name);
  const double firmware = GetDeviceInfo(link_.clock_id).identity.firmware_version;

  TDeviceRecordBlock block{};
  int32_t written = 0;
  int32_t index = 0;
  int32_t failures = 0;
  int32_t last_error = kOk;
  int32_t block_count = QV_DEVICE_RECORDS_PER_BLOCK;
  while (block_count > 0 && failures < kFailedBlocksInARow && written < stored) {
    block_count = QV_DEVICE_RECORDS_PER_BLOCK;
    const int32_t read = ReadRecordsBySize(index, &block_count, &block);
    if (read != kOk) {
      ++failures;
      last_error = read;
      continue;
    }
    failures = 0;
    last_error = kOk;
    index += block_count;
    for (int32_t i = 0; i < block_count; ++i) {
      // Records stored after the totals were read wait for the next file.
      if (++written > stored) {
        written = stored;
        break;
      }
      TAllRecord record;
      std::memset(&record, 0, sizeof record);
      NewRecordToOldRecord(block.Records[i], stored, record, written, firmware);
      if (on_record != nullptr) on_record(written, stored, &record, 0);
      if (!file.empty()) {
        const Result appended = PublicFunc::AppendLine(RecordTextLine(record), file);
        if (appended != kOk) return AsFailure(appended);
      }
    }
  }
  return last_error == kOk ? written : AsFailure(last_error);
}

}  // namespace qv::deviceapi
