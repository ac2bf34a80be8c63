// Firmware files and the simulated devices' upgrade state for the upgrade tests.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/verify.h"
#include "device_api_fixture.h"
#include "sim/aeproto/upgrade.h"

namespace qv::testing {

inline constexpr char kGuardVariable[] = "QV_UPGRADE_MODEGUARD";
inline constexpr char kGuardText[] = "3C5AA50FF0C3";
inline const Bytes kGuard = {0x3C, 0x5A, 0xA5, 0x0F, 0xF0, 0xC3};

inline void PutLE(Bytes& f, size_t at, uint32_t v, size_t width) {
  for (size_t i = 0; i < width; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// An upgrade file of `size` bytes whose header states `body_length` at offset 36 and
// `old_body_length` at 20, with both CRCs right (over the body the header states, when it lies
// inside the file).
inline Bytes UpgradeFile(size_t size, int32_t body_length, int32_t old_body_length = 0) {
  Bytes f(size);
  for (size_t i = 0; i < size; ++i) f[i] = static_cast<uint8_t>(i * 7 + i / 251);
  if (size < 64) return f;
  PutLE(f, 36, static_cast<uint32_t>(body_length), 4);
  PutLE(f, 20, static_cast<uint32_t>(old_body_length), 4);
  const int32_t stated = body_length > 0 ? body_length : old_body_length;
  if (stated >= 0 && static_cast<size_t>(stated) <= size - 64)
    PutLE(f, 26, Verify::CRC16(ByteView(f).subspan(64, static_cast<size_t>(stated))), 2);
  PutLE(f, 62, Verify::CRC16(ByteView(f).first(62)), 2);
  return f;
}
inline Bytes WholeBodyFile(size_t size) { return UpgradeFile(size, static_cast<int32_t>(size - 64)); }

inline size_t UpgradeFrames(const sim::ae::Device& device, uint16_t command) {
  size_t n = 0;
  for (const auto& r : device.requests()) n += r.command == command;
  return n;
}
inline size_t AnyUpgradeFrames(const sim::ae::Device& device) {
  size_t n = 0;
  for (uint16_t c : {0x81C1, 0x8143, 0x8142, 0x81C2}) n += UpgradeFrames(device, c);
  return n;
}

// A folder of firmware files that goes with the test.
class FirmwareFiles {
 public:
  FirmwareFiles()
      : dir_(std::filesystem::temp_directory_path() /
             ("qv_firmware_" + std::to_string(::getpid()) + "_" + std::to_string(reinterpret_cast<uintptr_t>(this)))) {
    std::filesystem::create_directories(dir_);
  }
  ~FirmwareFiles() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Write(const std::string& name, const Bytes& bytes) const {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

// A device's upgrade state back to a fresh one that knows the guard.
inline void FreshUpgradeState(sim::ae::Device& device) {
  sim::ae::InstallUpgradeFamily(device);
  device.With<sim::ae::UpgradeStore>([](sim::ae::UpgradeStore& u) {
    u = sim::ae::UpgradeStore{};
    u.guard = kGuard;
  });
}

}  // namespace qv::testing
