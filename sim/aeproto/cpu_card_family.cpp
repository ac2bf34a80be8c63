/*
 * Answers the CPU card commands from CpuCardStore: a transaction setting, card keys by selector,
 * and a key seed. Card keys arrive scrambled and are stored after Unscramble has run, using the
 * key text loaded at installation. The key writes have no matching read here, so what they kept
 * can be seen only through the store.
 */
#include <algorithm>

#include "platform/settings.h"
#include "sim/aeproto/byte_settings.h"
#include "sim/aeproto/card_settings.h"
#include "sim/aeproto/device.h"

namespace qv::sim::ae {
namespace {

using Store = CpuCardStore;

// Undoes the driver's scrambling with the device's card-key text; without one (not 9
// characters) the bytes are kept as received.
Bytes Unscramble(ByteView scrambled, const std::string& key) {
  Bytes plain(scrambled.begin(), scrambled.end());
  // XOR is its own inverse, so applying the same repeating text again restores the bytes; byte 9
  // uses key character 0 again.
  if (key.size() == 9)
    for (size_t i = 0; i < plain.size(); ++i) plain[i] ^= static_cast<uint8_t>(key[i % 9]);
  return plain;
}

}  // namespace

void InstallCpuCardFamily(Device& device) {
  // The key text is read once, at installation, and not again for each request.
  device.With<Store>([](Store& s) { s.card_key_text = platform::SettingText("Keys", "CardKeyText", ""); });
  device.Handle(0x060B, [](const Request&, Device& d) -> std::optional<Bytes> {
    const auto& s = d.Store<Store>();
    // The last header byte is the size of what is stored, which can be less than the count the
    // write declared.
    Bytes reply{s.transaction_file, static_cast<uint8_t>(s.transaction_value >> 8),
                static_cast<uint8_t>(s.transaction_value), static_cast<uint8_t>(s.transaction_data.size())};
    reply.insert(reply.end(), s.transaction_data.begin(), s.transaction_data.end());
    return reply;
  });
  device.Handle(0x068B, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& s = d.Store<Store>();
    s.transaction_file = ByteAt(r.data, 0);
    s.transaction_value = BE16At(r.data, 1);
    const size_t count = ByteAt(r.data, 3);
    // Both ends are clamped to the request size. With 6 bytes received and a count of 5, the range
    // is 4 to 6 and two bytes are kept; with fewer than 4 bytes the range is empty.
    s.transaction_data.assign(r.data.begin() + std::min<size_t>(4, r.data.size()),
                              r.data.begin() + std::min<size_t>(4 + count, r.data.size()));
    return r.data;
  });
  InstallByteSettings(device, {0x060C});
  // Selector, byte count, scrambled key bytes; the reply repeats the request.
  device.Handle(0x06C4, [](const Request& r, Device& d) -> std::optional<Bytes> {
    // The declared count is capped at what follows the two header bytes: 10 declared with 8
    // present gives 8.
    const size_t count = std::min<size_t>(ByteAt(r.data, 1), r.data.size() >= 2 ? r.data.size() - 2 : 0);
    auto& s = d.Store<Store>();
    s.card_keys[ByteAt(r.data, 0)] = Unscramble(ByteView(r.data).subspan(2, count), s.card_key_text);
    return r.data;
  });
  device.Handle(0x06C5, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& s = d.Store<Store>();
    // The seed is replaced only while the preset status is 0; otherwise the status alone is
    // answered.
    if (s.key_seed_status == 0) s.key_seed = r.data;
    return Bytes{s.key_seed_status};
  });
}

}  // namespace qv::sim::ae
