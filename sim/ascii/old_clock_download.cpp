// The simulated clock's record download ("CA9"): header, Hamming-coded blocks of up to 400
// records with their 16-bit sums, the host's acknowledge and refuse bytes, and the faults.
#include <algorithm>
#include <bit>
#include <cstring>

#include "sim/ascii/old_clock.h"

namespace qv::sim::ascii {
namespace {

constexpr size_t kDownloadBlockRecords = 400;
constexpr uint8_t kHeaderMarker = 0xAA;
// Longest piece of a block handed out as one reply.
constexpr size_t kDatagramPiece = 8192;
constexpr uint8_t kDoubleError = 0x03;  // two flipped bits: detected, not corrected

bool EvenParity(unsigned v) { return (std::popcount(v) & 1) == 0; }

// Each byte becomes two on the wire, high half first: 0x12 goes out as 71 B2.
void PutCoded(Bytes& out, uint8_t byte) {
  out.push_back(OldClock::HammingCode(byte >> 4));
  out.push_back(OldClock::HammingCode(byte & 0x0F));
}

// The host's bytes for the address: width 1 (address up to 255) or 2.
Bytes DownloadAcknowledge(uint16_t address) {
  // Address 5 gives 05 05 'S' 'S'; address 0x0102 gives 01 FE 02 FD 'S' 'S'.
  const uint8_t h = static_cast<uint8_t>(address >> 8), l = static_cast<uint8_t>(address);
  if (address > 0xFF) return {h, static_cast<uint8_t>(~h), l, static_cast<uint8_t>(~l), 'S', 'S'};
  return {l, l, 'S', 'S'};
}
// Built from complements, so it differs from the acknowledge in its first byte: address 5 gives FA
// FA AC AC. TakeHandshake relies on this to tell them apart early.
Bytes DownloadRefuse(uint16_t address) {
  const uint8_t h = static_cast<uint8_t>(address >> 8), l = static_cast<uint8_t>(address);
  if (address > 0xFF) return {static_cast<uint8_t>(~h), h, static_cast<uint8_t>(~l), l, 0xAC, 0xAC};
  return {static_cast<uint8_t>(~l), static_cast<uint8_t>(~l), 0xAC, 0xAC};
}

// Compares only as far as the shorter one goes, so the first bytes of a handshake already count as
// a match. The caller must check the length before taking it as complete.
bool StartsWith(ByteView bytes, ByteView prefix) {
  const size_t n = std::min(bytes.size(), prefix.size());
  return std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n), prefix.begin());
}

}  // namespace

// The data stays in the low four bits and the loop tries high halves until all four parities are
// even. Each mask holds just one of bits 4 to 6, and the overall parity settles bit 7, so exactly
// one code fits: nibble 1 gives 0x71.
uint8_t OldClock::HammingCode(uint8_t nibble) {
  for (unsigned c = nibble & 0x0Fu; c < 256; c += 16) {
    if (EvenParity(c) && EvenParity(c & 0x4D) && EvenParity(c & 0x2B) && EvenParity(c & 0x17))
      return static_cast<uint8_t>(c);
  }
  return 0;
}

void OldClock::AddDownload() {
  HandleRaw("CA9", [this](const Command& c, Device&) { return DownloadHeader(c); });
}

// Restarts the header count, so the faulty headers are counted from the next "CA9".
void OldClock::SetDownloadFaults(DownloadFaults faults) {
  std::lock_guard lock(clock_mu_);
  download_faults_ = faults;
  headers_sent_ = 0;
}

size_t OldClock::download_acknowledges() const {
  std::lock_guard lock(clock_mu_);
  return download_acknowledges_;
}

size_t OldClock::download_refusals() const {
  std::lock_guard lock(clock_mu_);
  return download_refusals_;
}

// Starts a download, or starts it over if one is running. The header holds the marker, one or two
// address bytes, the record count, two zero bytes and an XOR over all but the marker: address 1
// with 3 records gives AA 01 00 03 00 00 02.
std::optional<Bytes> OldClock::DownloadHeader(const Command& c) {
  std::lock_guard lock(clock_mu_);
  const DownloadFaults& f = download_faults_;
  if (f.not_supported) return TextReply("NSPT", WantsCheck(c));
  const size_t count = f.announced_count.value_or(static_cast<uint16_t>(std::min<size_t>(records_.size(), 0xFFFF)));
  Bytes header{kHeaderMarker};
  if (address_ > 0xFF) header.push_back(static_cast<uint8_t>(address_ >> 8));
  header.push_back(static_cast<uint8_t>(address_));
  header.push_back(static_cast<uint8_t>(count >> 8));
  header.push_back(static_cast<uint8_t>(count));
  header.push_back(0);
  header.push_back(0);
  uint8_t x = 0;
  for (size_t i = 1; i < header.size(); ++i) x ^= header[i];
  header.push_back(x);
  const int n = headers_sent_++;
  // With bad_xor_headers 1 and bad_marker_headers 2, the first header has a wrong XOR, the next
  // two a wrong marker, and later ones are correct.
  if (n < f.bad_xor_headers) header.back() ^= 0x01;
  else if (n < f.bad_xor_headers + f.bad_marker_headers) header[0] = 0x55;
  download_stage_ = DownloadStage::kHeaderSent;
  // The announced count may be larger than what is stored; the blocks stop at the records that
  // exist.
  download_count_ = std::min(count, records_.size());
  next_download_record_ = 0;
  download_block_ = 0;
  // Leftover bytes of an earlier handshake would spoil the match of the next one.
  handshake_.clear();
  return header;
}

// Called with clock_mu_ held. Sends up to 400 records from next_download_record_: 450 records make
// blocks of 400 and 50. With no records, the block is just its coded sum.
std::vector<Bytes> OldClock::NextDownloadBlock() {
  const DownloadFaults& f = download_faults_;
  const size_t from = next_download_record_;
  const size_t to = std::min(from + kDownloadBlockRecords, download_count_);
  Bytes wire;
  uint32_t sum = 0;
  bool stalled = false;
  for (size_t r = from; r < to; ++r) {
    if (f.stall_after_records && r >= *f.stall_after_records) {
      stalled = true;
      break;
    }
    const size_t first = wire.size();
    Bytes record = records_[r];
    // Changed before it is summed, so the block's sum still agrees and only the record itself is
    // wrong.
    if (f.bad_check_record == r && !record.empty()) record.back() ^= 0x01;
    for (uint8_t b : record) {
      PutCoded(wire, b);
      // The sum runs over the plain bytes, not the coded ones; its low 16 bits are sent.
      sum += b;
    }
    // Done after the summing, on the coded byte, so the sum stays that of the undamaged record.
    if (f.undecodable_record == r && wire.size() > first) wire[first] ^= kDoubleError;
  }
  if (!stalled) {
    if (f.bad_sum_block == download_block_) ++sum;
    PutCoded(wire, static_cast<uint8_t>(sum >> 8));
    PutCoded(wire, static_cast<uint8_t>(sum));
  }
  next_download_record_ = to;
  ++download_block_;
  // A stalled block has no sum and ends the download, so later bytes are read as commands.
  download_stage_ = stalled ? DownloadStage::kIdle : DownloadStage::kBlockSent;
  std::vector<Bytes> pieces;
  for (size_t at = 0; at < wire.size(); at += kDatagramPiece)
    pieces.emplace_back(wire.begin() + static_cast<std::ptrdiff_t>(at),
                        wire.begin() + static_cast<std::ptrdiff_t>(std::min(at + kDatagramPiece, wire.size())));
  return pieces;
}

// Called with clock_mu_ held. Collects bytes until they make a whole acknowledge or refuse, since
// one may arrive split. Returns what is left once the download is over, and nothing while it runs.
Bytes OldClock::TakeHandshake(ByteView bytes, std::vector<Bytes>& replies) {
  handshake_.insert(handshake_.end(), bytes.begin(), bytes.end());
  const Bytes ack = DownloadAcknowledge(address_);
  const Bytes refuse = DownloadRefuse(address_);
  while (download_stage_ != DownloadStage::kIdle && !handshake_.empty()) {
    const ByteView pending(handshake_);
    const bool maybe_ack = StartsWith(pending, ack), maybe_refuse = StartsWith(pending, refuse);
    if (!maybe_ack && !maybe_refuse) {
      download_stage_ = DownloadStage::kIdle;  // a command: the download is over
      break;
    }
    if ((maybe_ack && pending.size() < ack.size()) || (maybe_refuse && !maybe_ack && pending.size() < refuse.size()))
      return {};  // the rest of the handshake is still on its way
    if (maybe_ack && pending.size() >= ack.size()) {
      handshake_.erase(handshake_.begin(), handshake_.begin() + static_cast<std::ptrdiff_t>(ack.size()));
      ++download_acknowledges_;
      // The stage matters when there are no records: the acknowledge of the header must still
      // bring the block with the sum, and only the next one ends the download.
      if (next_download_record_ >= download_count_ && download_stage_ == DownloadStage::kBlockSent) {
        download_stage_ = DownloadStage::kIdle;  // the last block is delivered
        // The max keeps a shorter download from lowering the mark.
        delivered_ = std::max(delivered_, download_count_);
      } else {
        for (Bytes& piece : NextDownloadBlock()) replies.push_back(std::move(piece));
      }
    } else {
      handshake_.erase(handshake_.begin(), handshake_.begin() + static_cast<std::ptrdiff_t>(refuse.size()));
      ++download_refusals_;
      // A refuse isn't answered with the block again; the host has to send a new "CA9". delivered_
      // stays as it was.
      download_stage_ = DownloadStage::kIdle;
    }
  }
  if (download_stage_ != DownloadStage::kIdle) return {};
  Bytes rest;
  rest.swap(handshake_);
  return rest;
}

bool OldClock::DownloadRunning() const {
  std::lock_guard lock(clock_mu_);
  return download_stage_ != DownloadStage::kIdle;
}

std::vector<Bytes> OldClock::FeedDownload(ByteView bytes, bool datagram) {
  std::vector<Bytes> replies;
  Bytes rest;
  {
    std::lock_guard lock(clock_mu_);
    // Asked again under this lock, because the stage may have changed since Feed looked at it.
    if (download_stage_ == DownloadStage::kIdle)
      rest.assign(bytes.begin(), bytes.end());
    else
      rest = TakeHandshake(bytes, replies);
  }
  // What is no handshake byte is read as anything else the clock takes.
  if (!rest.empty()) {
    // Runs after the lock is released, as Feed takes clock_mu_ itself. Bytes are left only when
    // the stage is idle, so Feed normally doesn't come back here.
    for (Bytes& reply : Feed(rest, datagram)) replies.push_back(std::move(reply));
  }
  return replies;
}

}  // namespace qv::sim::ascii
