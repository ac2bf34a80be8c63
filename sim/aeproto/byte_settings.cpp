/*
 * Registers a read and a write handler for each listed code; both use the same byte of
 * ByteSettingStore, so a read answers with what was last written.
 */
#include "sim/aeproto/byte_settings.h"

#include "sim/aeproto/device.h"

namespace qv::sim::ae {

void InstallByteSettings(Device& device, std::initializer_list<uint16_t> read_codes) {
  for (uint16_t code : read_codes) {
    device.Handle(code, [code](const Request&, Device& d) -> std::optional<Bytes> {
      return Bytes{d.Store<ByteSettingStore>().values[code]};
    });
    // The write code is the read code with bit 0x80 set: 0x8003 is written through 0x8083.
    device.Handle(static_cast<uint16_t>(code | 0x80), [code](const Request& r, Device& d) -> std::optional<Bytes> {
      if (r.data.empty()) return Bytes{};
      d.Store<ByteSettingStore>().values[code] = r.data[0];
      return Bytes{r.data[0]};
    });
  }
}

}  // namespace qv::sim::ae
