/*
 * Turns framed command bytes into card replies and keeps the card's state between them. Stream
 * input passes through Reader::Feed, which cuts out frames for Card::Answer, while AttachTo hands
 * a HID reader's commands straight to Answer. Answer logs the frame, applies a planned failure,
 * checks the framing and lets Execute run the command. Block commands need a successful 0x08 login
 * first, and a value change reaches its block only through a later 0x06. One mutex in the card
 * guards its state, so tests can change settings while commands are served.
 */
#include "sim/rfsim.h"

#include <algorithm>

#include "common/qvframe.h"

namespace qv::sim::rfsim {
namespace {

constexpr uint8_t kCommandStart = 0x80;
constexpr uint8_t kReplyStart = 0x90;
constexpr size_t kMaxCommand = 25;  // hosts send at most 25 bytes of a framed command
constexpr uint16_t kSerialCommand = 0x00B3;
constexpr uint8_t kReadFiller = 0xEE;   // behind the block in a longer read reply
constexpr size_t kMaxReadData = 64;     // keeps a read reply within what a reader path takes

// Both keys are six FF bytes with the access bytes between them, so a new card opens every sector
// with the all-FF key.
Block DefaultTrailer() {
  return {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x80, 0x69, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
}

// The result is wide so that the four bytes stay unsigned: FF FF FF FF gives 4294967295, not -1.
int64_t LE32(ByteView b, size_t at) {
  return int64_t{ByteAt(b, at)} | int64_t{ByteAt(b, at + 1)} << 8 | int64_t{ByteAt(b, at + 2)} << 16 |
         int64_t{ByteAt(b, at + 3)} << 24;
}

// MIFARE value block check: value, complement, copy.
std::optional<int32_t> ValueOf(const Block& b) {
  // A block holding 5 reads 05 00 00 00, FA FF FF FF, 05 00 00 00. Bytes 12 to 15 are not checked,
  // and an all-zero block fails because its complement would have to be FF.
  const uint32_t v = static_cast<uint32_t>(LE32(b, 0));
  if (static_cast<uint32_t>(LE32(b, 4)) != ~v || static_cast<uint32_t>(LE32(b, 8)) != v) return std::nullopt;
  return static_cast<int32_t>(v);
}

// Writes the layout ValueOf accepts and leaves bytes 12 to 15 as they were.
void PutValue(Block& b, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    b[i] = static_cast<uint8_t>(v >> (8 * i));
    b[4 + i] = static_cast<uint8_t>(~v >> (8 * i));
    b[8 + i] = b[i];
  }
}

}  // namespace

Card::Card() : card_id_{0x89, 0x86, 0x01, 0x23, 0x45, 0x67, 0x89, 0x01}, serial_{0x56, 0x78} {
  for (size_t i = 0; i < request_sn_.size(); ++i) request_sn_[i] = static_cast<uint8_t>(0xA0 + i);
  for (auto& sector : sectors_) sector[3] = DefaultTrailer();
}

void Card::SetPresent(bool present) {
  std::lock_guard lock(mu_);
  present_ = present;
}
void Card::SetRequestSn(const Block& sn) {
  std::lock_guard lock(mu_);
  request_sn_ = sn;
}
void Card::SetCardId(const Bytes& id) {
  std::lock_guard lock(mu_);
  card_id_ = id;
}
void Card::SetSerial(const Bytes& serial) {
  std::lock_guard lock(mu_);
  serial_ = serial;
}
// Sector and block are absolute here, whatever sector is logged in; an index out of range throws
// std::out_of_range.
Block Card::GetBlock(size_t sector, size_t block) const {
  std::lock_guard lock(mu_);
  return sectors_.at(sector).at(block);
}
void Card::SetBlock(size_t sector, size_t block, const Block& b) {
  std::lock_guard lock(mu_);
  sectors_.at(sector).at(block) = b;
}
// With `after` 2, two commands run normally and the third gets `status`. A second call replaces a
// failure still waiting.
void Card::FailNext(uint16_t status, int after) {
  std::lock_guard lock(mu_);
  fail_next_ = status;
  fail_after_ = after;
}
void Card::SetReadDataLength(size_t bytes) {
  std::lock_guard lock(mu_);
  read_length_ = std::min<size_t>(bytes, kMaxReadData);
}
std::vector<Card::Received> Card::received() const {
  std::lock_guard lock(mu_);
  return received_;
}
void Card::ClearRecords() {
  std::lock_guard lock(mu_);
  received_.clear();
}
std::optional<int> Card::authenticated_sector() const {
  std::lock_guard lock(mu_);
  return sector_;
}
std::optional<std::array<uint8_t, 7>> Card::last_transfer_stamp() const {
  std::lock_guard lock(mu_);
  return stamp_;
}

// The length byte counts the status word too: 16 data bytes give 0x12, and an empty reply with kOk
// is 90 02 90 00.
Bytes Card::Reply(ByteView data, uint16_t status) const {
  Bytes r;
  r.reserve(data.size() + 4);
  r.push_back(kReplyStart);
  r.push_back(static_cast<uint8_t>(data.size() + 2));
  r.insert(r.end(), data.begin(), data.end());
  PutBE16(r, status);
  return r;
}

// Call with mu_ held and sector_ set, since the optional is dereferenced unchecked.
Block& Card::BlockAt(size_t block) { return sectors_.at(static_cast<size_t>(*sector_)).at(block); }

Bytes Card::Answer(ByteView framed) {
  std::lock_guard lock(mu_);
  // Logged before any check, so malformed and deliberately failed commands appear in received() as
  // well.
  received_.push_back({Bytes(framed.begin(), framed.end()), Clock::now()});
  if (fail_next_ && fail_after_ > 0) {
    --fail_after_;
  } else if (fail_next_) {
    // The command is not executed, so the login, the blocks and the pending values stay as they
    // were.
    const uint16_t status = *fail_next_;
    fail_next_.reset();
    return Reply({}, status);
  }
  // The expected size is capped just as in Feed: a length byte of 0x30 claims 50 bytes, but the
  // frame must then be exactly 25 long.
  if (framed.size() < 2 || framed[0] != kCommandStart || framed.size() != std::min<size_t>(2 + framed[1], kMaxCommand))
    return Reply({}, kBadLength);
  return Execute(framed.subspan(2));
}

// Runs under the lock Answer took; `c` starts after the two framing bytes.
Bytes Card::Execute(ByteView c) {
  const uint8_t cla = ByteAt(c, 0), ins = ByteAt(c, 1);
  if (cla == 0x90 && ins == 0xB0) return present_ ? Reply(card_id_, kOk) : Reply({}, kNoCard);
  if (cla != 0x40) return Reply({}, kUnknown);
  if (!present_) return Reply({}, kNoCard);
  switch (ins) {
    case 0x0A: return Reply(request_sn_, kOk);
    case 0x04:
      sector_.reset();
      pending_.clear();
      return Reply({}, kOk);
    case 0x08: {  // p1 = sector, p2, p3, key
      if (c.size() != 11) return Reply({}, kBadLength);
      const size_t sector = c[2];
      // The old login goes before the key is checked, so a failed attempt leaves no sector open.
      sector_.reset();
      if (sector >= sectors_.size()) return Reply({}, kAuthFailed);
      const Block& trailer = sectors_[sector][3];
      const ByteView key = c.subspan(5, 6);
      // Either key opens the sector: key A is in trailer bytes 0 to 5, key B in 10 to 15. They are
      // read from the stored block, so rewriting the trailer changes the next login.
      if (!std::equal(key.begin(), key.end(), trailer.begin()) && !std::equal(key.begin(), key.end(), trailer.begin() + 10))
        return Reply({}, kAuthFailed);
      sector_ = static_cast<int>(sector);
      return Reply({}, kOk);
    }
    case 0x02:
    case 0x0C: {
      if (!sector_) return Reply({}, kNotAuthenticated);
      const uint8_t op = ByteAt(c, 2);
      const size_t block = ByteAt(c, 3);
      if (block > 3) return Reply({}, kBadBlock);
      const size_t length = ByteAt(c, 4);
      // Five header bytes precede the data, so a 16-byte block write must be 21 bytes here.
      if (c.size() != 5 + length) return Reply({}, kBadLength);
      const ByteView data = c.subspan(5);
      if (ins == 0x0C) {  // sector keys: key A, access bits, key B
        if (length != 16) return Reply({}, kBadLength);
        std::copy(data.begin(), data.end(), BlockAt(block).begin());
        return Reply({}, kOk);
      }
      switch (op) {
        case 0x01: {
          const Block& b = BlockAt(block);
          // A read length of 4 returns the first four bytes; 20 returns the whole block and four
          // filler bytes.
          Bytes data(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(read_length_, b.size())));
          data.resize(read_length_, kReadFiller);
          return Reply(data, kOk);
        }
        case 0x02:
          if (length != 16) return Reply({}, kBadLength);
          std::copy(data.begin(), data.end(), BlockAt(block).begin());
          return Reply({}, kOk);
        case 0x03:
        case 0x04: {
          if (length != 4) return Reply({}, kBadLength);
          const auto value = ValueOf(BlockAt(block));
          if (!value) return Reply({}, kNotValueBlock);
          const int64_t amount = LE32(data, 0);
          // The block itself is unchanged until the transfer. Each operation starts from the
          // stored value and replaces the earlier result: with 100 stored, adding 5 twice leaves
          // 105 pending.
          pending_[block] = *value + (op == 0x03 ? amount : -amount);
          return Reply({}, kOk);
        }
        case 0x06: {
          if (length != 7) return Reply({}, kBadLength);
          const auto it = pending_.find(block);
          if (it == pending_.end()) return Reply({}, kNothingToTransfer);
          PutValue(BlockAt(block), static_cast<int32_t>(it->second));
          // A result can be transferred once; repeating the command gets kNothingToTransfer.
          pending_.erase(it);
          std::array<uint8_t, 7> stamp{};
          std::copy(data.begin(), data.end(), stamp.begin());
          stamp_ = stamp;
          return Reply({}, kOk);
        }
        default: return Reply({}, kUnknown);
      }
    }
    default: return Reply({}, kUnknown);
  }
}

std::optional<Bytes> Card::AnswerFrame(ByteView arrived) {
  // These frames bypass Answer: they are not logged, do not use up a planned failure, and are
  // answered even with the card absent.
  Bytes natural(arrived.begin(), arrived.end());
  ReverseBytes(natural);
  QVFrame f;
  if (ReadFrame(natural, f) != FrameStatus::kOk || f.command != kSerialCommand) return std::nullopt;
  std::lock_guard lock(mu_);
  return BuildFrame(0, f.address, kSerialCommand, serial_);
}

std::vector<Bytes> Reader::Feed(ByteView bytes, bool) {
  std::vector<Bytes> replies;
  std::lock_guard lock(mu_);
  // Bytes are kept between calls, so a command may arrive in pieces and one call may yield several
  // replies or none.
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  for (;;) {
    // Resynchronise on the next command start.
    const auto start = std::find(pending_.begin(), pending_.end(), kCommandStart);
    // With no start byte in the buffer, this drops everything.
    pending_.erase(pending_.begin(), start);
    if (pending_.size() < 2) break;
    const size_t total = std::min<size_t>(2 + pending_[1], kMaxCommand);
    if (pending_.size() < total) break;
    replies.push_back(card_.Answer(ByteView(pending_).first(total)));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(total));
  }
  return replies;
}

// Only the last two bytes change, to 6F 00; the data and length byte stay valid. Other faults
// leave the reply alone.
void Reader::Spoil(Fault fault, Bytes& reply) {
  if (fault == Fault::kBadCheck && reply.size() >= 2) {
    reply[reply.size() - 2] = 0x6F;
    reply[reply.size() - 1] = 0x00;
  }
}

// Both handlers hold a reference to the card, so it must outlive their use by the reader.
void AttachTo(Card& card, SimHidReader& reader) {
  reader.SetRfsimHandler([&card](ByteView command) { return card.Answer(command); });
  reader.SetFrameHandler([&card](ByteView frame) { return card.AnswerFrame(frame); });
}

}  // namespace qv::sim::rfsim
