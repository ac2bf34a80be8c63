/*
 * Answers the display commands from DisplayStore, with contrast kept in ByteSettingStore. Many
 * settings travel as one leading byte, a flag, kind or index, followed by a block. Writes split
 * them with Head and Tail, and reads put them together again with Join. Echoing wraps the writes
 * that repeat their request, so each of those supplies only the step that stores the data.
 */
#include <algorithm>

#include "sim/aeproto/byte_settings.h"
#include "sim/aeproto/device.h"
#include "sim/aeproto/display.h"

namespace qv::sim::ae {
namespace {

// Reverses Head and Tail: 02 41 42 splits into 02 and 41 42 and joins to the same bytes. Empty
// data comes back as a single 0.
Bytes Join(uint8_t head, const Bytes& rest) {
  Bytes out(rest.size() + 1);
  out[0] = head;
  std::copy(rest.begin(), rest.end(), out.begin() + 1);
  return out;
}
Bytes Tail(const Bytes& data) { return data.empty() ? Bytes{} : Bytes(data.begin() + 1, data.end()); }
uint8_t Head(const Bytes& data) { return data.empty() ? 0 : data[0]; }

// A write whose reply repeats the request data.
template <class Store>
void Echoing(Device& device, uint16_t command, void (*keep)(Store&, const Bytes&)) {
  device.Handle(command, [keep](const Request& r, Device& d) -> std::optional<Bytes> {
    keep(d.Store<Store>(), r.data);
    return r.data;
  });
}

}  // namespace

void InstallDisplayFamily(Device& device) {
  using S = DisplayStore;
  device.Handle(0x0301, [](const Request&, Device& d) -> std::optional<Bytes> {
    const auto& s = d.Store<S>();
    return Join(s.scheduling_flags, s.scheduling_text);
  });
  Echoing<S>(device, 0x0381, [](S& s, const Bytes& data) {
    s.scheduling_flags = Head(data);
    s.scheduling_text = Tail(data);
  });
  device.Handle(0x0302, [](const Request& r, Device& d) -> std::optional<Bytes> {
    // The leading byte is the index and is repeated in front of the logo; an index with an empty
    // logo is answered with the index alone.
    return Join(Head(r.data), d.Store<S>().logos[Head(r.data)]);
  });
  // The whole block under the index is replaced, so a request with only the index leaves it empty.
  Echoing<S>(device, 0x0382, [](S& s, const Bytes& data) { s.logos[Head(data)] = Tail(data); });
  device.Handle(0x0303, [](const Request& r, Device& d) -> std::optional<Bytes> {
    return Join(Head(r.data), d.Store<S>().setups[Head(r.data)]);
  });
  Echoing<S>(device, 0x0383, [](S& s, const Bytes& data) { s.setups[Head(data)] = Tail(data); });
  device.Handle(0x0304, [](const Request&, Device& d) -> std::optional<Bytes> {
    const Bytes& b = d.Store<S>().back_light;
    // The setting is kept whole, with no leading byte split off, so an empty one needs this
    // stand-alone 0 to give the reply a byte.
    return b.empty() ? Bytes{0} : b;
  });
  Echoing<S>(device, 0x0384, [](S& s, const Bytes& data) { s.back_light = data; });
  device.Handle(0x0305, [](const Request& r, Device& d) -> std::optional<Bytes> {
    return Join(Head(r.data), d.Store<S>().time_names[Head(r.data)]);
  });
  Echoing<S>(device, 0x0385, [](S& s, const Bytes& data) { s.time_names[Head(data)] = Tail(data); });
  device.Handle(0x0306, [](const Request&, Device& d) -> std::optional<Bytes> {
    const auto& s = d.Store<S>();
    return Join(s.clock_in_kind, s.clock_in_text);
  });
  // Both parts are always replaced together; a request of one byte changes the kind and empties
  // the text.
  Echoing<S>(device, 0x0386, [](S& s, const Bytes& data) {
    s.clock_in_kind = Head(data);
    s.clock_in_text = Tail(data);
  });
  device.Handle(0x0307, [](const Request&, Device& d) -> std::optional<Bytes> {
    const auto& s = d.Store<S>();
    return Join(s.clock_mark, s.clock_mark_block);
  });
  Echoing<S>(device, 0x0387, [](S& s, const Bytes& data) {
    s.clock_mark = Head(data);
    s.clock_mark_block = Tail(data);
  });
  InstallByteSettings(device, {0x030C});
  // Contrast is read and written on one code: a request with a value byte sets it.
  device.Handle(0x0308, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& values = d.Store<ByteSettingStore>().values;
    // Only the first byte counts. A request without data skips this and just reads, and both cases
    // answer the value now kept.
    if (!r.data.empty()) values[0x0308] = r.data[0];
    return Bytes{values[0x0308]};
  });
  device.Handle(0x030B, [](const Request&, Device& d) -> std::optional<Bytes> {
    const auto& s = d.Store<S>();
    return Bytes{s.card_result_type[0], s.card_result_type[1]};
  });
  Echoing<S>(device, 0x038B, [](S& s, const Bytes& data) {
    s.card_result_type[0] = ByteAt(data, 0);
    s.card_result_type[1] = ByteAt(data, 1);
  });
  // Both codes share one handler body, and each copy captures its own code by value. They also
  // share last_screen, so a request on either code replaces what the other left, and
  // last_screen_command tells which came last.
  for (uint16_t screen : {uint16_t{0x03C1}, uint16_t{0x03C2}}) {
    device.Handle(screen, [screen](const Request& r, Device& d) -> std::optional<Bytes> {
      auto& s = d.Store<S>();
      s.last_screen = r.data;
      s.last_screen_command = screen;
      // Only the first two bytes are repeated; the full request stays in last_screen.
      return Bytes{ByteAt(r.data, 0), ByteAt(r.data, 1)};
    });
  }
  // Sent exactly as last written, so an empty setting gives a reply without data.
  device.Handle(0x0315, [](const Request&, Device& d) -> std::optional<Bytes> { return d.Store<S>().power_on; });
  Echoing<S>(device, 0x0395, [](S& s, const Bytes& data) { s.power_on = data; });
  device.Handle(0x0316, [](const Request&, Device& d) -> std::optional<Bytes> { return d.Store<S>().login; });
  Echoing<S>(device, 0x0396, [](S& s, const Bytes& data) { s.login = data; });
}

}  // namespace qv::sim::ae
