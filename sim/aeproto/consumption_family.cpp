#include "sim/aeproto/device.h"
#include "sim/aeproto/settings.h"

namespace qv::sim::ae {
namespace {

constexpr size_t kAIDEntries = 8;

// AID entries as written (L, byte 1, byte 2, texts), by index; an entry never written is a
// single length byte 0.
struct AIDStore {
  std::array<Bytes, kAIDEntries> entries;
};

struct TimeSpanStore {
  std::array<std::array<uint8_t, 4>, 4> spans{};
};

// Card control entries (9 bytes as written) by their first byte, the card format kind: the
// terminal knows three kinds (its own card format, the 2.0 format and ID cards).
constexpr uint8_t kCardFormatKinds = 3;
struct CardControlStore {
  std::map<uint8_t, Bytes> entries;
};

}  // namespace

void InstallConsumptionFamily(Device& device) {
  InstallEchoSetting(device, 0x0204, Bytes(4, 0));   // fixed price
  InstallEchoSetting(device, 0x0205, Bytes(40, 0));  // menu prices
  InstallEchoSetting(device, 0x0207, Bytes(5, 0));   // enterprise clock ids
  InstallEchoSetting(device, 0x020C, Bytes(1, 0));   // consume times a day
  InstallEchoSetting(device, 0x020D, Bytes(4, 0));   // limit per consumption
  InstallEchoSetting(device, 0x020E, Bytes(4, 0));   // limit a day
  InstallEchoSetting(device, 0x0216, Bytes(2, 0));   // work model
  InstallEchoSetting(device, 0x0218, Bytes(2, 0));   // consume time parameter
  InstallEchoSetting(device, 0x021F, Bytes(32, 0));  // dinner table
  InstallEchoSetting(device, 0x0220, Bytes(4, 0));   // reserve mode
  InstallEchoSetting(device, 0x0221, Bytes(3, 0));   // verify mode
  InstallEchoSetting(device, 0x0222, Bytes{16, 0, 0, 0});  // white-card control

  device.Handle(0x0208, [](const Request&, Device& d) -> std::optional<Bytes> {
    Bytes out;
    for (const Bytes& e : d.Store<AIDStore>().entries) {
      if (e.empty()) out.push_back(0);
      else out.insert(out.end(), e.begin(), e.end());
    }
    return out;
  });
  device.Handle(0x0288, [](const Request& r, Device& d) -> std::optional<Bytes> {
    if (r.data.size() < 2) return Bytes{};
    d.Store<AIDStore>().entries[r.data[0] % kAIDEntries] = Bytes(r.data.begin() + 1, r.data.end());
    return r.data;
  });

  // Time spans: a write names the span in its first byte; a read answers all four.
  device.Handle(0x020B, [](const Request&, Device& d) -> std::optional<Bytes> {
    Bytes out{4};
    for (const auto& s : d.Store<TimeSpanStore>().spans) out.insert(out.end(), s.begin(), s.end());
    return out;
  });
  device.Handle(0x028B, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& span = d.Store<TimeSpanStore>().spans[ByteAt(r.data, 0) % 4];
    for (size_t k = 0; k < 4; ++k) span[k] = ByteAt(r.data, 1 + k);
    return r.data;
  });

  device.Handle(0x0217, [](const Request&, Device& d) -> std::optional<Bytes> {
    return Bytes{d.Store<OutputStore>().current_work_model};
  });

  // Card control, one entry a card format kind: a read names the kind and is answered with the
  // result (0: the terminal knows the kind, 1: it does not) and the kind's values as written; a
  // write names the kind in its first byte and is answered with the status in its place (1 for
  // a kind the terminal does not know, which it does not keep).
  device.Handle(0x0219, [](const Request& r, Device& d) -> std::optional<Bytes> {
    const uint8_t kind = ByteAt(r.data, 0);
    const auto& entries = d.Store<CardControlStore>().entries;
    auto it = entries.find(kind);
    Bytes reply = it != entries.end() ? it->second : Bytes(9, 0);
    reply[0] = kind < kCardFormatKinds ? 0 : 1;
    return reply;
  });
  device.Handle(0x0299, [](const Request& r, Device& d) -> std::optional<Bytes> {
    if (r.data.empty()) return Bytes{};
    const uint8_t kind = r.data[0];
    if (kind < kCardFormatKinds) d.Store<CardControlStore>().entries[kind] = r.data;
    Bytes reply = r.data;
    reply[0] = kind < kCardFormatKinds ? 0 : 1;
    return reply;
  });

  device.Handle(0x02C1, [](const Request& r, Device& d) -> std::optional<Bytes> {
    d.Store<OutputStore>().last_deduct = static_cast<int32_t>(BE32At(r.data, 0));
    return Bytes{0};
  });
}

}  // namespace qv::sim::ae
