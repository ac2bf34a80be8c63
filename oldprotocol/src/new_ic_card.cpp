// Cards in the two-sector layout of the newer consumption terminals, written and read through
// the block commands of the clock's card reader.
#include <chrono>
#include <thread>

#include "old_protocol.h"
#include "oldprotocol/new_ic_card.h"
#include "oldprotocol/old_text_utils.h"

namespace qv {
namespace {

// The terminals need a moment between the block reads of one card.
constexpr std::chrono::milliseconds kReadPause{50};

std::string TextOf(const char* text) { return text == nullptr ? std::string() : std::string(text); }

// A null text pointer is skipped, so a caller may leave out the texts it does not want. Each other
// buffer must have the full size named in the call.
void Put(char* out, size_t size, const std::string& text) {
  if (out != nullptr) old::PutText(out, size, text);
}
void Put(int32_t* out, int64_t value) { old::PutValue(out, static_cast<int32_t>(value)); }

}  // namespace

// Collects the arguments into the field set and lets BuildNewCard check and lay out everything
// before the first block is written. A bad argument therefore leaves the card as it was, and the
// result is the builder's own code.
int32_t OldQVProtocol::WriteNewICCard(OldHandle handle, int32_t f1, int32_t f2, const char* f3, const char* f4,
                                      const char* f5, int32_t f6, int32_t f7, const char* f8, const char* f9,
                                      const char* f10, int32_t f11, int32_t f12, int32_t f13, int32_t f14,
                                      const char* f15, int32_t f16, int32_t f17, int32_t f18, int32_t f19,
                                      int32_t f20, const char* f21, int32_t f22) {
  if (!IsValidHandle(handle)) return old::kNewCardInvalid;
  old::NewCardFields fields;
  fields.directory_sector = f1;
  fields.data_sector = f2;
  fields.card = TextOf(f3);
  fields.name = TextOf(f4);
  fields.number = TextOf(f5);
  fields.a = f6;
  fields.b = f7;
  fields.start_date = TextOf(f8);
  fields.end_date = TextOf(f9);
  fields.key = TextOf(f10);
  fields.c = f11;
  fields.d = f12;
  fields.e = f13;
  fields.f = f14;
  fields.g = TextOf(f15);
  fields.h = f16;
  fields.i = f17;
  fields.j = f18;
  fields.k = f19;
  // The 32 bits are kept as they are: -1 is stored as 0xFFFFFFFF, and ReadNewICCard casts it back
  // to -1.
  fields.l = static_cast<uint32_t>(f20);
  fields.m = TextOf(f21);
  fields.n = f22;
  old::NewCardBlocks blocks;
  const old::NewCardResult built = old::BuildNewCard(fields, &blocks);
  if (built != old::kNewCardOk) return built;

  // A sector has four blocks, so sector 3 starts at block 12. Only the first three are used here;
  // the fourth of each sector is left alone.
  const int32_t s = 4 * f1, d = 4 * f2;
  // d0 is written twice, to blocks d and d + 1. ReadNewICCard checks both copies but decodes the
  // first.
  const std::pair<int32_t, const old::CardBlock*> writes[] = {
      {s, &blocks.s0}, {d, &blocks.d0}, {s + 1, &blocks.s1}, {d + 1, &blocks.d0}, {s + 2, &blocks.s2}, {d + 2, &blocks.d2}};
  for (const auto& [block, data] : writes) {
    // Reached with directory sector 0. BuildNewCard refuses a key for that sector, so leaving out
    // s0 loses nothing the caller gave.
    if (block == 0) continue;  // the maker's block
    // s0 is the block that holds the key, so its command is marked for wiping. The test compares
    // addresses, so the table must keep pointing into `blocks`.
    const OldSecrecy secrecy = data == &blocks.s0 ? OldSecrecy::kCarriesSecret : OldSecrecy::kPlain;
    // The first failure ends the loop, and blocks written before it stay on the card.
    if (!WriteCardBlock(handle, "CT", *data, block, card_timeout_ms(), secrecy)) return old::kNewCardWriteFailed;
  }
  return old::kNewCardOk;
}

// Reads the directory sector first, because its second block tells which sector holds the data,
// then checks and decodes both.
int32_t OldQVProtocol::ReadNewICCard(OldHandle handle, int32_t sector, int32_t* f2, char* f3, char* f4, char* f5,
                                     int32_t* f6, int32_t* f7, char* f8, char* f9, char* f10, int32_t* f11,
                                     int32_t* f12, int32_t* f13, int32_t* f14, char* f15, int32_t* f16, int32_t* f17,
                                     int32_t* f18, int32_t* f19, int32_t* f20, char* f21, int32_t* f22) {
  old::NewCardFields fields;
  // The lambda refers to `fields`, so the same call hands out the starting values before the reads
  // and the decoded ones after them.
  auto hand_out = [&] {
    Put(f2, fields.data_sector);
    Put(f3, old::kNewCardNumberSize, fields.card);
    Put(f4, old::kNewCardNameSize, fields.name);
    Put(f5, old::kNewCardDigitsSize, fields.number);
    Put(f6, fields.a);
    Put(f7, fields.b);
    Put(f8, old::kNewCardDigitsSize, fields.start_date);
    Put(f9, old::kNewCardDigitsSize, fields.end_date);
    Put(f10, old::kNewCardKeySize, fields.key);
    Put(f11, fields.c);
    Put(f12, fields.d);
    Put(f13, fields.e);
    Put(f14, fields.f);
    Put(f15, old::kNewCardTimeGSize, fields.g);
    Put(f16, fields.h);
    Put(f17, fields.i);
    Put(f18, fields.j);
    Put(f19, fields.k);
    Put(f20, static_cast<int32_t>(fields.l));
    Put(f21, old::kNewCardTimeMSize, fields.m);
    Put(f22, fields.n);
  };
  hand_out();  // every out empty or 0
  if (!IsValidHandle(handle)) return old::kNewCardInvalid;
  if (sector < 0 || sector > 15) return old::kNewCardNoSector;

  old::NewCardBlocks blocks;
  auto read = [&](int32_t block, old::CardBlock* out) {
    // The pause comes before each read, the first included, so the six reads of a complete card
    // spend at least 300 ms waiting.
    std::this_thread::sleep_for(kReadPause);
    const auto bytes = ReadCardBlock(handle, block);
    if (bytes) *out = *bytes;
    return bytes.has_value();
  };
  const int32_t s = 4 * sector;
  if (!read(s, &blocks.s0) || !read(s + 1, &blocks.s1) || !read(s + 2, &blocks.s2)) return old::kNewCardReadFailed;
  // This check must come before s1[0] is used, because that byte selects the sector read next: 5
  // leads to blocks 20, 21 and 22.
  if (const auto checked = old::CheckDirectoryBlock(blocks.s1); checked != old::kNewCardOk) return checked;
  const int32_t d = 4 * blocks.s1[0];
  old::CardBlock d1{};
  if (!read(d, &blocks.d0) || !read(d + 1, &d1) || !read(d + 2, &blocks.d2)) return old::kNewCardReadFailed;
  // Only these data blocks are tested here: s1 was checked above, and s0 and s2 carry no check
  // byte.
  if (!old::BlockXorValid(blocks.d0) || !old::BlockXorValid(d1) || !old::BlockXorValid(blocks.d2))
    return old::kNewCardCheckFailed;
  const old::NewCardResult decoded = old::DecodeNewCard(blocks, &fields);
  // Runs after a failed decoding too, so the outs may hold the fields taken before the bad one.
  // Only kNewCardOk means that they are complete.
  hand_out();
  return decoded;
}

}  // namespace qv
