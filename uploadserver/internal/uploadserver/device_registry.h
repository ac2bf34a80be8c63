// The registry of devices that logged in: their states (owned here), the peer and serial
// buckets to find them, who may log in (AllowedSerials) and how many may be held (the cap).
// When the registry is full, devices that logged in and sent nothing since for longer than the
// offline time make room before a new serial is refused. Touched by the manager thread; the
// device list has its own lock for the count and for the scan.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "deviceapi/record_decoder.h"
#include "uploadserver/upload_types.h"

namespace qv::upload {

using UploadClock = std::chrono::steady_clock;
struct ListDownloadRequest;

// Device states as the state callback reports them.
enum DeviceStateValue : int32_t { kStateLoggedIn = -2, kStateOffline = 0, kStateOnline = 1 };

// Who may log in, and how many received frames may wait.
struct AdmissionRules {
  size_t registry_cap = 10000;          // devices the registry holds at most
  std::vector<std::string> allowed;     // serial texts (lower case); empty: every serial
  size_t queue_limit = 50000;           // received frames waiting; more are dropped (devices resend)
};
// [Upload] RegistryCap, AllowedSerials and QueueLimit from the settings.
AdmissionRules AdmissionSettings();

// One device that logged in while the server ran. Touched only by the manager thread.
struct TDeviceRealState {
  int32_t device_number = 0;
  TConnectParams peer{};
  int32_t state = kStateLoggedIn;
  int32_t records_received = 0;
  int32_t record_size = 0;
  FormatText record_format{};
  deviceapi::RecordLayout record_layout;  // of record_format, read when it came
  UploadClock::time_point last_activity{};
  UploadClock::time_point logged_in_at{};
  bool heard_since_login = false;  // a frame other than a login came since the last login
  bool time_set_posted = false;  // the clock-set request since the last login
  SerialText serial{};
  int32_t list_record_size = 0;
  FormatText list_format{};
  int32_t request_counter = 0;   // sequence source of the requests the server starts
  int32_t last_sequence = 0;     // sequence echoed in record acknowledgements
  // The list download waiting for this device's acknowledgement, and the sequence it went with.
  std::shared_ptr<ListDownloadRequest> pending_download;
  int32_t pending_sequence = -1;
};

// The registry's index: 256 peer buckets (CRC-8 of the IPv4 bytes and the port's low and high
// byte) and 256 serial buckets (CRC-8 of the 17 serial bytes). It refers to states it does not own.
class TDeviceManageClass {
 public:
  static uint8_t PeerBucket(const TConnectParams& peer);
  static uint8_t SerialBucket(const SerialText& serial);

  TDeviceRealState* FindByPeer(const TConnectParams& peer);
  TDeviceRealState* FindBySerial(const SerialText& serial);
  void AddByPeer(TDeviceRealState* state);
  void AddBySerial(TDeviceRealState* state);
  // Takes the device with `serial` out of every peer bucket.
  void RemoveFromPeerIndex(const SerialText& serial);
  // Takes `state` out of both indexes.
  void Remove(const TDeviceRealState* state);

 private:
  struct Bucket {
    std::mutex mu;
    std::vector<TDeviceRealState*> states;
  };
  std::array<Bucket, 256> by_peer_;
  std::array<Bucket, 256> by_serial_;
};

class DeviceRegistry {
 public:
  explicit DeviceRegistry(const AdmissionRules& rules);

  enum class Admission { kKnown, kAdded, kNotAllowed, kFull };
  // The device of `serial` logging in from `peer`: found (and moved to the peer), or added
  // when allowed and there is room, evicting silent devices first when the registry is full
  // (each finished download and eviction is counted in `evicted`). Null when refused.
  TDeviceRealState* Login(const SerialText& serial, const TConnectParams& peer, UploadClock::time_point now,
                          std::chrono::milliseconds silent_after, Admission& how, size_t& evicted);

  TDeviceRealState* FindByPeer(const TConnectParams& peer) { return index_.FindByPeer(peer); }
  TDeviceRealState* FindBySerial(const SerialText& serial) { return index_.FindBySerial(serial); }
  size_t size() const;

  // Walks every device in list order under the list lock.
  template <class Visit>
  void ForEach(Visit&& visit) {
    std::lock_guard lock(mu_);
    for (auto& d : devices_) visit(*d);
  }

 private:
  bool Allowed(const SerialText& serial) const;
  size_t EvictSilent(UploadClock::time_point now, std::chrono::milliseconds silent_after);

  const size_t cap_;
  std::unordered_set<std::string> allowed_;
  mutable std::mutex mu_;  // the device list
  std::vector<std::unique_ptr<TDeviceRealState>> devices_;
  TDeviceManageClass index_;
};

}  // namespace qv::upload
