#include <algorithm>

#include "common/verify.h"
#include "sim/aeproto/device.h"
#include "sim/aeproto/service.h"

namespace qv::sim::ae {
namespace {

// Memory status bytes.
constexpr uint8_t kMemoryOk = 0;
constexpr uint8_t kMemoryBadSum = 1;
constexpr uint8_t kMemoryOutOfRange = 2;
// The most bytes one memory read answers (the reply frame must stay small).
constexpr size_t kMemoryReadLimit = 512;

// A one-byte setting: read without data, write repeats the value.
void ByteSetting(Device& device, uint16_t read, uint8_t ServiceStore::*member) {
  device.Handle(read, [member](const Request&, Device& d) -> std::optional<Bytes> {
    return Bytes{d.Store<ServiceStore>().*member};
  });
  device.Handle(static_cast<uint16_t>(read | 0x80), [member](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& value = d.Store<ServiceStore>().*member;
    value = ByteAt(r.data, 0);
    return Bytes{value};
  });
}

}  // namespace

void InstallServiceFamily(Device& device) {
  device.Handle(0x8002, [](const Request&, Device& d) -> std::optional<Bytes> {
    const auto& n = d.Store<ServiceStore>().network;
    return Bytes(n.begin(), n.end());
  });
  device.Handle(0x8082, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& n = d.Store<ServiceStore>().network;
    if (r.data.size() >= n.size()) std::copy_n(r.data.begin(), n.size(), n.begin());
    return Bytes(n.begin(), n.end());
  });

  // Area, address (4), length (2): answers the length, the bytes and their 8-bit sum.
  device.Handle(0x8004, [](const Request& r, Device& d) -> std::optional<Bytes> {
    Bytes& area = d.Store<ServiceStore>().Area(ByteAt(r.data, 0));
    const size_t address = BE32At(r.data, 1);
    size_t length = std::min<size_t>(BE16At(r.data, 5), kMemoryReadLimit);
    length = address >= area.size() ? 0 : std::min(length, area.size() - address);
    Bytes reply{static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    reply.insert(reply.end(), area.begin() + static_cast<std::ptrdiff_t>(std::min(address, area.size())),
                 area.begin() + static_cast<std::ptrdiff_t>(std::min(address, area.size()) + length));
    reply.push_back(Verify::SumCheck(ByteView(reply).subspan(2)));
    return reply;
  });
  // Area, address (4), further byte, length L (2), L bytes, sum of all before it: status byte.
  device.Handle(0x8084, [](const Request& r, Device& d) -> std::optional<Bytes> {
    const ByteView data(r.data);
    const size_t length = BE16At(data, 6);
    if (data.size() != length + 9) return Bytes{kMemoryOutOfRange};
    if (Verify::SumCheck(data.first(data.size() - 1)) != data.back()) return Bytes{kMemoryBadSum};
    Bytes& area = d.Store<ServiceStore>().Area(data[0]);
    const size_t address = BE32At(data, 1);
    if (address > area.size() || length > area.size() - address) return Bytes{kMemoryOutOfRange};
    std::copy_n(data.begin() + 8, length, area.begin() + static_cast<std::ptrdiff_t>(address));
    return Bytes{kMemoryOk};
  });

  device.Handle(0x8041, [](const Request&, Device& d) -> std::optional<Bytes> {
    return Bytes{d.Store<ServiceStore>().system_info, 0, 0};
  });
  // Function 0 answers its result byte alone; others add the function number and two bytes.
  device.Handle(0x80C2, [](const Request& r, Device&) -> std::optional<Bytes> {
    const uint8_t function = ByteAt(r.data, 0);
    if (function == 0) return Bytes{0};
    return Bytes{0, function, 0x5A, 0xA5};
  });
  device.Handle(0x80C1, [](const Request& r, Device& d) -> std::optional<Bytes> {
    d.Store<ServiceStore>().flushed.push_back(r.data);
    return Bytes{0};
  });

  ByteSetting(device, 0x8005, &ServiceStore::type_and_mode);
  ByteSetting(device, 0x8007, &ServiceStore::com_info1);
  // Without data the first COM setting; with a module index first, that outer module.
  device.Handle(0x8006, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& s = d.Store<ServiceStore>();
    if (r.data.empty()) return Bytes{s.com_info};
    return Bytes{r.data[0], s.outer_modules[r.data[0]]};
  });
  device.Handle(0x8086, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& s = d.Store<ServiceStore>();
    if (r.data.size() >= 2) {
      s.outer_modules[r.data[0]] = r.data[1];
      return Bytes{r.data[0], r.data[1]};
    }
    s.com_info = ByteAt(r.data, 0);
    return Bytes{s.com_info};
  });

  device.Handle(0x80D0, [](const Request&, Device& d) -> std::optional<Bytes> {
    return d.Store<ServiceStore>().emap_key;
  });
  device.Handle(0x80D1, [](const Request& r, Device& d) -> std::optional<Bytes> {
    d.Store<ServiceStore>().emap_key = r.data;
    return Bytes{0};
  });
}

}  // namespace qv::sim::ae
