// The simulated device's own name-list layout: which field lies where in a record, by the
// device's format and model.
#include <algorithm>
#include <cstring>

#include "sim/aeproto/device.h"
#include "sim/aeproto/identity.h"
#include "sim/aeproto/namelist.h"

namespace qv::sim::ae {
namespace {

bool IsNumberCard(uint8_t code) { return code >= 130 && code <= 136; }
bool IsHexCard(uint8_t code) { return code >= 112 && code <= 127; }
bool IsText(uint8_t code) { return code >= 144 && code <= 239; }

// Record width of a field code, 0 for a code not known here. Reading and building records both
// step by this value, so a change moves every later field in both.
size_t Width(uint8_t code) {
  if (code == 16) return 3;
  if (code == 17) return 7;
  if (code == 33) return 2;
  if (code == 34 || code == 241) return 1;
  if (code == 82 || code == 242 || code == 243) return 4;
  if (code == 240) return 9;
  // Two neighbouring codes share a width: 112 and 113 give 1, 126 and 127 give 8.
  if (IsHexCard(code)) return code / 2 - 55;
  if (IsNumberCard(code)) return code - 128u;
  // Text codes form six groups of 16, each running from 1 to 16 bytes: 144 gives 1, 159 gives 16,
  // 160 gives 1 again.
  if (IsText(code)) return (code - 144u) % 16 + 1;
  return 0;
}

// For these models StoredLayout ignores the order of the format and uses its own.
bool KeepsFixedOrder(int32_t model) { return model == 21 || model == 63 || model == 92 || model == 93; }

}  // namespace

// The model's three decimal digits sit in the first three nibbles of the type bytes: 0x09 0x21 is
// model 92. The fourth nibble is not read; SetDeviceModel writes 1 there.
int32_t DeviceModel(Device& device) {
  const auto& type = device.Store<IdentityStore>().type;
  return (type[0] >> 4) * 100 + (type[0] & 0x0F) * 10 + (type[1] >> 4);
}

void SetDeviceModel(Device& device, int32_t model) {
  device.With<IdentityStore>([&](IdentityStore& s) {
    s.type = {static_cast<uint8_t>((model / 100) << 4 | (model / 10) % 10), static_cast<uint8_t>((model % 10) << 4 | 1)};
    return 0;
  });
}

// For fixed-order models each step below takes the first matching code, so repeats and codes that
// no step asks for drop out. The format 146, 132, 16 becomes 16, 132, 146.
Bytes StoredLayout(const Bytes& format, int32_t model) {
  if (!KeepsFixedOrder(model)) return format;
  Bytes layout;
  const auto first = [&](auto&& wanted) {
    const auto it = std::find_if(format.begin(), format.end(), wanted);
    if (it != format.end()) layout.push_back(*it);
  };
  first([](uint8_t c) { return c == 16; });
  first([](uint8_t c) { return (c >= 130 && c <= 133) || c == 136; });
  for (int kind = 0; kind < 6; ++kind) first([kind](uint8_t c) { return IsText(c) && (c - 144) / 16 == kind; });
  first([](uint8_t c) { return c == 17; });
  return layout;
}

// Expects the layout from StoredLayout, not the raw format, when the model reorders fields. A code
// with a width but no branch here still moves the offset, which keeps later fields aligned.
NameListFields ReadNameListRecord(const Bytes& layout, const Bytes& record) {
  NameListFields f;
  size_t at = 0;
  for (uint8_t code : layout) {
    const size_t width = Width(code);
    Bytes field(width, 0);
    for (size_t i = 0; i < width; ++i) field[i] = ByteAt(record, at + i);
    if (code == 16) {
      f.type = field[0];
      f.type_fill.assign(field.begin() + 1, field.end());
    } else if (code == 17) {
      f.time = field;
    } else if (IsNumberCard(code)) {
      // The number is plain binary with the high byte first, so 01 02 gives 258.
      for (uint8_t b : field) f.card = f.card << 8 | b;
    } else if (IsHexCard(code)) {
      static constexpr char kDigits[] = "0123456789abcdef";
      for (uint8_t b : field) f.hex_card += {kDigits[b >> 4], kDigits[b & 0x0F]};
    } else if (IsText(code)) {
      // Text stops at the first NUL, or fills the whole field if there is none.
      const auto end = std::find(field.begin(), field.end(), 0);
      f.texts[(code - 144) / 16].assign(field.begin(), end);
    }
    at += width;
  }
  return f;
}

// Builds a record that ReadNameListRecord can take apart with the same layout. Fields without a
// branch are left as zeros of full width.
Bytes MakeNameListRecord(const Bytes& layout, const NameListFields& f) {
  Bytes record;
  for (uint8_t code : layout) {
    const size_t width = Width(code);
    Bytes field(width, 0);
    if (code == 16) {
      field = {f.type, 0xFF, 0xFF};
    } else if (code == 17) {
      std::copy_n(f.time.begin(), std::min(width, f.time.size()), field.begin());
    } else if (IsNumberCard(code)) {
      // Fills from the last byte backwards: 258 in three bytes is 00 01 02. High bytes that do not
      // fit the field are dropped.
      for (size_t i = 0; i < width; ++i) field[width - 1 - i] = i < 8 ? static_cast<uint8_t>(f.card >> (8 * i)) : 0;
    } else if (IsText(code)) {
      const std::string& t = f.texts[(code - 144) / 16];
      std::copy_n(t.begin(), std::min(width, t.size()), field.begin());
    }
    record.insert(record.end(), field.begin(), field.end());
  }
  return record;
}

}  // namespace qv::sim::ae
