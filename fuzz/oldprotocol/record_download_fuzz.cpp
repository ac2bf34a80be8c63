// Device bytes through the record decoders of the whole-memory download and the record reads:
// the header check, the Hamming block decoder and trailer, the clock and dining record decoders,
// the consumption page decoders, the record lines and the single-record reply shapes. Records
// are framed by guard bytes that no field may reach.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "oldprotocol/download_codec.h"
#include "oldprotocol/record_replies.h"
#include "oldprotocol/sd_page_codec.h"

namespace {

template <class Record>
struct Guarded {
  uint8_t before[16];
  Record record;
  uint8_t after[16];
  Guarded() {
    std::memset(before, 0xA5, sizeof before);
    std::memset(after, 0xA5, sizeof after);
  }
  void Check() const {
    for (uint8_t b : before)
      if (b != 0xA5) std::abort();
    for (uint8_t b : after)
      if (b != 0xA5) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  const qv::ByteView bytes(data + 1, size - 1);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  static constexpr int32_t kFormats[] = {32, 42, 64, 128, 256, 0, 7, -1};
  const int32_t format = kFormats[flags & 7];

  qv::old::CheckDownloadHeader(bytes, flags & 8 ? 2 : 1);
  uint8_t decoded[4096];
  qv::old::DecodeHammingBytes(bytes.first(std::min<size_t>(bytes.size(), 2 * sizeof decoded)), decoded);
  qv::old::DecodeBlockTrailer(bytes.first(std::min<size_t>(bytes.size(), 4)));
  qv::old::BlockSum(bytes);

  qv::old::DownloadLayout layout;
  layout.record_format = format;
  layout.slot.reader = flags & 16 ? 1 : 0;
  layout.slot.model = flags & 32 ? 78 : 9;
  layout.compact_card_models = flags & 64;
  Guarded<qv::TOldDownloadRecord> download;
  qv::old::DecodeClockDownload(bytes, layout, download.record);
  download.Check();
  qv::old::DecodeDiningDownload(bytes, layout, download.record);
  download.Check();

  Guarded<qv::TOldSDRecord> page;
  qv::old::DecodeSDPage(text, format, flags & 16 ? 2 : 3, 1, 2, page.record);
  page.Check();
  Guarded<qv::TOldSDRecord4> page4;
  qv::old::DecodeSDPage4(text, format, 1, 2, page4.record);
  page4.Check();
  qv::old::FormatRecordLine((flags >> 4) % 10, text);

  qv::old::ParseClockDataReply(text);
  qv::old::ParseRecordReply(text);
  qv::old::ParseStandardRecordReply(text);
  qv::old::BlockRecordLines(bytes, "20");
  qv::old::BlockRawLines(bytes);
  return 0;
}
