/*
 * Decodes the packed search buffer into structs. Each record is cut out as a span of its own, and
 * Text and Int32 pick fields from it by byte offset.
 */
#include "lan_devices.h"

#include <algorithm>
#include <string>

#include "text/gbk_text.h"

namespace qv::setuptool {

namespace {

QString Text(std::span<const uint8_t> record, size_t offset, size_t width) {
  const auto field = record.subspan(offset, width);
  const auto end = std::find(field.begin(), field.end(), uint8_t{0});
  // Without a NUL, `end` is the field's end, so the full width is taken.
  const std::string gbk(field.begin(), end);
  return QString::fromStdString(text::FromGbk(gbk));
}

int32_t Int32(std::span<const uint8_t> record, size_t offset) {
  // Little-endian, built byte by byte because offsets such as 123 are unaligned: A1 0F 00 00 gives
  // 4001.
  const uint32_t v = uint32_t{record[offset]} | uint32_t{record[offset + 1]} << 8 | uint32_t{record[offset + 2]} << 16 |
                     uint32_t{record[offset + 3]} << 24;
  return static_cast<int32_t>(v);
}

}  // namespace

std::vector<TLanDeviceInfo> ReadLanDevices(std::span<const uint8_t> buffer, int count) {
  const size_t fits = std::min<size_t>(buffer.size() / kLanDeviceInfoSize, kLanSearchRecords);
  // Negative counts are caught before the cast, which would turn -1 into a huge size.
  const size_t n = count <= 0 ? 0 : std::min<size_t>(static_cast<size_t>(count), fits);
  std::vector<TLanDeviceInfo> devices;
  devices.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const auto record = buffer.subspan(i * kLanDeviceInfoSize, kLanDeviceInfoSize);
    TLanDeviceInfo d;
    d.serial = Text(record, 16, 16);
    d.model_code = Int32(record, 32);
    d.mac = Text(record, 65, 21);
    d.mask = Text(record, 86, 16);
    d.gateway = Text(record, 102, 16);
    d.clock_id = Int32(record, 123);
    d.ip = Text(record, 135, 16);
    d.port = Int32(record, 151);
    devices.push_back(std::move(d));
  }
  return devices;
}

}  // namespace qv::setuptool
