// The old-protocol feature probes as rows. A row names a feature, the facts of the slot's device
// that decide it alone, and otherwise the read that decides it: the command, whether a known
// "unsupported" skips the device (gate), and how the outcome is recorded. A command family that
// reads a feature's value takes the read from its row; a new feature is a new row.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "old_protocol.h"
#include "oldprotocol/clock_identity.h"
#include "oldprotocol/old_session.h"
#include "oldprotocol/old_text_utils.h"

namespace qv::old {

// Feature numbers (0..47) that code outside the table refers to.
enum OldFeature : int32_t {
  kFeatureRecordTotal = 0,
  kFeatureMaxRecordTotal = 1,
  kFeatureModelsK08K09K69 = 3,
  kFeatureDoorPassCount = 16,
  kFeatureAllowedCount = 17,
  kFeatureBlackCount = 18,
  kFeatureMark = 19,
  kFeatureMessage = 22,
  kFeatureManagerCard = 24,
  kFeatureMode = 30,
  kFeatureClientCode = 31,
  kFeatureCardLength = 32,
  kFeatureSerialNo = 35,
  kFeatureClockTime = 36,
  kFeatureClockId = 42,
  kFeatureRecordDownload = 45,
};

// What a probe knows of the slot's device before it asks: the identification as cached.
struct ProbeFacts {
  int32_t device_class = 0;
  int32_t reader = 0;
  int32_t model = 0;
  bool newer() const { return device_class > kOldClass1; }
};

// The facts' verdict: the feature is supported, it is not, or the device decides.
enum class ProbeVerdict { kNo, kYes, kAsk };
constexpr ProbeVerdict VerdictOf(bool supported) { return supported ? ProbeVerdict::kYes : ProbeVerdict::kNo; }
constexpr ProbeVerdict AskWhen(bool ask) { return ask ? ProbeVerdict::kAsk : ProbeVerdict::kNo; }

using FeatureGate = OldQVProtocol::FeatureGate;
using FeatureRecord = OldQVProtocol::FeatureRecord;

// A reply that keeps something in the slot besides the feature's support.
using ProbeKeep = void (*)(TOldSessionSlot& slot, std::string_view reply);

inline void KeepClientCode(TOldSessionSlot& slot, std::string_view reply) {
  slot.client_code = static_cast<int32_t>(ParseWholeNumber<int64_t>(reply, 16).value_or(0));
}

inline bool IsDecimalReply(std::string_view reply) { return ParseWholeNumber<int64_t>(reply, 10).has_value(); }
inline bool IsPositiveDecimalReply(std::string_view reply) {
  return ParseWholeNumber<int64_t>(reply, 10).value_or(0) > 0;
}
inline bool HasEvenLength(std::string_view reply) { return reply.size() % 2 == 0; }

struct FeatureProbe {
  int32_t feature;
  std::string_view name;                   // the read that decides it, or the fact
  ProbeVerdict (*facts)(const ProbeFacts&);
  std::string_view command = {};           // the read behind kAsk ("" when the facts say kAsk only
                                           // to defer to `also_needs`)
  FeatureGate gate = FeatureGate::kAlwaysAsk;
  FeatureRecord record = FeatureRecord::kRecordOutcome;
  bool (*accept)(std::string_view) = nullptr;  // the reply must also pass this
  std::string_view class1_command = {};    // sent instead of `command` to class-1 devices
  int32_t also_needs = -1;                 // a feature that must be supported too (as recorded)
  ProbeKeep keep = nullptr;                // what a successful reply also keeps in the slot
};

namespace feature_rows {
using F = ProbeFacts;
using V = ProbeVerdict;
constexpr FeatureGate kAsk = FeatureGate::kAlwaysAsk;
constexpr FeatureGate kSkipUnsupported = FeatureGate::kSkipUnsupported;

// Features without a row are supported (within 0..47).
inline constexpr FeatureProbe kFeatureProbes[] = {
    {kFeatureRecordTotal, "ReadClockRecordTotal",
     [](const F& f) { return LacksRecordTotal(f.model) ? V::kNo : f.newer() ? V::kAsk : V::kYes; }, "CI01"},
    {kFeatureMaxRecordTotal, "ReadMaxClockRecordTotal", [](const F& f) { return f.newer() ? V::kAsk : V::kYes; },
     "CI02", kAsk, FeatureRecord::kRecordOutcome, IsPositiveDecimalReply},
    {kFeatureModelsK08K09K69, "models K08, K09, K69",
     [](const F& f) { return VerdictOf(f.model == kModelK08 || f.model == kModelK09 || f.model == kModelK69); }},
    {4, "a card reader", [](const F& f) { return VerdictOf(f.reader > 0); }},
    {16, "ReadSavedLockerPassCardNumber", [](const F& f) { return AskWhen(f.newer()); }, "CI05"},
    {17, "ReadSavedAllowedClockerCardNumber", [](const F& f) { return AskWhen(f.newer()); }, "CI03"},
    {18, "ReadSavedBlackCardNumber", [](const F& f) { return f.newer() ? V::kAsk : V::kYes; }, "CI04"},
    {19, "ReadClockMark", [](const F& f) { return AskWhen(f.newer()); }, "CZ", kSkipUnsupported},
    {20, "no card reader", [](const F& f) { return VerdictOf(f.reader == 0); }},
    {21, "a card reader", [](const F& f) { return VerdictOf(f.reader > 0); }},
    {22, "class 2", [](const F& f) { return VerdictOf(f.device_class == kOldClass2); }},
    {23, "class 2", [](const F& f) { return VerdictOf(f.device_class == kOldClass2); }},
    {24, "ReadManagerCard", [](const F&) { return V::kAsk; }, "CO", kAsk, FeatureRecord::kRecordOutcome, nullptr,
     "CV"},
    {25, "class above 1", [](const F& f) { return VerdictOf(f.newer()); }},
    {26, "class above 1", [](const F& f) { return VerdictOf(f.newer()); }},
    {27, "ReadGroupByteStation", [](const F& f) { return AskWhen(f.newer() && f.reader > 0); }, "CIA",
     kSkipUnsupported},
    {28, "class 3", [](const F& f) { return VerdictOf(f.device_class > kOldClass2); }},
    {29, "class 3", [](const F& f) { return VerdictOf(f.device_class > kOldClass2); }},
    {30, "ReadClockMode", [](const F& f) { return AskWhen(f.newer()); }, "CM", kSkipUnsupported,
     FeatureRecord::kRecordOutcome, HasEvenLength},
    {kFeatureClientCode, "ReadClientCode", [](const F& f) { return AskWhen(f.newer() && f.reader > 0); }, "CH5",
     kSkipUnsupported, FeatureRecord::kRecordOutcome, nullptr, {}, -1, KeepClientCode},
    {32, "ReadCardLength", [](const F& f) { return AskWhen(f.newer()); }, "CL", kSkipUnsupported},
    {33, "ReadCardTimeInterval", [](const F&) { return V::kAsk; }, "CH7", kAsk, FeatureRecord::kKeep},
    {34, "ReadRepeatClockerTime", [](const F&) { return V::kAsk; }, "CI5", kAsk, FeatureRecord::kKeep},
    {35, "ReadClockSerialNo", [](const F&) { return V::kAsk; }, "CH1", kSkipUnsupported},
    {kFeatureClockTime, "ReadClockTime", [](const F&) { return V::kAsk; }, "CD", kSkipUnsupported,
     FeatureRecord::kRecordWhenValid},
    {37, "ReadPriceList", [](const F& f) { return AskWhen(f.newer()); }, "CU0", kSkipUnsupported,
     FeatureRecord::kRecordOutcome, IsDecimalReply},
    {38, "ReadFixPrice", [](const F& f) { return AskWhen(f.newer()); }, "CUH", kSkipUnsupported,
     FeatureRecord::kRecordOutcome, IsDecimalReply},
    {39, "ReadDayMaxExpenditure", [](const F& f) { return AskWhen(f.newer()); }, "CUI", kSkipUnsupported,
     FeatureRecord::kRecordOutcome, IsDecimalReply},
    {40, "ReadDayMaxConsumeTimes", [](const F& f) { return AskWhen(f.newer()); }, "CUJ", kSkipUnsupported,
     FeatureRecord::kRecordOutcome, IsDecimalReply},
    {41, "ReadCardForegift", [](const F& f) { return AskWhen(f.newer()); }, "CUK", kSkipUnsupported,
     FeatureRecord::kRecordOutcome, IsDecimalReply},
    {43, "class above 1 with reader 0 or 2",
     [](const F& f) { return VerdictOf(f.newer() && (f.reader == 0 || f.reader == 2)); }},
    {44, "a card reader on models K08, K09, K69", [](const F& f) { return AskWhen(f.newer() && f.reader > 0); },
     {}, kAsk, FeatureRecord::kKeep, nullptr, {}, kFeatureModelsK08K09K69},
};
}  // namespace feature_rows
using feature_rows::kFeatureProbes;

// One row per feature, each within 0..47.
constexpr bool FeatureRowsAreDistinct() {
  for (size_t i = 0; i < std::size(kFeatureProbes); ++i) {
    if (kFeatureProbes[i].feature < 0 || kFeatureProbes[i].feature >= kOldFeatureCount) return false;
    for (size_t j = 0; j < i; ++j)
      if (kFeatureProbes[j].feature == kFeatureProbes[i].feature) return false;
  }
  return true;
}
static_assert(FeatureRowsAreDistinct());

// The row of a feature; null for features without one.
constexpr const FeatureProbe* FindFeatureProbe(int32_t feature) {
  for (const FeatureProbe& p : kFeatureProbes)
    if (p.feature == feature) return &p;
  return nullptr;
}

// The read of a feature's row (its class-1 command to class-1 devices), its outcome recorded as
// the row says unless `record` says otherwise. The reply on success, once the slot keeps what
// the row says.
inline std::optional<std::string> ReadRow(OldQVProtocol& driver, OldHandle handle, const FeatureProbe& row,
                                          int32_t device_class, std::optional<FeatureRecord> record = std::nullopt) {
  const std::string_view command =
      device_class == kOldClass1 && !row.class1_command.empty() ? row.class1_command : row.command;
  auto reply = driver.ReadForFeature(handle, command, row.feature, row.gate, record.value_or(row.record), row.accept);
  if (reply && row.keep != nullptr) row.keep(driver.Slot(driver.current_slot()), *reply);
  return reply;
}

// The read of a feature that has a row (a command family reading the feature's value).
inline std::optional<std::string> ReadFeature(OldQVProtocol& driver, OldHandle handle, int32_t feature,
                                              int32_t device_class = kOldClassUnknown,
                                              std::optional<FeatureRecord> record = std::nullopt) {
  const FeatureProbe* row = FindFeatureProbe(feature);
  if (row == nullptr || row->command.empty()) return std::nullopt;
  return ReadRow(driver, handle, *row, device_class, record);
}

}  // namespace qv::old
