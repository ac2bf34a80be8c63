// The ICardControl rows that reach the terminal's card layout and card-reading keys, through the
// device API: on the current-protocol device over loopback UDP (written, read back, and the
// requests the device heard), on an old-protocol clock (no old-protocol form: 11) and for a
// Dev_id in no table (12). Arrays and keys the server cannot read, or values their byte on the
// terminal cannot hold: 12 and no request.
#include <QtEndian>

#include "row_table_fixture.h"
#include "sim/aeproto/card_settings.h"

namespace qv::devserver::testing {
namespace {

using controls::CallResult;
using controls::ICardControl;
using Case = RowCase<ICardControl>;

// A block set array as the card page carries it: flag, data format, section count, then six
// values a section, 32-bit little-endian each.
QByteArray SetArray(std::initializer_list<int32_t> values) {
  QByteArray block;
  for (int32_t v : values) {
    char bytes[4];
    qToLittleEndian(v, bytes);
    block.append(bytes, 4);
  }
  return block;
}
QString Hex(const QByteArray& block) { return QString::fromLatin1(block.toHex(' ')); }

// The 2.0 format's four areas (directory, issue, public, personal): first block of the sector,
// key kind, key A/B, key index, area kind, 0; the page sends them with the flag 0.
const QByteArray kAreas = SetArray({0, 0, 4,                 //
                                    4, 0, 1, 2, 0, 0,        //
                                    8, 1, 0, 3, 1, 0,        //
                                    12, 0, 0, 0, 6, 0,       //
                                    16, 1, 1, 7, 7, 0});
// The 1.0 format's blocks: block number, 0, key A/B, key index, 254, block kind.
const QByteArray kBlocks = SetArray({0, 0, 2,                //
                                     2, 0, 0, 1, 254, 4,     //
                                     5, 0, 1, 2, 254, 2});

CallResult ReadSet(ICardControl& s, int32_t id, int32_t set, Outs& o) {
  QByteArray block;
  const CallResult r = s.ReadBlockParam(id, set, block);
  o.text = Hex(block);
  return r;
}

std::vector<Case> CardCases() {
  return {
      {"SetBlockParam 2.0 areas", [](ICardControl& s, int32_t id, Outs&) { return s.SetBlockParam(id, 0, kAreas); },
       0, {"0688: 00 16 00 04 04 80 02 00 00 08 01 03 01 00 0C 00 00 06 00 10 81 07 07 00"}},
      // Read back in use: the flag 1.
      {"ReadBlockParam 2.0 areas", [](ICardControl& s, int32_t id, Outs& o) { return ReadSet(s, id, 0, o); }, 0,
       {"0608: 00"},
       [](const Outs& o) {
         QByteArray in_use = kAreas;
         in_use[0] = 1;
         EXPECT_EQ(o.text, Hex(in_use));
       }},
      {"SetBlockParam 1.0 blocks", [](ICardControl& s, int32_t id, Outs&) { return s.SetBlockParam(id, 1, kBlocks); },
       0, {"0688: 01 0C 00 02 02 00 01 FE 04 05 80 02 FE 02"}},
      {"ReadBlockParam 1.0 blocks", [](ICardControl& s, int32_t id, Outs& o) { return ReadSet(s, id, 1, o); }, 0,
       {"0608: 01"},
       [](const Outs& o) {
         QByteArray in_use = kBlocks;
         in_use[0] = 1;
         EXPECT_EQ(o.text, Hex(in_use));
       }},
      // A set without sections clears the terminal's entry; it reads back empty.
      {"SetBlockParam no sections",
       [](ICardControl& s, int32_t id, Outs&) { return s.SetBlockParam(id, 1, SetArray({0, 0, 0})); }, 0,
       {"0688: 01 00"}},
      {"ReadBlockParam cleared", [](ICardControl& s, int32_t id, Outs& o) { return ReadSet(s, id, 1, o); }, 0,
       {"0608: 01"}, [](const Outs& o) { EXPECT_EQ(o.text, Hex(SetArray({0, 0, 0}))); }},
      {"SetBlockParam count not the sections sent",
       [](ICardControl& s, int32_t id, Outs&) { return s.SetBlockParam(id, 0, SetArray({0, 0, 2, 4, 0, 1, 2, 0, 0})); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetBlockParam not whole values",
       [](ICardControl& s, int32_t id, Outs&) { return s.SetBlockParam(id, 0, kBlocks + '\0'); }, kUnknownDevice, {},
       nullptr, kUnknownDevice},
      {"SetBlockParam key kind over seven bits",
       [](ICardControl& s, int32_t id, Outs&) { return s.SetBlockParam(id, 0, SetArray({0, 0, 1, 4, 128, 0, 2, 0, 0})); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetBlockParam block over a byte",
       [](ICardControl& s, int32_t id, Outs&) { return s.SetBlockParam(id, 0, SetArray({0, 0, 1, 256, 0, 0, 2, 0, 0})); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"ReadBlockParam set 8", [](ICardControl& s, int32_t id, Outs& o) { return ReadSet(s, id, 8, o); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},

      // Keys: scrambled on the wire (the terminal's copy is looked at below); an empty key clears.
      {"SetReadCardKey", [](ICardControl& s, int32_t id, Outs&) { return s.SetReadCardKey(id, 3, "A1B2C3d4e5f6"); }, 0,
       {"06C4"}, nullptr, kNotMapped, kUnknownDevice, true},
      {"SetReadCardKey empty", [](ICardControl& s, int32_t id, Outs&) { return s.SetReadCardKey(id, 4, ""); }, 0,
       {"06C4: 04 00"}},
      {"SetReadCardKey odd digits", [](ICardControl& s, int32_t id, Outs&) { return s.SetReadCardKey(id, 3, "A1B"); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetReadCardKey not hex", [](ICardControl& s, int32_t id, Outs&) { return s.SetReadCardKey(id, 3, "G1"); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetReadCardKey index over a byte",
       [](ICardControl& s, int32_t id, Outs&) { return s.SetReadCardKey(id, 256, "A1B2"); }, kUnknownDevice, {},
       nullptr, kUnknownDevice},
  };
}

class CardRows : public RowTableTest {
 protected:
  void SetUp() override {
    // The card-key text the driver scrambles keys with and the terminal expects.
    setenv("QV_KEYS_CARDKEYTEXT", "Qv-key-42", 1);
    RowTableTest::SetUp();
    door_.With<sim::ae::CpuCardStore>([](sim::ae::CpuCardStore& s) { return s.card_key_text = "Qv-key-42"; });
  }
  void TearDown() override {
    RowTableTest::TearDown();
    unsetenv("QV_KEYS_CARDKEYTEXT");
  }
};

TEST_F(CardRows, EveryCardRowThroughTheDeviceApi) {
  Run(server_->CardControl(), CardCases());
  const auto keys = door_.With<sim::ae::CpuCardStore>([](sim::ae::CpuCardStore& s) { return s.card_keys; });
  EXPECT_EQ(keys.at(3), (Bytes{0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6}));
  EXPECT_TRUE(keys.at(4).empty());
}

}  // namespace
}  // namespace qv::devserver::testing
