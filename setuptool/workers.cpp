#include "workers.h"

#include <QFile>
#include <QMetaObject>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_io.h"
#include "text/gbk_text.h"

namespace qv::setuptool {

namespace {

// The upgrade running on this thread: the library's progress callback carries no context.
thread_local TUpgradeThread* t_upgrading = nullptr;

bool UpgradeProgressOnWorker(int32_t total, int32_t done) {
  return t_upgrading ? t_upgrading->ReportProgress(total, done) : true;
}

// A block the library allocated, released with free().
struct LibraryBlock {
  uint8_t* bytes = nullptr;
  ~LibraryBlock() { Reset(); }
  void Reset() {
    std::free(bytes);
    bytes = nullptr;
  }
};

}  // namespace

int ProgressPercent(int64_t total, int64_t done) {
  if (total <= 0) return 0;
  return static_cast<int>(done * 100 / total);
}

std::optional<uint32_t> ParseHexAddress(const QString& text) {
  QString digits = text.trimmed();
  while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
  if (digits.isEmpty() || digits.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (const QChar c : digits) {
    const int v = c >= u'0' && c <= u'9'   ? c.unicode() - u'0'
                  : c >= u'a' && c <= u'f' ? c.unicode() - u'a' + 10
                  : c >= u'A' && c <= u'F' ? c.unicode() - u'A' + 10
                                           : -1;
    if (v < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(v);
  }
  return value;
}

QStringList DumpLines(uint32_t address, const uint8_t* bytes, size_t length) {
  QStringList lines;
  for (size_t at = 0; at < length; at += 16) {
    QString line = QString::asprintf("%.6x ", static_cast<unsigned>(address + at));
    for (size_t i = at; i < std::min(length, at + 16); ++i) line += QString::asprintf("%.2x ", bytes[i]);
    lines << line;
  }
  return lines;
}

// ---- upgrade ------------------------------------------------------------------------------------

TUpgradeThread::TUpgradeThread(const DeviceApi& api, TClockInfo entry, QString firmware, QObject* progress_context,
                               std::function<bool(int32_t, int32_t)> progress, QObject* parent)
    : QThread(parent),
      api_(api),
      entry_(std::move(entry)),
      firmware_(std::move(firmware)),
      progress_context_(progress_context),
      progress_(std::move(progress)) {}

bool TUpgradeThread::ReportProgress(int32_t total, int32_t done) {
  bool go_on = true;
  QMetaObject::invokeMethod(
      progress_context_, [this, total, done] { return progress_(total, done); }, Qt::BlockingQueuedConnection,
      &go_on);
  return go_on;
}

void TUpgradeThread::run() {
  QvConnectParams params;
  std::memset(&params, 0, sizeof params);
  params.clockId = entry_.clock_id;
  params.comPort = entry_.com_port;
  params.baudRate = entry_.baud_rate;
  const std::string ip = text::ToGbk(entry_.ip.toStdString());
  std::memcpy(params.address, ip.data(), std::min(ip.size(), sizeof params.address - 1));
  params.netPort = entry_.net_port;
  params.linkKind = entry_.comm_style;

  // A link the entry still held goes first: the upgrade opens its own.
  if (entry_.handle != 0) {
    api_.UnCallClock(entry_.handle);
    api_.ClosePortHandle(entry_.handle);
    entry_.handle = 0;
  }
  entry_.handle = entry_.comm_style != kStyleSerial ? api_.OpenClientSocket(ip.c_str(), entry_.net_port)
                                                    : api_.OpenCommPort(entry_.com_port, entry_.baud_rate);
  if (entry_.handle == 0) {
    emit Status(ErrorCodeText(16), 1);
    return;
  }
  std::optional<int32_t> result;
  t_upgrading = this;
  try {
    result = api_.UpgradeProgram(params, QFile::encodeName(firmware_).constData(), &UpgradeProgressOnWorker);
  } catch (...) {
    // A failure inside the library ends the upgrade without a report.
  }
  t_upgrading = nullptr;
  if (result) emit Status(*result == 0 ? QStringLiteral("升级成功！") : ErrorCodeText(*result), *result == 0 ? 0 : 1);
  api_.ClosePortHandle(entry_.handle);
  entry_.handle = 0;
}

// ---- memory dump --------------------------------------------------------------------------------

TReadFlash::TReadFlash(const DeviceApi& api, TClockInfo entry, DumpPlan plan, QObject* parent)
    : QThread(parent), api_(api), entry_(std::move(entry)), plan_(std::move(plan)) {}

void TReadFlash::run() {
  if (!OpenDeviceLink(api_, entry_)) {
    emit Status(QStringLiteral("设备连接失败！"), 1);
    return;
  }
  // Built beside the file and put in its place at the end, so an old dump stays whole until the
  // new one is complete on disk. A file that cannot be made leaves the dump to the memo.
  std::optional<platform::FileReplacement> file;
  if (!plan_.file.empty()) file.emplace(plan_.file);
  if (file && file->error() != platform::FileError::kNone) file.reset();
  emit Started();

  const int64_t total = int64_t{plan_.end} - plan_.start;
  int64_t done = 0;
  uint32_t address = plan_.start;
  bool failed = false;
  while (address < plan_.end) {
    // The last block stops at the end address.
    const int32_t asked = static_cast<int32_t>(std::min<int64_t>(plan_.chunk, int64_t{plan_.end} - address));
    int32_t length = asked;
    int32_t result = -1;
    LibraryBlock block;
    for (int attempt = 0; attempt < kDumpTries && result != 0; ++attempt) {
      block.Reset();
      length = asked;
      uint8_t check = 0;
      result = api_.PrivateReadMemory(entry_.handle, kDumpMemoryKind, address, &length, &block.bytes, &check);
    }
    if (result != 0) {
      emit Lines({QString::asprintf("Flash读取失败.读取地址%.6x.读取数%d.错误代码%d.", static_cast<unsigned>(address),
                                    length, result)});
      failed = true;
      break;
    }
    // Never more than was asked for, and nothing without a block.
    const int32_t got = block.bytes ? std::clamp(length, 0, asked) : 0;
    emit Lines(DumpLines(address, block.bytes, static_cast<size_t>(got)));
    if (file) file->Write(std::string_view(reinterpret_cast<const char*>(block.bytes), static_cast<size_t>(got)));
    done += got;
    emit Percent(ProgressPercent(total, done));
    // The device delivered less (or nothing): the dump is complete.
    if (got != asked) break;
    address += static_cast<uint32_t>(got);
  }
  if (file) file->Commit();
  if (!failed) {
    emit Lines({QStringLiteral("读取完成.总共读取%1字节.").arg(done)});
    emit Status(QStringLiteral("读取完成！"), 0);
  }
  CloseDeviceLink(api_, entry_);
}

}  // namespace qv::setuptool
