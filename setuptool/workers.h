// The setup tool's two long device operations, each on a thread of its own so the window stays
// responsive: the firmware upgrade and the memory dump. A worker takes a copy of the list entry
// when it starts and never touches a widget: everything it shows reaches the window through
// queued signals, and the upgrade's progress through a blocking queued call whose answer goes
// back to the library.
#pragma once
#include <QString>
#include <QStringList>
#include <QThread>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "link_helpers.h"

namespace qv::setuptool {

// The memory the dump reads.
inline constexpr int32_t kDumpMemoryKind = 4;
// Tries per block before the dump gives up.
inline constexpr int kDumpTries = 2;
// The most bytes one read may ask for: what one reply frame carries beside the two length bytes
// and the check byte.
inline constexpr int32_t kMaxDumpChunk = 595;
// The block size when the typed one is not a number.
inline constexpr int32_t kDefaultDumpChunk = 256;

// done × 100 / total, 0 for a total of 0 or below.
int ProgressPercent(int64_t total, int64_t done);
// An address typed as hexadecimal digits (surrounding blanks ignored), at most 32 bits.
std::optional<uint32_t> ParseHexAddress(const QString& text);
// The memo lines of `length` bytes read at `address`: the line's address as "%.6x" and a blank,
// then "%.2x " per byte, 16 bytes a line.
QStringList DumpLines(uint32_t address, const uint8_t* bytes, size_t length);

// What a dump reads, checked before the worker starts: start < end, chunk 1..kMaxDumpChunk.
struct DumpPlan {
  uint32_t start = 0;
  uint32_t end = 0;
  int32_t chunk = kDefaultDumpChunk;
  std::filesystem::path file;  // empty: nothing is written
};

// The firmware upgrade of one entry.
class TUpgradeThread : public QThread {
  Q_OBJECT

 public:
  // `progress` runs on the thread of `progress_context` (the UI thread), one blocking call per
  // report of the library; its answer goes back to the library (false stops the upgrade).
  TUpgradeThread(const DeviceApi& api, TClockInfo entry, QString firmware, QObject* progress_context,
                 std::function<bool(int32_t total, int32_t done)> progress, QObject* parent = nullptr);

  // The library's report on the upgrading thread, handed to the UI thread.
  bool ReportProgress(int32_t total, int32_t done);

 signals:
  void Status(const QString& text, int kind);

 protected:
  void run() override;

 private:
  const DeviceApi& api_;
  TClockInfo entry_;
  const QString firmware_;
  QObject* const progress_context_;
  const std::function<bool(int32_t, int32_t)> progress_;
};

// The memory dump of one entry.
class TReadFlash : public QThread {
  Q_OBJECT

 public:
  TReadFlash(const DeviceApi& api, TClockInfo entry, DumpPlan plan, QObject* parent = nullptr);

 signals:
  // The link is open: bar and memo start afresh.
  void Started();
  void Lines(const QStringList& lines);
  void Percent(int percent);
  void Status(const QString& text, int kind);

 protected:
  void run() override;

 private:
  const DeviceApi& api_;
  TClockInfo entry_;
  const DumpPlan plan_;
};

}  // namespace qv::setuptool
