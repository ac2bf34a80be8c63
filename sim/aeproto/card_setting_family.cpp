/*
 * Answers the commands that read and write card settings, all kept in the CardSettingStore the
 * device holds, apart from the single-byte codes handed to InstallByteSettings. A write keeps its
 * bytes nearly as received, so the matching read, whose code is lower by 0x80, can return them
 * with little work. Plain writes echo the request data even when nothing was kept, so an echo does
 * not prove a change; the password write answers a status byte instead.
 */
#include <algorithm>

#include "sim/aeproto/byte_settings.h"
#include "sim/aeproto/card_settings.h"
#include "sim/aeproto/device.h"

namespace qv::sim::ae {
namespace {

using Store = CardSettingStore;

template <size_t N>
Bytes FromArray(const uint8_t (&a)[N]) {
  return Bytes(a, a + N);
}
// Fills all N bytes whatever the request length: bytes past N are ignored, and ByteAt is used
// instead of direct indexing because the data may be shorter than N.
template <size_t N>
void ToArray(const Bytes& data, uint8_t (&a)[N]) {
  for (size_t i = 0; i < N; ++i) a[i] = ByteAt(data, i);
}

}  // namespace

void InstallCardSettingFamily(Device& device) {
  device.Handle(0x0601, [](const Request&, Device& d) -> std::optional<Bytes> {
    return FromArray(d.Store<Store>().block_param);
  });
  device.Handle(0x0681, [](const Request& r, Device& d) -> std::optional<Bytes> {
    ToArray(r.data, d.Store<Store>().block_param);
    return r.data;
  });
  device.Handle(0x0602, [](const Request& r, Device& d) -> std::optional<Bytes> {
    Bytes entry = d.Store<Store>().raw_entries[ByteAt(r.data, 0)];
    // The entry is a copy, so padding it with zeros or cutting it to 16 bytes leaves the stored
    // one alone. With the index put in front, the reply is 17 bytes long.
    entry.resize(16);
    entry.insert(entry.begin(), ByteAt(r.data, 0));
    return entry;
  });
  device.Handle(0x0682, [](const Request& r, Device& d) -> std::optional<Bytes> {
    // The first byte is the index and the rest is the entry. An empty request has no index to
    // store under, and the check also keeps begin() + 1 within the data.
    if (!r.data.empty()) d.Store<Store>().raw_entries[r.data[0]] = Bytes(r.data.begin() + 1, r.data.end());
    return r.data;
  });
  device.Handle(0x0641, [](const Request&, Device& d) -> std::optional<Bytes> {
    const auto& s = d.Store<Store>();
    const uint32_t v = s.value_0641;
    // The 32-bit value goes out high byte first after the setting byte: 0x01020304 is sent as 01
    // 02 03 04.
    return Bytes{s.setting_0641, static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                 static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  });
  InstallByteSettings(device, {0x0603, 0x0604, 0x060A});
  device.Handle(0x06C1, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& s = d.Store<Store>();
    // The password is taken only while the preset status is 0; any other status is reported and
    // leaves the kept password as it was.
    if (s.ic_card_status == 0) s.ic_card_password = r.data;
    return Bytes{s.ic_card_status};
  });
  device.Handle(0x06C2, [](const Request& r, Device& d) -> std::optional<Bytes> {
    d.Store<Store>().ic_card_control = ByteAt(r.data, 0);
    return r.data;
  });
  // The AID table: every entry in turn, an absent one as its single length byte 0.
  device.Handle(0x0605, [](const Request&, Device& d) -> std::optional<Bytes> {
    Bytes all;
    for (const Bytes& e : d.Store<Store>().aid_entries) {
      if (e.empty()) all.push_back(0);
      else all.insert(all.end(), e.begin(), e.end());
    }
    return all;
  });
  device.Handle(0x0685, [](const Request& r, Device& d) -> std::optional<Bytes> {
    const uint8_t index = ByteAt(r.data, 0);
    if (index < 8) {
      Bytes& e = d.Store<Store>().aid_entries[index];
      // A zero length byte clears the entry, which the 0x0605 read then sends as one 0. Data 02 03
      // A1 A2 A3 keeps 03 A1 A2 A3 as entry 2, length byte included, since the read joins entries
      // without adding lengths.
      if (ByteAt(r.data, 1) == 0) e.clear();
      else e.assign(r.data.begin() + 1, r.data.end());
    }
    return r.data;
  });
  device.Handle(0x0607, [](const Request&, Device& d) -> std::optional<Bytes> {
    return FromArray(d.Store<Store>().check_card);
  });
  device.Handle(0x0687, [](const Request& r, Device& d) -> std::optional<Bytes> {
    ToArray(r.data, d.Store<Store>().check_card);
    return r.data;
  });
  // An M1 entry: the index, then the length byte and what follows (0 when none is kept).
  device.Handle(0x0608, [](const Request& r, Device& d) -> std::optional<Bytes> {
    const uint8_t index = ByteAt(r.data, 0);
    const auto& entries = d.Store<Store>().m1_entries;
    auto it = entries.find(index);
    Bytes reply{index};
    if (it == entries.end()) reply.push_back(0);
    else reply.insert(reply.end(), it->second.begin(), it->second.end());
    return reply;
  });
  device.Handle(0x0688, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& entries = d.Store<Store>().m1_entries;
    const uint8_t index = ByteAt(r.data, 0);
    // Erasing, rather than keeping a lone 0, lets the read treat a cleared index and one never
    // written alike.
    if (ByteAt(r.data, 1) == 0) entries.erase(index);
    else entries[index] = Bytes(r.data.begin() + 1, r.data.end());
    return r.data;
  });
  device.Handle(0x0609, [](const Request&, Device& d) -> std::optional<Bytes> {
    return FromArray(d.Store<Store>().get_value_mode);
  });
  device.Handle(0x0689, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& s = d.Store<Store>();
    s.get_value_mode[0] = ByteAt(r.data, 0);
    s.get_value_mode[1] = ByteAt(r.data, 1);
    return r.data;
  });
}

}  // namespace qv::sim::ae
