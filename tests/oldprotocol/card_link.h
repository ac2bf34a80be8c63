// A driver bound to the simulated old-protocol clock with an IC card reader and a card on it.
#pragma once
#include <string>
#include <vector>

#include "clock_link.h"
#include "common/hex.h"
#include "oldprotocol/old_events.h"
#include "sim/ascii/ic_card.h"

namespace qv::testing {

struct CardLink {
  // Class-2 and class-3 readers report blocks last byte first.
  explicit CardLink(int32_t device_class, int32_t model = 0) : reader(device_class >= 2) {
    reader.Attach(link.device);
    reader.Insert(sim::ascii::IcCard());
    Identify(link, device_class, model, 1);
  }
  OldQVProtocol& d() { return *link.driver.get(); }
  OldHandle h() const { return link.handle; }
  TOldSessionSlot& slot() { return link.driver->Slot(link.slot()); }
  sim::ascii::IcCard::Block block(size_t n) const { return reader.card()->block(n); }
  void set_block(size_t n, const sim::ascii::IcCard::Block& b) {
    auto card = *reader.card();
    card.set_block(n, b);
    reader.Insert(card);
  }
  std::vector<std::string> commands() const { return Texts(link.device); }

  // The reader outlives the link, whose carrier thread calls into it until the link is gone.
  sim::ascii::IcCardReader reader;
  ClockLink link{Wire::kUdp};
};

// Counts the wrong-card beeps of the driver while installed.
class WrongCardBeeps : public BeepCounter {
 public:
  WrongCardBeeps() : BeepCounter(2500, 100) {}
};

inline sim::ascii::IcCard::Block Bytes16(std::initializer_list<uint8_t> head) {
  sim::ascii::IcCard::Block b{};
  std::copy(head.begin(), head.end(), b.begin());
  return b;
}

// A card block as upper-case hex, as the block texts show it.
inline std::string Hex(const sim::ascii::IcCard::Block& b) {
  std::string s;
  for (uint8_t v : b) AppendHex2(s, v);
  return s;
}

}  // namespace qv::testing
