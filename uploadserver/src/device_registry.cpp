// The device registry: the states of the devices that logged in, their peer and serial
// buckets, the admission rules (AllowedSerials, the cap) read from the settings, and the
// eviction of silent devices when the registry is full.
#include "uploadserver/device_registry.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/verify.h"
#include "platform/settings.h"
#include "uploadserver/list_download.h"

namespace qv::upload {
namespace {

// Stands in when the setting is absent, and also when it is zero or negative.
constexpr int64_t kDefaultRegistryCap = 10000;
constexpr int64_t kDefaultQueueLimit = 50000;

// The whole address array is compared, bytes after the terminator included, so two peers match
// only when their arrays were filled alike.
bool SamePeer(const TConnectParams& a, const TConnectParams& b) {
  return a.net_port == b.net_port && std::memcmp(a.address, b.address, sizeof a.address) == 0;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// A zero or negative number falls back to the default, so neither limit can be switched off from
// the settings. An empty serial list leaves the allow list empty, which Allowed takes as everyone.
AdmissionRules AdmissionSettings() {
  AdmissionRules rules;
  const int64_t cap = platform::SettingInt("Upload", "RegistryCap", kDefaultRegistryCap);
  rules.registry_cap = cap > 0 ? static_cast<size_t>(cap) : static_cast<size_t>(kDefaultRegistryCap);
  const int64_t limit = platform::SettingInt("Upload", "QueueLimit", kDefaultQueueLimit);
  rules.queue_limit = limit > 0 ? static_cast<size_t>(limit) : static_cast<size_t>(kDefaultQueueLimit);
  const std::string list = platform::SettingText("Upload", "AllowedSerials", "");
  size_t start = 0;
  // Empty pieces between separators are skipped: "A1;;b2" gives "a1" from 0 to 2, nothing at 3,
  // then "b2" from 4 to 6, and start becomes 7, past the size, which ends the loop.
  while (start <= list.size()) {
    size_t end = list.find_first_of(", ;", start);
    if (end == std::string::npos) end = list.size();
    if (end > start) rules.allowed.push_back(Lower(list.substr(start, end - start)));
    start = end + 1;
  }
  return rules;
}

// ---- the index ----

uint8_t TDeviceManageClass::PeerBucket(const TConnectParams& peer) {
  uint8_t key[6] = {};
  // The dotted text's four numbers; every lookup of a received frame comes here.
  size_t part = 0;
  unsigned value = 0;
  for (size_t i = 0; i < sizeof peer.address && peer.address[i] != '\0' && part < 4; ++i) {
    const char c = peer.address[i];
    if (c == '.') {
      key[part++] = static_cast<uint8_t>(value);
      value = 0;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
  }
  // The last number has no dot behind it, so it is stored here; after a fourth dot there is no
  // slot left for one.
  if (part < 4) key[part] = static_cast<uint8_t>(value);
  key[4] = static_cast<uint8_t>(peer.net_port);
  key[5] = static_cast<uint8_t>(peer.net_port >> 8);
  return Verify::CRC8(key, sizeof key);
}

uint8_t TDeviceManageClass::SerialBucket(const SerialText& serial) { return Verify::CRC8(serial.data(), serial.size()); }

// The lock covers only the walk of the bucket. The pointer returned still belongs to the registry
// and dies when EvictSilent drops that device.
TDeviceRealState* TDeviceManageClass::FindByPeer(const TConnectParams& peer) {
  Bucket& b = by_peer_[PeerBucket(peer)];
  std::lock_guard lock(b.mu);
  for (TDeviceRealState* s : b.states) {
    if (SamePeer(s->peer, peer)) return s;
  }
  return nullptr;
}

TDeviceRealState* TDeviceManageClass::FindBySerial(const SerialText& serial) {
  Bucket& b = by_serial_[SerialBucket(serial)];
  std::lock_guard lock(b.mu);
  for (TDeviceRealState* s : b.states) {
    if (s->serial == serial) return s;
  }
  return nullptr;
}

// The bucket follows from the peer at this moment, so a later change of state->peer must be
// followed by removal and a new AddByPeer.
void TDeviceManageClass::AddByPeer(TDeviceRealState* state) {
  Bucket& b = by_peer_[PeerBucket(state->peer)];
  std::lock_guard lock(b.mu);
  b.states.push_back(state);
}

void TDeviceManageClass::AddBySerial(TDeviceRealState* state) {
  Bucket& b = by_serial_[SerialBucket(state->serial)];
  std::lock_guard lock(b.mu);
  b.states.push_back(state);
}

// Walks all the buckets because Login has already overwritten the peer, and the old bucket can no
// longer be computed from the state.
void TDeviceManageClass::RemoveFromPeerIndex(const SerialText& serial) {
  for (Bucket& b : by_peer_) {
    std::lock_guard lock(b.mu);
    std::erase_if(b.states, [&](const TDeviceRealState* s) { return s->serial == serial; });
  }
}

// Needs a live state whose peer and serial are those it was indexed under; otherwise the wrong
// bucket is searched and a stale pointer stays behind.
void TDeviceManageClass::Remove(const TDeviceRealState* state) {
  for (Bucket* b : {&by_peer_[PeerBucket(state->peer)], &by_serial_[SerialBucket(state->serial)]}) {
    std::lock_guard lock(b->mu);
    std::erase(b->states, state);
  }
}

// ---- the registry ----

DeviceRegistry::DeviceRegistry(const AdmissionRules& rules) : cap_(rules.registry_cap) {
  allowed_.insert(rules.allowed.begin(), rules.allowed.end());
}

bool DeviceRegistry::Allowed(const SerialText& serial) const {
  return allowed_.empty() || allowed_.count(std::string(SerialView(serial))) != 0;
}

size_t DeviceRegistry::size() const {
  std::lock_guard lock(mu_);
  return devices_.size();
}

// Only devices not heard since their login can go, measured from logged_in_at. With a limit of 60
// s, one that logged in exactly 60 s ago stays and one at 61 s goes.
size_t DeviceRegistry::EvictSilent(UploadClock::time_point now, std::chrono::milliseconds silent_after) {
  std::vector<std::unique_ptr<TDeviceRealState>> evicted;
  {
    std::lock_guard lock(mu_);
    auto keep = std::stable_partition(devices_.begin(), devices_.end(), [&](const auto& d) {
      return d->heard_since_login || now - d->logged_in_at <= silent_after;
    });
    // Ownership moves to the local vector, so the states outlive the lock and are destroyed only
    // on return, after the index has let go of them.
    std::move(keep, devices_.end(), std::back_inserter(evicted));
    devices_.erase(keep, devices_.end());
  }
  for (auto& d : evicted) {
    index_.Remove(d.get());
    // Wakes a host thread still waiting for this device's list download.
    if (d->pending_download) d->pending_download->Finish(kListNotAcknowledged);
  }
  return evicted.size();
}

TDeviceRealState* DeviceRegistry::Login(const SerialText& serial, const TConnectParams& peer,
                                        UploadClock::time_point now, std::chrono::milliseconds silent_after,
                                        Admission& how, size_t& evicted) {
  evicted = 0;
  TDeviceRealState* device = index_.FindBySerial(serial);
  if (device != nullptr) {
    how = Admission::kKnown;
    // A known serial skips the allow list and the cap; only its peer is renewed, so a device that
    // comes back from another address keeps its state.
    device->peer = peer;
    index_.RemoveFromPeerIndex(serial);
    index_.AddByPeer(device);
    return device;
  }
  if (!Allowed(serial)) {
    how = Admission::kNotAllowed;
    return nullptr;
  }
  // A full registry first lets go of the devices that logged in and then said nothing for
  // longer than the offline time: a flood of made-up serials cannot lock real devices out.
  if (size() >= cap_) evicted = EvictSilent(now, silent_after);
  // Asked again because the eviction may have found no silent device to drop.
  if (size() >= cap_) {
    how = Admission::kFull;
    return nullptr;
  }
  auto created = std::make_unique<TDeviceRealState>();
  device = created.get();
  // Serial and peer must be set before indexing, since both buckets are computed from them.
  device->serial = serial;
  device->peer = peer;
  {
    std::lock_guard lock(mu_);
    devices_.push_back(std::move(created));
  }
  index_.AddByPeer(device);
  index_.AddBySerial(device);
  how = Admission::kAdded;
  return device;
}

}  // namespace qv::upload
