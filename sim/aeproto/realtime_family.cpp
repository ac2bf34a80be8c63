#include "sim/aeproto/device.h"
#include "sim/aeproto/realtime.h"

namespace qv::sim::ae {
namespace {

constexpr size_t kCardAnswerSize = 21;

}  // namespace

Bytes RealTimeRecordData(uint8_t state, const uint8_t (&card)[8], uint8_t v1, uint8_t v2, uint8_t v3, uint32_t value) {
  Bytes data;
  data.reserve(16);
  data.push_back(state);
  data.insert(data.end(), card, card + 8);
  data.insert(data.end(), {v1, v2, v3});
  for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<uint8_t>(value >> shift));
  return data;
}

void InstallRealTimeFamily(Device& device) {
  device.Handle(0x0B01, [](const Request&, Device& d) -> std::optional<Bytes> {
    auto& rt = d.Store<RealTimeStore>();
    if (rt.pending.empty()) return Bytes{0};
    Bytes next = std::move(rt.pending.front());
    rt.pending.pop_front();
    return next;
  });
  // A card answer (21 bytes) is acknowledged with a status and its last four bytes as they
  // came; a text answer with a status.
  device.Handle(0x0B02, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& rt = d.Store<RealTimeStore>();
    rt.answers.push_back(r.data);
    Bytes reply{rt.answer_status};
    if (r.data.size() == kCardAnswerSize) reply.insert(reply.end(), r.data.end() - 4, r.data.end());
    return reply;
  });
}

}  // namespace qv::sim::ae
