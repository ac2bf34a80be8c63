/*
 * Simulates a card as 64 blocks of 16 bytes and a reader that serves it through text commands.
 * Attach registers handlers on a device; they parse the text behind the prefix, work on the
 * inserted card or the reader's own settings, and return "#OK", hex text, "NSPT" or "ERROR". The
 * device's lock is already held when a handler takes the reader's mutex, so code holding that
 * mutex must not call into the device.
 */
#include "sim/ascii/ic_card.h"

#include <algorithm>

#include "common/hex.h"

namespace qv::sim::ascii {
namespace {

using Block = IcCard::Block;

std::optional<Block> BlockFromHex(std::string_view hex) {
  if (hex.size() != 32) return std::nullopt;
  Block b{};
  for (size_t i = 0; i < b.size(); ++i) {
    const int v = HexPairValue(hex[2 * i], hex[2 * i + 1]);
    if (v < 0) return std::nullopt;
    b[i] = static_cast<uint8_t>(v);
  }
  return b;
}

std::string Hex(const uint8_t* bytes, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) AppendHex2(s, bytes[i]);
  return s;
}

// A block number of exactly two hex digits.
std::optional<int> BlockNumber(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  const int v = HexPairValue(text[0], text[1]);
  return v < 0 ? std::nullopt : std::optional<int>(v);
}

// Bytes 6 to 8 hold three nibbles and their complements, and each pair must XOR to 0x0F. The
// initial FF 07 80 gives c1 = 0, c2 = 0, c3 = 8 and n1 = F, n2 = F, n3 = 7, which passes; a
// trailer of all 00 or all FF fails.
bool AccessBitsValid(const Block& t) {
  const int c1 = t[7] >> 4, c2 = t[8] & 0x0F, c3 = t[8] >> 4;
  const int n1 = t[6] & 0x0F, n2 = t[6] >> 4, n3 = t[7] & 0x0F;
  return (c1 ^ n1) == 0x0F && (c2 ^ n2) == 0x0F && (c3 ^ n3) == 0x0F;
}

}  // namespace

IcCard::IcCard(uint32_t serial) : serial_(serial) {
  for (size_t b = 3; b < kBlocks; b += 4) {
    Block& t = blocks_[b];
    t.fill(0xFF);
    t[6] = 0xFF;
    t[7] = 0x07;
    t[8] = 0x80;
    t[9] = 0x69;
  }
  // The serial goes in high byte first, and the bytes not listed become 0: 0x1A2B3C4D gives 1A 2B
  // 3C 4D 08 04 00 and so on.
  blocks_[0] = {static_cast<uint8_t>(serial >> 24), static_cast<uint8_t>(serial >> 16),
                static_cast<uint8_t>(serial >> 8), static_cast<uint8_t>(serial), 0x08, 0x04};
}

// Sector 1 has its trailer in block 7. A sector above 15 makes at() throw, so callers check the
// block number first.
bool IcCard::locked(size_t sector) const { return !AccessBitsValid(blocks_.at(sector * 4 + 3)); }

IcCardReader::IcCardReader(bool reversed, int card_block) : reversed_(reversed), card_block_(card_block) {}

void IcCardReader::Insert(IcCard card) {
  std::lock_guard lock(mu_);
  card_ = std::move(card);
}

void IcCardReader::Remove() {
  std::lock_guard lock(mu_);
  card_.reset();
}

// Hands out a copy; changes to it reach the reader only through Insert.
std::optional<IcCard> IcCardReader::card() const {
  std::lock_guard lock(mu_);
  return card_;
}

void IcCardReader::set_reversed(bool reversed) {
  std::lock_guard lock(mu_);
  reversed_ = reversed;
}

std::vector<int> IcCardReader::written_blocks() const {
  std::lock_guard lock(mu_);
  return written_;
}

std::optional<int> IcCardReader::station() const {
  std::lock_guard lock(mu_);
  return station_;
}

std::array<uint8_t, 32> IcCardReader::group_set() const {
  std::lock_guard lock(mu_);
  return groups_;
}

std::optional<uint8_t> IcCardReader::process_style() const {
  std::lock_guard lock(mu_);
  return style_;
}

std::optional<std::string> IcCardReader::ReadBlock(const std::string& args) {
  std::lock_guard lock(mu_);
  const auto number = args.empty() ? std::optional<int>(card_block_) : BlockNumber(args);
  // The order matters: the card and the number must exist and the number be in range before
  // locked() may look up the sector's trailer.
  if (!card_ || !number || static_cast<size_t>(*number) >= IcCard::kBlocks || card_->locked(*number / 4))
    return "ERROR";
  Block b = card_->block(static_cast<size_t>(*number));
  // Only the local copy is turned round; the card keeps its order.
  if (reversed_) std::reverse(b.begin(), b.end());
  return Hex(b.data(), b.size());
}

std::optional<std::string> IcCardReader::WriteBlock(const std::string& args, bool matched) {
  std::lock_guard lock(mu_);
  const auto data = BlockFromHex(std::string_view(args).substr(0, 32));
  // Exactly 32 characters mean the terminal's card block; two more are the block number in hex, so
  // "0A" is block 10. The min keeps substr from throwing on shorter text, which is then refused
  // for its data.
  const auto number = args.size() == 32 ? std::optional<int>(card_block_)
                                        : BlockNumber(std::string_view(args).substr(std::min<size_t>(32, args.size())));
  // Block 0 can be read but not written through this command.
  if (!card_ || !data || !number || *number == 0 || static_cast<size_t>(*number) >= IcCard::kBlocks ||
      card_->locked(*number / 4))
    return "ERROR";
  if (matched) {
    // The comparison uses the terminal's card block even when another block is the target of the
    // write.
    const Block held = card_->block(static_cast<size_t>(card_block_));
    if (!std::equal(held.begin(), held.begin() + 8, data->begin())) return "ERROR";
  }
  // The lock test above saw the old trailer, so a write that puts inconsistent access bits into a
  // trailer still answers "#OK" and locks the sector for the next command.
  card_->set_block(static_cast<size_t>(*number), *data);
  written_.push_back(*number);
  return "#OK";
}

void IcCardReader::Attach(Device& device) {
  // ReadBlock and WriteBlock lock mu_ themselves, so these handlers must not; the handlers below
  // that touch the state directly do. "CSS" and "CTX" are reached despite "CS" and "CT" because
  // the longest prefix wins.
  device.Handle("CS", [this](const Command& c, Device&) { return ReadBlock(c.text.substr(2)); });
  device.Handle("CT", [this](const Command& c, Device&) { return WriteBlock(c.text.substr(2), false); });
  device.Handle("CTX", [this](const Command& c, Device&) { return WriteBlock(c.text.substr(3), true); });
  device.Handle("CSS", [this](const Command&, Device&) -> std::optional<std::string> {
    std::lock_guard lock(mu_);
    if (!card_) return "ERROR";
    const uint32_t s = card_->serial();
    const uint8_t bytes[4] = {static_cast<uint8_t>(s >> 24), static_cast<uint8_t>(s >> 16),
                              static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s)};
    return Hex(bytes, 4);
  });
  // The first generation reads and writes the trailer of its card block's sector.
  device.Handle("ES", [this](const Command& c, Device&) -> std::optional<std::string> {
    if (c.text != "ES") return "ERROR";
    std::lock_guard lock(mu_);
    if (!card_) return "ERROR";
    const Block t = card_->block(static_cast<size_t>(card_block_ / 4 * 4 + 3));
    return Hex(t.data(), t.size());
  });
  device.Handle("ET", [this](const Command& c, Device&) -> std::optional<std::string> {
    const auto data = BlockFromHex(std::string_view(c.text).substr(2));
    std::lock_guard lock(mu_);
    if (!card_ || !data) return "ERROR";
    // Integer division finds the first block of the sector: card block 4 gives 4 / 4 * 4 + 3 = 7.
    const int trailer = card_block_ / 4 * 4 + 3;
    card_->set_block(static_cast<size_t>(trailer), *data);
    written_.push_back(trailer);
    return "#OK";
  });

  device.Handle("CIA", [this](const Command& c, Device&) -> std::optional<std::string> {
    std::lock_guard lock(mu_);
    if (c.text == "CIA") return station_ ? Hex2(static_cast<uint8_t>(*station_)) : "NSPT";
    // BlockNumber serves here as a plain parser of two hex digits, without the range limit of a
    // card block: "CIA1F" sets 31.
    const auto v = BlockNumber(std::string_view(c.text).substr(3));
    if (!v) return "ERROR";
    station_ = *v;
    return "#OK";
  });
  device.Handle("CIB", [this](const Command& c, Device&) -> std::optional<std::string> {
    // A bare "CIB" has only three characters, and this runs before the length check, so the min
    // keeps substr in range.
    const auto data = BlockFromHex(std::string_view(c.text).substr(std::min<size_t>(4, c.text.size())));
    if (c.text.size() < 4 || (c.text[3] != '0' && c.text[3] != '1') || !data) return "ERROR";
    std::lock_guard lock(mu_);
    const size_t base = c.text[3] == '0' ? 0 : 16;
    // The host sends the highest byte first: for "CIB0" the first byte lands in groups_[15] and
    // the last in groups_[0], for "CIB1" in groups_[31] and groups_[16].
    for (size_t i = 0; i < 16; ++i) groups_[base + 15 - i] = (*data)[i];
    return "#OK";
  });
  device.Handle("C02", [this](const Command& c, Device&) -> std::optional<std::string> {
    std::lock_guard lock(mu_);
    // Read from the lowest index up, so a half comes back in the reverse of the byte order in
    // which it was sent.
    if (c.text == "C020140") return Hex(groups_.data(), 16);
    if (c.text == "C020150") return Hex(groups_.data() + 16, 16);
    return "ERROR";
  });
  device.Handle("CNCP", [this](const Command& c, Device&) -> std::optional<std::string> {
    std::lock_guard lock(mu_);
    // "NSPT" is the answer until a style has been set.
    if (c.text == "CNCP") return style_ ? Hex2(*style_) : "NSPT";
    const auto v = BlockNumber(std::string_view(c.text).substr(4));
    if (!v) return "ERROR";
    style_ = static_cast<uint8_t>(*v);
    return "#OK";
  });
}

}  // namespace qv::sim::ascii
