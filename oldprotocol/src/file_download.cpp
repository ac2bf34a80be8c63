// The record download into a text file (ReadAllRecordAsFile): the whole-memory download where
// the device offers it, else the records one block or one record at a time; each record goes
// to the file as a line, to the host's callback (or as a copy with event 7 of the slot), and
// the progress view follows along.
//
// Everything the download works with lives in one state per call, so downloads on different
// driver objects never meet; a second download on the same object while one runs is refused.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/hex.h"
#include "old_command_ops.h"
#include "oldprotocol/download_record.h"
#include "oldprotocol/old_progress.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/progress_texts.h"
#include "oldprotocol/record_replies.h"
#include "oldprotocol/sd_record.h"
#include "platform/log.h"
#include "platform/settings.h"

namespace qv {
namespace {

constexpr int kEventRecord = 7;
constexpr int kFailedFetchesEnd = 4;
constexpr int32_t kRecordReadTimeoutMs = 1000;
constexpr int32_t kStopPollEvery = 16;
constexpr double kVersionWithoutDownload = 3.5;
constexpr double kBlockReadVersion = 1.28;
constexpr double kStandardReadVersion = 1.25;
constexpr int32_t kPagesSubKind4 = 4;

// One record as the turn-by-turn fetch keeps it until it is written and handed over.
struct PendingRecord {
  std::string card;
  std::string time;
  std::string card2;
  char flag = 0;
  uint32_t status = 0;
  uint32_t value1 = 0, value2 = 0, value3 = 0;
};

struct FileDownload {
  OldQVProtocol& d;
  OldHandle handle;
  int slot;
  int32_t clock_number;
  bool to_file;
  std::filesystem::path file;
  OldFileRecordCallback callback;
  IOldProgress* progress;  // null: no progress is shown
  const old::ProgressTexts& texts;
  bool write_failed = false;
};

// --- Text forms of the lines (no locale) ---

std::string Dec(uint64_t value, int min_digits = 1) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  std::string text(digits, end);
  if (static_cast<int>(text.size()) < min_digits) text.insert(0, static_cast<size_t>(min_digits) - text.size(), '0');
  return text;
}

std::string SignedDec(int64_t value) {
  char digits[24];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// "%.2x" of a 32-bit value: at least two upper-case hex digits.
std::string Hex2Min(uint32_t value) {
  std::string text;
  for (int shift = 28; shift >= 0; shift -= 4) {
    const auto digit = static_cast<uint8_t>((value >> shift) & 0x0F);
    if (text.empty() && digit == 0 && shift > 4) continue;
    text.push_back(kHexDigits[digit]);
  }
  return text;
}

// "%14.14s": at most 14 characters, blanks in front of a shorter text.
std::string Width14(std::string_view text) {
  text = text.substr(0, 14);
  return std::string(14 - text.size(), ' ') + std::string(text);
}

// A character field that may fill its array without a terminator.
std::string_view FieldText(const char* field, size_t size) {
  return std::string_view(field, strnlen(field, size));
}

std::string ShortestDecimal(double value) {
  char digits[32];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// The turn-by-turn fetch's line: card, time, clock number, flag, the status's low nibble and
// bits 4-5, and the values when the second is set.
std::string FetchedLine(const PendingRecord& r, int32_t clock_number) {
  std::string line = r.card + '\t' + Width14(r.time) + '\t' + Hex2Min(static_cast<uint32_t>(clock_number)) + '\t' +
                     (r.flag != 0 ? std::string(1, r.flag) : std::string(" ")) + '\t' + Dec(r.status & 0x0F) + '\t' +
                     SignedDec((r.status >> 4) & 3);
  if (r.value2 != 0) line += '\t' + Dec(r.value1, 3) + '\t' + Dec(r.value3, 5) + '\t' + Dec(r.value2, 5);
  return line;
}

// The whole-memory download's line of a clock record.
std::string DownloadedLine(const TOldDownloadRecord& r, int32_t clock_number) {
  return std::string(FieldText(r.CardNo, sizeof r.CardNo)) + '\t' + Width14(FieldText(r.TimeText, sizeof r.TimeText)) +
         '\t' + Hex2Min(static_cast<uint32_t>(clock_number)) + "\t0\t" + Dec(static_cast<uint32_t>(r.StatusByte)) +
         "\t0\t" + Dec(static_cast<uint32_t>(r.ValueC), 3) + '\t' + Dec(static_cast<uint32_t>(r.ValueB), 5) + '\t' +
         Dec(static_cast<uint32_t>(r.ValueA), 5);
}

// The line of a consumption page record: eleven values.
std::string PageLine(const TOldSDRecord& r, int32_t clock_number) {
  return std::string(FieldText(r.TerminalText, sizeof r.TerminalText)) + '\t' +
         std::string(FieldText(r.DateHex, sizeof r.DateHex)) + std::string(FieldText(r.ClockHex, sizeof r.ClockHex)) +
         '\t' + ShortestDecimal(r.Amount3) + '\t' + ShortestDecimal(r.Amount2 - r.Amount3) + '\t' +
         SignedDec(r.Count2) + '\t' + SignedDec(r.Mode) + '\t' + SignedDec(r.PayKind) + '\t' + SignedDec(clock_number) +
         '\t' + SignedDec(r.Count1) + '\t' + SignedDec(r.BlockIndex) + '\t' + SignedDec(r.TotalCount);
}

// Sub-kind 4 records have their own layout: the same eleven columns from its fields.
std::string PageLine4(const TOldSDRecord4& r, int32_t clock_number) {
  return std::string(FieldText(r.NumberText, sizeof r.NumberText)) + '\t' +
         std::string(FieldText(r.DateHex, sizeof r.DateHex)) + std::string(FieldText(r.ClockHex, sizeof r.ClockHex)) +
         '\t' + ShortestDecimal(r.Amount2) + '\t' + ShortestDecimal(r.Amount1 - r.Amount2) + '\t' +
         SignedDec(r.Counter2) + '\t' + SignedDec(r.Mode) + '\t' + SignedDec(r.AmountKind) + '\t' +
         SignedDec(clock_number) + '\t' + SignedDec(r.Counter1) + '\t' + SignedDec(r.BlockIndex) + '\t' +
         SignedDec(r.TotalCount);
}

// Appends a line to the download's file; false (and the download stops) when it cannot.
bool WriteLine(FileDownload& s, const std::string& line) {
  if (!s.to_file) return true;
  if (!platform::AppendLine(s.file, line)) s.write_failed = true;
  return !s.write_failed;
}

// The user asked to stop and confirms it.
bool StopConfirmed(FileDownload& s) {
  return s.progress != nullptr && s.progress->StopRequested() &&
         s.progress->AskYesNo(s.texts.confirm_caption, s.texts.stop_question);
}

void ShowSaving(FileDownload& s, int32_t done, int32_t total) {
  if (s.progress == nullptr) return;
  s.progress->SetRange(0, total);
  s.progress->SetPosition(done);
  s.progress->SetText(old::SavingText(s.texts, done, total));
}

// --- Callbacks of the whole-memory downloads ---

void QV_STDCALL ReadStartCallback(void* user, int32_t estimate_ms) {
  auto& s = *static_cast<FileDownload*>(user);
  if (s.progress == nullptr) return;
  s.progress->SetText(old::StartText(s.texts, estimate_ms / 1000));
  s.progress->Show();
}

bool QV_STDCALL SaveRecordCallback(void* user, const void* record) {
  auto& s = *static_cast<FileDownload*>(user);
  const auto& r = *static_cast<const TOldDownloadRecord*>(record);
  if (!WriteLine(s, DownloadedLine(r, s.clock_number))) return false;
  if (s.progress != nullptr) {
    const bool poll = r.Ordinal % kStopPollEvery == 0;
    ShowSaving(s, r.Ordinal, r.TotalCount);
    if (poll && StopConfirmed(s)) return false;
  }
  if (s.callback != nullptr) s.callback(r.Ordinal, r.TotalCount, record, 0);
  return true;
}

bool QV_STDCALL SavePageRecordCallback(void* user, const void* record) {
  auto& s = *static_cast<FileDownload*>(user);
  const bool layout4 = s.d.Slot(s.slot).sub_kind == kPagesSubKind4;
  const std::string line = layout4 ? PageLine4(*static_cast<const TOldSDRecord4*>(record), s.clock_number)
                                   : PageLine(*static_cast<const TOldSDRecord*>(record), s.clock_number);
  return WriteLine(s, line);
}

// --- The turn-by-turn fetch ---

// One record ("CA1", or "CB" / "CA" again after a failure): 1, 0 at "OVER", -1 on failure.
int FetchSingle(FileDownload& s, bool standard, bool again, PendingRecord& out) {
  const char* command = standard ? "CA1" : (again ? "CA" : "CB");
  const auto reply = oldops::Read(s.d, s.handle, command, kRecordReadTimeoutMs);
  if (!reply) return -1;
  if (IsReplyWord(*reply, TOldReplyWord::kOver)) return 0;
  old::RecordReply r = standard ? old::ParseStandardRecordReply(*reply) : old::ParseRecordReply(*reply);
  if (!r.card && !r.time) return -1;
  if (r.card_is_field && r.card) r.card = s.d.DecodeCardText(*r.card, s.d.card_no_format());
  out = PendingRecord{};
  out.card = r.card.value_or("");
  out.time = r.time.value_or("");
  out.flag = r.flag.value_or(0);
  out.status = standard ? static_cast<uint32_t>(r.kind.value_or(0)) : 0;
  return 1;
}

// A block of up to 16 records: the count, or -1.
int FetchBlock(FileDownload& s, double version, char mark, PendingRecord* out) {
  OldRecord records[kOldRecordsPerBlock] = {};
  const int32_t n = s.d.BatchReadRecord(s.handle, records, 0);
  if (n < 0) return -1;
  for (int32_t i = 0; i < n && i < kOldRecordsPerBlock; ++i) {
    const OldRecord& r = records[i];
    PendingRecord& p = out[i];
    p = PendingRecord{};
    p.card = std::string(FieldText(r.card, sizeof r.card));
    p.time = std::string(FieldText(r.time, sizeof r.time));
    p.card2 = std::string(FieldText(r.text2, sizeof r.text2));
    p.flag = version > kBlockReadVersion || r.state >= 20 ? static_cast<char>(r.state) : mark;
    p.status = static_cast<uint32_t>(r.flag);
    p.value1 = static_cast<uint32_t>(r.value1);
    p.value2 = static_cast<uint32_t>(r.value2);
    p.value3 = static_cast<uint32_t>(r.value3);
  }
  return std::min<int32_t>(n, kOldRecordsPerBlock);
}

TOldDownloadRecord HandedRecord(const PendingRecord& p, int32_t ordinal, int32_t total) {
  TOldDownloadRecord r{};
  old::PutText(r.CardNo, sizeof r.CardNo, p.card);
  old::PutText(r.TimeText, sizeof r.TimeText, p.time);
  r.StatusByte = static_cast<int32_t>(p.status);
  r.ValueC = static_cast<int32_t>(p.value1);
  r.ValueA = static_cast<int32_t>(p.value2);
  r.ValueB = static_cast<int32_t>(p.value3);
  r.Ordinal = ordinal;
  r.TotalCount = total;
  return r;
}

int32_t FetchInTurns(FileDownload& s, int32_t device_class, int32_t model, double version) {
  int32_t total = 0;
  s.d.ReadClockRecordTotal(s.handle, &total);
  char mark = 0;
  if (device_class > old::kOldClass1) s.d.ReadClockMark(s.handle, &mark);
  const int32_t model_class = s.d.GetModelClass(model);
  const bool blocks = device_class > old::kOldClass2 || (model_class == old::kOldClass2 && version >= kBlockReadVersion);
  const bool standard =
      device_class > old::kOldClass2 || (model_class == old::kOldClass2 && version >= kStandardReadVersion);

  int32_t result = 0;
  int failures = 0;
  bool last_failed = false;
  PendingRecord fetched[kOldRecordsPerBlock];
  for (;;) {
    const int n = blocks ? FetchBlock(s, version, mark, fetched) : FetchSingle(s, standard, last_failed, fetched[0]);
    // A user who asks to stop here is asked to confirm, as during the whole-memory download.
    if (StopConfirmed(s)) break;
    if (n == 0) break;
    last_failed = n < 0;
    if (n < 0) {
      if (++failures == kFailedFetchesEnd) break;
      continue;
    }
    ShowSaving(s, result, total);
    for (int i = 0; i < n; ++i) {
      if (!WriteLine(s, FetchedLine(fetched[i], s.clock_number))) return result;
      const TOldDownloadRecord record = HandedRecord(fetched[i], result + i + 1, total);
      if (s.callback != nullptr)
        s.callback(record.Ordinal, total, &record, 0);
      else  // the event carries its own copy: the record here is gone when the host looks
        s.d.Notify(s.slot, kEventRecord, 0, false, ByteView(reinterpret_cast<const uint8_t*>(&record), sizeof record));
    }
    result += n;
  }
  return result;
}

std::filesystem::path FilePath(const char* name) {
  const std::filesystem::path given(name);
  // A relative name is taken in the host program's folder.
  return given.is_absolute() ? given : platform::DataDir() / given;
}

}  // namespace

int32_t OldQVProtocol::ReadAllRecordAsFile(OldHandle handle, int32_t clock_number, const char* file_name,
                                           IOldProgress* progress, bool show_progress,
                                           OldFileRecordCallback callback) {
  bool idle = false;
  if (!file_download_running_.compare_exchange_strong(idle, true)) return old::kDownloadAlreadyRunning;
  struct Release {
    std::atomic<bool>& flag;
    ~Release() { flag.store(false); }
  } release{file_download_running_};

  OldHeadlessProgress headless;
  IOldProgress* view = show_progress ? (progress != nullptr ? progress : &headless) : nullptr;
  FileDownload s{*this,
                 handle,
                 FindSessionSlot(handle),
                 clock_number,
                 file_name != nullptr && *file_name != 0,
                 file_name != nullptr && *file_name != 0 ? FilePath(file_name) : std::filesystem::path(),
                 callback,
                 view,
                 old::LibraryProgressTexts()};
  if (view != nullptr) view->Show();
  struct CloseView {
    IOldProgress* view;
    ~CloseView() {
      if (view != nullptr) view->Close();
    }
  } close_view{view};

  int32_t model = 0, reader = 0, sub_kind = 0;
  double version = 0;
  uint8_t suffix = 0;
  if (!GetClockModelEx(handle, &model, &version, &reader, &suffix, &sub_kind)) return old::kDownloadRequestFailed;
  s.slot = FindSessionSlot(handle);
  const int32_t device_class = oldops::DeviceClass(*this, handle);

  int32_t result = 0;
  // A terminal with record pages has its own download; it stands instead of the clock
  // download, never after it.
  if (sub_kind_pages_)
    result = DownloadAllRecords(handle, RecordDownloadKind::kPages, &s, SavePageRecordCallback, nullptr);
  else if (device_class > old::kOldClass2 && version != kVersionWithoutDownload)
    result = DownloadAllRecords(handle, RecordDownloadKind::kClock, &s, SaveRecordCallback, ReadStartCallback);
  if (!s.write_failed && (device_class <= old::kOldClass2 || result == old::kDownloadNotSupported)) {
    const int32_t before = result == old::kDownloadNotSupported ? 0 : result;
    result = before + FetchInTurns(s, device_class, model, version);
  }
  if (s.write_failed) return old::kDownloadFileWriteFailed;
  return result;
}

}  // namespace qv
