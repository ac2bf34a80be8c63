#include "sim/aeproto/device.h"
#include "sim/aeproto/upgrade.h"

namespace qv::sim::ae {
namespace {

constexpr size_t kBlockSize = 256;

}  // namespace

void InstallUpgradeFamily(Device& device) {
  // Upgrade mode only with the firmware's guard; anything else is answered without data.
  device.Handle(0x81C1, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& u = d.Store<UpgradeStore>();
    if (u.guard.empty() || r.data != u.guard) return Bytes{};
    if (u.failing_mode_tries > 0) {
      --u.failing_mode_tries;
      return Bytes{};
    }
    u.mode = UpgradeStore::Mode::kUpgrade;
    u.total = 0;
    u.next_offset = 0;
    u.image.clear();
    Bytes reply(u.version.begin(), u.version.end());
    reply.insert(reply.end(), u.info.begin(), u.info.end());
    reply.push_back(0);
    return reply;
  });
  // Offset, total (whole blocks), 256 bytes; the reply repeats the offset and adds a status.
  device.Handle(0x8143, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& u = d.Store<UpgradeStore>();
    const uint32_t offset = BE32At(r.data, 0);
    const uint32_t total = BE32At(r.data, 4);
    Bytes reply(r.data.begin(), r.data.begin() + std::min<size_t>(4, r.data.size()));
    reply.resize(4, 0);
    uint8_t status = 0;
    if (u.mode != UpgradeStore::Mode::kUpgrade) {
      status = UpgradeStore::kNotInUpgradeMode;
    } else if (r.data.size() != 8 + kBlockSize || total == 0 || total % kBlockSize != 0 ||
               (u.total != 0 && total != u.total) || offset >= total) {
      status = UpgradeStore::kBadTotal;
    } else if (offset != u.next_offset) {
      status = UpgradeStore::kOutOfOrder;
    } else if (auto failing = u.failing_blocks.find(offset); failing != u.failing_blocks.end() && failing->second > 0) {
      --failing->second;
      status = UpgradeStore::kWriteFailed;
    } else {
      u.total = total;
      u.image.insert(u.image.end(), r.data.begin() + 8, r.data.end());
      u.next_offset += kBlockSize;
    }
    reply.push_back(status);
    return reply;
  });
  // Without data: the upgrade state; with one byte: the watchdog.
  device.Handle(0x8142, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& u = d.Store<UpgradeStore>();
    if (!r.data.empty()) {
      u.watchdog.push_back(r.data[0]);
      return r.data;
    }
    return Bytes{u.FinalState()};
  });
  // Back to normal work: the device restarts instead of answering.
  device.Handle(0x81C2, [](const Request&, Device& d) -> std::optional<Bytes> {
    auto& u = d.Store<UpgradeStore>();
    u.mode = UpgradeStore::Mode::kNormal;
    ++u.restarts;
    return std::nullopt;
  });
}

}  // namespace qv::sim::ae
