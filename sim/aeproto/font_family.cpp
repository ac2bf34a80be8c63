/*
 * Answers the font commands from FontStore: character bitmaps, numbered blocks, a parameter set
 * and font pages. Parameter and page writes can be made to fail by values preset in the store, so
 * a sender's retries can be exercised. Bitmap writes ignore those presets and echo the request.
 */
#include "common/verify.h"
#include "sim/aeproto/device.h"
#include "sim/aeproto/font.h"

namespace qv::sim::ae {
namespace {

constexpr size_t kPageSize = 256;

// Joins the first two bytes, high first: B0 A1 gives 0xB0A1.
uint16_t Code(const Bytes& data) { return static_cast<uint16_t>(ByteAt(data, 0) << 8 | ByteAt(data, 1)); }

void PutBE32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Status of a write: the forced one (used once), else 0.
uint8_t TakeStatus(FontStore& f) {
  const uint8_t s = f.write_status;
  f.write_status = 0;
  return s;
}

}  // namespace

void InstallFontFamily(Device& device) {
  // The read code answers a character code with the code and its bitmap, and a block number
  // the device knows with the number and the block.
  device.Handle(0x0701, [](const Request& r, Device& d) -> std::optional<Bytes> {
    if (r.data.size() < 2) return Bytes{};
    auto& f = d.Store<FontStore>();
    Bytes reply(r.data.begin(), r.data.begin() + 2);
    // Block numbers and character codes share the same 16 bits, and blocks are looked up first, so
    // a block hides a bitmap kept under the same number.
    if (auto block = f.blocks.find(Code(r.data)); block != f.blocks.end()) {
      reply.insert(reply.end(), block->second.begin(), block->second.end());
      return reply;
    }
    // Starts zeroed, so an unknown character still gets a full 32-byte bitmap, all zeros.
    std::array<uint8_t, 32> bitmap{};
    if (auto it = f.bitmaps.find(Code(r.data)); it != f.bitmaps.end()) bitmap = it->second;
    reply.insert(reply.end(), bitmap.begin(), bitmap.end());
    return reply;
  });
  device.Handle(0x0702, [](const Request&, Device& d) -> std::optional<Bytes> {
    const auto& f = d.Store<FontStore>();
    Bytes reply{f.param};
    PutBE32(reply, f.value2);
    PutBE32(reply, f.value3);
    return reply;
  });
  // A bitmap write is answered with the request's own frame (same data).
  device.Handle(0x0781, [](const Request& r, Device& d) -> std::optional<Bytes> {
    // Two code bytes and 32 bitmap bytes; any other size is echoed without being stored.
    if (r.data.size() == 34) {
      std::array<uint8_t, 32> bitmap{};
      std::copy(r.data.begin() + 2, r.data.end(), bitmap.begin());
      d.Store<FontStore>().bitmaps[Code(r.data)] = bitmap;
    }
    return r.data;
  });
  device.Handle(0x0782, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& f = d.Store<FontStore>();
    const uint8_t status = TakeStatus(f);
    // A forced status leaves the parameters unchanged, and since TakeStatus has used it up, the
    // next write goes through.
    if (status == 0) {
      f.param = ByteAt(r.data, 0);
      f.value2 = BE32At(r.data, 1);
    }
    return Bytes{status};
  });
  device.Handle(0x07C1, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& f = d.Store<FontStore>();
    uint8_t status = TakeStatus(f);
    // A forced status comes first and does not use up a failing write. With failing_writes at 2,
    // two page writes are refused and the third is judged on its contents.
    if (status == 0 && f.failing_writes > 0) {
      --f.failing_writes;
      status = FontStore::kBadSum;
    }
    // The size is 262: page number (4), one byte, 256 page bytes and the sum. It must be checked
    // before the page view below is formed.
    if (r.data.size() != 4 + 1 + kPageSize + 1) return Bytes{FontStore::kBadSum};
    const ByteView page(r.data.data() + 5, kPageSize);
    // The sum covers only the 256 page bytes, not the number or the byte after it.
    if (status == 0 && Verify::SumCheck(page) != r.data.back()) status = FontStore::kBadSum;
    if (status == 0) {
      const uint32_t number = BE32At(r.data, 0);
      f.pages[number] = {r.data[4], Bytes(page.begin(), page.end())};
      // Only accepted pages are listed. A page sent twice appears twice here, while pages keeps
      // its latest contents.
      f.page_order.push_back(number);
    }
    return Bytes{status};
  });
}

}  // namespace qv::sim::ae
