// Frames that pass the upload coder reach the server manager's dispatch: logins, heartbeats,
// formats, record uploads and list acknowledgements from any device in any order. Each input
// is a run of frames (a length byte, then the frame's bytes) from one UDP peer, handed to a
// fresh manager; every frame must be dispatched or rejected, the host's callbacks see at most
// a block's records, and the manager stops cleanly.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/settings.h"
#include "uploadserver/server_manager.h"

using namespace qv;
using namespace qv::upload;

namespace {

void OnLogin(int32_t, const char*, const char*, int32_t, int32_t* reply) { *reply = 10; }
void OnState(int32_t, const char*, int32_t, int32_t) {}
void OnData(int32_t, const char*, int32_t, int32_t count, const TDeviceRecordBlock* block, uint8_t* acknowledge) {
  if (count < 0 || count > kMaxUploadRecords || block == nullptr) __builtin_trap();
  *acknowledge = 1;
}

}  // namespace

// Settings and logs of the manager in a private temporary folder, removed when the process ends.
static std::filesystem::path settings_folder;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (std::filesystem::temp_directory_path() / "qv_fuzz_dispatch.XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) std::abort();
  settings_folder = folder;
  platform::SetSettingsDirOverride(settings_folder);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(settings_folder, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ManagerTiming timing;
  timing.scan_interval = std::chrono::milliseconds(5);
  timing.list_ack_wait = std::chrono::milliseconds(10);
  TServerManager manager(timing, AdmissionRules{});
  manager.SetCallbacks(OnLogin, OnState, OnData);
  uint64_t frames = 0;
  for (size_t at = 0; at < size && frames < 64;) {
    const size_t length = std::min<size_t>(data[at], size - at - 1);
    auto item = manager.NewItem();
    item->peer.link_kind = kUploadPeerUdp;
    std::strcpy(item->peer.address, "127.0.0.1");
    item->peer.net_port = 5005;
    std::memcpy(item->payload.data(), data + at + 1, length);
    item->length = static_cast<int32_t>(length);
    manager.Append(std::move(item));
    ++frames;
    at += 1 + length;
  }
  const auto& counters = manager.counters();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (counters.frames_dispatched.load() + counters.frames_undecodable.load() < frames) {
    if (std::chrono::steady_clock::now() > deadline) __builtin_trap();  // a frame was lost
    std::this_thread::yield();
  }
  manager.Stop();
  return 0;
}
