// List downloads by serial: the host's request and its outcome, and the list records built from
// a device's list format and the host's name-list entries.
#pragma once
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "common/bytes.h"
#include "deviceapi/quorvanex.h"
#include "uploadserver/upload_types.h"

namespace qv::upload {

// Results of a list download.
inline constexpr int32_t kListAcknowledged = 0;
inline constexpr int32_t kListNotAcknowledged = 9;
inline constexpr int32_t kListBadRequest = 12;

// A host's list download: filled on the host's thread, decided on the manager thread.
struct ListDownloadRequest {
  SerialText serial{};
  std::array<TNameListEntry, QV_NAME_LIST_ENTRIES_PER_BLOCK> entries{};
  int32_t count = 0;

  // Sets the outcome once (later settings are ignored) and wakes the waiting host.
  void Finish(int32_t result);
  // Waits for the outcome up to `timeout`; kListNotAcknowledged when none came.
  int32_t Wait(std::chrono::milliseconds timeout);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int32_t result_ = -1;
};

// Builds one list record from `entry` by the list format codes into `out` (cleared first).
// false when the entry cannot be sent as asked: a card number that is not a whole number, a
// format code outside the table, or a record past the buffer.
bool BuildListRecord(ByteView format, const TNameListEntry& entry, UploadBuffer& out);
// Builds `count` records of `size` bytes each, entry i at i times size. false as above, for a
// count outside 1 to 16, or when 1 + count times size would not fit one frame.
bool BuildListRecords(ByteView format, int32_t size, const TNameListEntry* entries, int32_t count, Bytes& out);

}  // namespace qv::upload
