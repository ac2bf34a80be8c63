#include <algorithm>

#include "sim/aeproto/device.h"
#include "sim/aeproto/settings.h"

namespace qv::sim::ae {
namespace {

constexpr uint8_t kAdd = 0, kEdit = 1, kDeleteAll = 2;

// Applies the blocks of a write (operation, then custom code, L, use range, items; a delete-all
// block is the operation and one byte). False for blocks that run past the data.
bool ApplyRules(ByteView data, std::vector<ConsumeRule>& rules) {
  const size_t count = ByteAt(data, 0);
  size_t at = 1;
  for (size_t b = 0; b < count; ++b) {
    if (at >= data.size()) return false;
    const uint8_t op = data[at];
    if (op == kDeleteAll) {
      rules.clear();
      at += 2;
      continue;
    }
    if (at + 4 > data.size()) return false;
    ConsumeRule rule;
    rule.code = data[at + 1];
    const size_t length = data[at + 2];
    if (length < 1 || at + 3 + length > data.size()) return false;
    rule.use_range = data[at + 3];
    rule.items.assign(data.begin() + static_cast<std::ptrdiff_t>(at + 4),
                      data.begin() + static_cast<std::ptrdiff_t>(at + 3 + length));
    auto same = std::find_if(rules.begin(), rules.end(), [&](const ConsumeRule& r) { return r.code == rule.code; });
    if (op == kEdit && same != rules.end()) *same = rule;
    else if (op == kAdd && same == rules.end()) rules.push_back(rule);
    else if (op == kAdd) *same = rule;
    at += 3 + length;
  }
  return true;
}

}  // namespace

void InstallConsumeRuleFamily(Device& device) {
  // Read: selector, start (big-endian), amount. Reply: the count sent, the count kept, then the
  // rules from start on.
  device.Handle(0x021E, [](const Request& r, Device& d) -> std::optional<Bytes> {
    const auto& rules = d.Store<ConsumeRuleStore>().rules;
    const size_t start = BE16At(r.data, 1);
    const size_t amount = ByteAt(r.data, 3);
    Bytes out{0, static_cast<uint8_t>(rules.size())};
    for (size_t i = start; i < rules.size() && out[0] < amount; ++i) {
      const ConsumeRule& rule = rules[i];
      out.push_back(rule.code);
      out.push_back(static_cast<uint8_t>(1 + rule.items.size()));
      out.push_back(rule.use_range);
      out.insert(out.end(), rule.items.begin(), rule.items.end());
      ++out[0];
    }
    return out;
  });
  // Write: answers the count of rules kept and 0, or 1 for blocks it could not read.
  device.Handle(0x029E, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& rules = d.Store<ConsumeRuleStore>().rules;
    const bool ok = ApplyRules(r.data, rules);
    return Bytes{static_cast<uint8_t>(rules.size()), static_cast<uint8_t>(ok ? 0 : 1)};
  });
}

}  // namespace qv::sim::ae
