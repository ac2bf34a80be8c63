// The transfer codec of the whole-memory download ("CA9"): the header, the acknowledge and
// refuse bytes, the Hamming-coded record bytes, the block trailer, the pacing of the hand-over,
// and the record decoders of clocks, door controllers and dining terminals. Everything here
// works on bounded views and never reads past them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/bytes.h"
#include "oldprotocol/card_codec.h"
#include "oldprotocol/download_record.h"

namespace qv::old {

inline constexpr uint8_t kDownloadHeaderMarker = 0xAA;
inline constexpr size_t kDownloadBlockRecords = 400;
inline constexpr size_t kDownloadTrailerSize = 4;

// The acknowledge and refuse bytes for the clock address and the address width (1 or 2).
Bytes DownloadAcknowledge(uint32_t address, int width);
Bytes DownloadRefuse(uint32_t address, int width);

// The header: the marker, the address (1 byte, or 2 high first), the record count (16-bit,
// high first), filled to width + 6 bytes; the XOR of every byte after the marker is 0.
constexpr size_t DownloadHeaderSize(int width) { return static_cast<size_t>(width == 2 ? 2 : 1) + 6; }

enum class HeaderVerdict { kAccepted, kNotSupported, kBadXor, kBadMarker, kShort };
struct DownloadHeader {
  HeaderVerdict verdict = HeaderVerdict::kShort;
  uint32_t address = 0;
  uint32_t count = 0;
};
// "NSPT" in front says the device has no download; the XOR is judged before the marker.
DownloadHeader CheckDownloadHeader(ByteView header, int width);

// Record bytes from their Hamming-coded pairs (the first of a pair carries the high nibble)
// into `out` (wire.size() / 2 bytes). False when a pair does not decode or the sizes do not fit.
bool DecodeHammingBytes(ByteView wire, MutableByteView out);
// The 16-bit trailer (two coded pairs, high byte first); nullopt when a pair does not decode.
std::optional<uint16_t> DecodeBlockTrailer(ByteView wire);
// The sum the trailer carries: every decoded record byte of the block, modulo 65,536.
uint16_t BlockSum(ByteView decoded, uint16_t start = 0);

// Milliseconds the caller spends per record of a block so that handing the block over takes
// about as long as the next block's transfer: the block's time over 400, scaled down when fewer
// than 400 records remain after the block; at least 1.
int32_t DownloadPacing(int64_t block_ms, int64_t remaining_after_block);

// What decides how a downloaded record reads.
struct DownloadLayout {
  int32_t record_format = 32;  // 32, 42, 64, 128 or 256: twice the record's bytes
  CardSlotIdentity slot;
  bool compact_card_models = false;  // feature 3 of the slot (models K08, K09, K69)
};

// Bytes of one decoded record of a format (0 for a format without records).
size_t DownloadRecordBytes(int32_t record_format);

// Appends "yyyy-mm-dd hh:nn:ss :  " and the text to the download error log, "ErrorRecord" +
// the date + ".txt" in the "Documents" folder of the data folder (made when missing). Failures
// are ignored.
void WriteErrorRecord(std::string_view text);

// Clocks and door controllers: fills `out` (cleared first) from the record bytes. TotalCount
// and Ordinal are the caller's.
void DecodeClockDownload(ByteView record, const DownloadLayout& layout, TOldDownloadRecord& out);
// Dining terminals: as the clocks, with their own short records and time form.
void DecodeDiningDownload(ByteView record, const DownloadLayout& layout, TOldDownloadRecord& out);

}  // namespace qv::old
