/*
 * Finds devices on the local network in two rounds and writes one record for each into the
 * caller's array. One broadcast collects serial-number replies, which become a list of distinct
 * devices. Each device is then asked for its network and type data by broadcasts carrying its
 * serial number, a group of devices at a time on parallel threads. Every broadcast makes its own
 * transport object, so the threads share none. The calling thread alone fills the records.
 */
#include "lan_search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <future>
#include <optional>
#include <string>

#include "common/hex.h"
#include "common/qvframe.h"
#include "identify.h"

namespace qv {
namespace identify {
namespace {

// By offset: IP 0-3, mask 4-7, gateway 8-11, ports 12-15, setting byte 16, MAC 17-22.
constexpr size_t kNetworkRecord = 23;  // IP, mask, gateway, two ports, a setting byte, the MAC
constexpr size_t kSerialReply = 10;    // device number (2), serial (8)

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes of one line of "XX " pairs; nullopt when a pair is broken.
std::optional<Bytes> LineBytes(std::string_view line) {
  // Blanks are skipped only between pairs, so "AE 01" gives two bytes while "A E" is refused. An
  // empty line gives an empty list, not nullopt.
  Bytes out;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    if (i + 1 >= line.size()) return std::nullopt;
    const int high = HexValue(line[i]), low = HexValue(line[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(high << 4 | low));
    i += 2;
  }
  return out;
}

// Cuts text to width - 1 bytes, so the field keeps a final NUL; width must be at least 1.
void PutText(char* field, size_t width, const std::string& text) {
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

std::string Dotted(ByteView four) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", four[0], four[1], four[2], four[3]);
  return text;
}

}  // namespace

std::vector<Bytes> RepliesTo(std::string_view text, uint16_t command) {
  std::vector<Bytes> replies;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The line is removed before any check, so each continue below still moves on and the loop
    // ends. A last line without a newline takes all the rest.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto bytes = LineBytes(line);
    if (!bytes) continue;
    QVFrame frame;
    if (ReadFrame(*bytes, frame) != FrameStatus::kOk || frame.command != command) continue;
    replies.emplace_back(frame.data.begin(), frame.data.end());
  }
  return replies;
}

std::vector<SearchAnswer> DevicesOf(const std::vector<Bytes>& serial_replies) {
  std::vector<SearchAnswer> devices;
  for (const Bytes& r : serial_replies) {
    if (r.size() < kSerialReply) continue;
    SearchAnswer a;
    a.device_number = static_cast<uint16_t>(r[0] << 8 | r[1]);
    std::copy(r.begin() + 2, r.begin() + 10, a.serial.begin());
    // Only the serial decides: devices sharing a device number all stay, and a repeated serial
    // keeps its first reply.
    const bool seen = std::any_of(devices.begin(), devices.end(), [&](const SearchAnswer& d) { return d.serial == a.serial; });
    if (!seen) devices.push_back(a);
  }
  return devices;
}

bool FillLanRecord(const SearchAnswer& device, ByteView network, ByteView type, TLanDeviceInfo& out) {
  std::memset(&out, 0, sizeof out);
  if (network.size() < kNetworkRecord) return false;
  // The 16 digits fill the field: readers bound it by its width.
  std::string digits;
  for (uint8_t b : device.serial) AppendHex2(digits, b);
  std::memcpy(out.search_serial, digits.data(), sizeof out.search_serial);
  if (type.size() >= 2) {
    std::string code;
    AppendHex2(code, type[0]);
    AppendHex2(code, type[1]);
    int model = 0;
    // Only the leading decimal digits of the first three count: bytes 0x12 0x34 give "123" and
    // model 123, while 0x1A 0x34 gives "1A3" and model 1. With no leading digit the code stays 0.
    if (std::sscanf(code.substr(0, 3).c_str(), "%3d", &model) == 1) out.model_code = model;
  }
  const ByteView mac = network.subspan(17, 6);
  char mac_text[18];
  std::snprintf(mac_text, sizeof mac_text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                mac[5]);
  PutText(out.mac, sizeof out.mac, mac_text);
  PutText(out.mask, sizeof out.mask, Dotted(network.subspan(4, 4)));
  PutText(out.gateway, sizeof out.gateway, Dotted(network.subspan(8, 4)));
  out.link.clock_id = device.device_number;
  PutText(out.link.address, sizeof out.link.address, Dotted(network.subspan(0, 4)));
  // High byte first: 0x13 0x88 is port 5000.
  out.link.net_port = network[12] << 8 | network[13];
  out.link.link_kind = kLinkUdpDatagram;
  return true;
}

}  // namespace identify

namespace {

constexpr int32_t kDefaultCollectMs = 2000;
constexpr int32_t kMaxCollectMs = 60000;
constexpr int32_t kFollowUpCollectMs = 500;  // a device named by its serial answers at once
// Bounds the threads running at once: 40 devices are asked in groups of 16, 16 and 8.
constexpr size_t kFollowUpsAtOnce = 16;
constexpr uint8_t kAnyDevice = 0;

// Broadcasts one frame through a fresh transport object (never the instance's link) to the
// broadcast address and port of the settings; the replies of `command` it collected.
std::vector<Bytes> Broadcast(uint16_t command, ByteView address, int32_t collect_ms) {
  Bytes wire = BuildFrame(0, address, command, {});
  if (wire.empty()) return {};
  // The query goes out with its bytes reversed, whereas RepliesTo reads the reply lines in the
  // order they stand.
  ReverseBytes(wire);
  ComPtr<ICommClass> comm;
  CreateICommClass(comm.put());
  if (!comm) return {};
  std::string text(kBroadcastQueryTextSize, '\0');
  int32_t records_length = 0;
  const int32_t count = comm->BroadcastQuery(wire.data(), static_cast<int32_t>(wire.size()), text.data(),
                                             &records_length, collect_ms, nullptr, 0);
  if (count <= 0) return {};
  // The view ends at the first NUL, so the unused zero tail of the buffer is not parsed.
  return identify::RepliesTo(std::string_view(text.c_str()), command);
}

// The first reply of a broadcast addressed to one device's serial number (empty: none).
Bytes AskDevice(const identify::SearchAnswer& device, uint16_t command) {
  const auto replies = Broadcast(command, device.serial, kFollowUpCollectMs);
  return replies.empty() ? Bytes{} : replies.front();
}

}  // namespace

// `collect_ms` is how long replies to the search are collected (0: 2000 ms); the other two
// options are not used. The instance's own link is left alone.
int32_t QVIdentify::SearchLanDevice(TLanDeviceInfo* records, int32_t collect_ms, int32_t, uint8_t) {
  if (records == nullptr) return 0;
  // Clears the full buffer size whatever is found, so the caller must supply all of it.
  std::memset(records, 0, kLanSearchBufferSize);
  const int32_t collect = collect_ms <= 0 ? kDefaultCollectMs : std::min(collect_ms, kMaxCollectMs);
  const uint8_t any[] = {kAnyDevice};
  std::vector<identify::SearchAnswer> devices =
      identify::DevicesOf(Broadcast(identify::kSearchSerialCommand, any, collect));
  // Keeps the writes below inside the caller's array; later answers are dropped.
  if (devices.size() > static_cast<size_t>(kLanSearchRecords)) devices.resize(kLanSearchRecords);

  int32_t written = 0;
  for (size_t first = 0; first < devices.size(); first += kFollowUpsAtOnce) {
    const size_t last = std::min(devices.size(), first + kFollowUpsAtOnce);
    std::vector<std::future<std::pair<Bytes, Bytes>>> asked;
    // Tasks hold references into devices, so it must not be resized while they run. Futures from
    // std::async wait in their destructors, so no task outlives this block, even when get()
    // throws.
    for (size_t i = first; i < last; ++i)
      asked.push_back(std::async(std::launch::async, [&device = devices[i]] {
        return std::make_pair(AskDevice(device, identify::kSearchNetworkCommand),
                              AskDevice(device, identify::kSearchTypeCommand));
      }));
    for (size_t i = first; i < last; ++i) {
      // Results are taken in list order, not in order of completion. A device without a usable
      // network record leaves its slot zeroed for the next one, so the records have no gaps.
      const auto [network, type] = asked[i - first].get();
      if (identify::FillLanRecord(devices[i], network, type, records[written])) ++written;
    }
  }
  return written;
}

}  // namespace qv
