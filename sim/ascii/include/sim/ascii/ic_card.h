// A simulated IC card (a 1K MIFARE-class card: 16 sectors of four 16-byte blocks, the last of
// each sector its trailer with key A, access bits and key B) and the card reader of an
// old-protocol terminal that reads and writes it, with the terminal's group settings.
//
// Commands the reader adds to a device (Attach):
//   "CS" [+ 2 hex block]        the block as 32 hex digits; class-2/3 terminals report it last
//                               byte first; no block: the terminal's own card block
//   "CT" + 32 hex [+ 2 hex]     writes the block in the order given; "#OK"
//   "CTX" + 32 hex [+ 2 hex]    the same, only when the card's number (the first 8 bytes of the
//                               card block) equals that of the data; otherwise "ERROR"
//   "CSS"                       the card's serial number in hex
//   "ES" / "ET" + 32 hex        the trailer of the card block's sector (first-generation form)
//   "CIA" [+ 2 hex]             the station group; "CIB0"/"CIB1" + 32 hex: group set halves,
//                               bytes 15..0 (31..16); "C020140"/"C020150": the halves, byte 0
//                               first; "CNCP" [+ 2 hex]: the card processing style
// Without a card on the reader the card commands answer "ERROR". A trailer whose access bits
// are inconsistent locks its sector, as on a real card: later reads and writes there fail.
#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "sim/ascii/device.h"

namespace qv::sim::ascii {

class IcCard {
 public:
  static constexpr size_t kBlocks = 64;
  static constexpr size_t kBlockSize = 16;
  using Block = std::array<uint8_t, kBlockSize>;

  // Blank data blocks, block 0 the maker's, every trailer the transport keys (all FF, access
  // bytes FF 07 80 69).
  explicit IcCard(uint32_t serial = 0x1A2B3C4D);

  static bool IsTrailer(size_t block) { return block % 4 == 3; }
  Block block(size_t index) const { return blocks_.at(index); }
  void set_block(size_t index, const Block& data) { blocks_.at(index) = data; }
  uint32_t serial() const { return serial_; }
  // A sector whose trailer was written with inconsistent access bits.
  bool locked(size_t sector) const;

 private:
  std::array<Block, kBlocks> blocks_{};
  uint32_t serial_;
};

class IcCardReader {
 public:
  // `reversed`: the terminal reports blocks last byte first (classes 2 and 3).
  explicit IcCardReader(bool reversed = false, int card_block = 4);

  // Registers the reader's commands on `device`; the reader must outlive it.
  void Attach(Device& device);

  void Insert(IcCard card);
  void Remove();
  // The card on the reader (nullopt: none).
  std::optional<IcCard> card() const;
  void set_reversed(bool reversed);
  // Block writes that reached the card, in order.
  std::vector<int> written_blocks() const;

  // Terminal settings of the group commands.
  std::optional<int> station() const;
  std::array<uint8_t, 32> group_set() const;
  std::optional<uint8_t> process_style() const;

 private:
  std::optional<std::string> ReadBlock(const std::string& args);
  std::optional<std::string> WriteBlock(const std::string& args, bool matched);

  mutable std::mutex mu_;  // taken inside the device lock
  bool reversed_;
  int card_block_;
  std::optional<IcCard> card_;
  std::vector<int> written_;
  std::optional<int> station_;
  std::array<uint8_t, 32> groups_{};
  std::optional<uint8_t> style_;
};

}  // namespace qv::sim::ascii
