// The LAN search's reply reading: a broadcast reply text (one line of hex pairs per datagram)
// turned into TLanDeviceInfo records. Every text field must end within its width.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "lan_search.h"

namespace {

void RequireEndsWithin(const char* field, size_t width) {
  if (strnlen(field, width) == width) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv::identify;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto devices = DevicesOf(RepliesTo(text, kSearchSerialCommand));
  const auto networks = RepliesTo(text, kSearchNetworkCommand);
  const auto types = RepliesTo(text, kSearchTypeCommand);
  for (size_t i = 0; i < devices.size(); ++i) {
    qv::TLanDeviceInfo record;
    const qv::ByteView network = i < networks.size() ? qv::ByteView(networks[i]) : qv::ByteView();
    const qv::ByteView type = i < types.size() ? qv::ByteView(types[i]) : qv::ByteView();
    if (!FillLanRecord(devices[i], network, type, record)) continue;
    RequireEndsWithin(record.mac, sizeof record.mac);
    RequireEndsWithin(record.mask, sizeof record.mask);
    RequireEndsWithin(record.gateway, sizeof record.gateway);
    RequireEndsWithin(record.link.address, sizeof record.link.address);
  }
  return 0;
}
