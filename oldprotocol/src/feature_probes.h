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

// The features (0..47) of a slot's Supports mask, named after the read that decides them, the
// operation that records them, or the identity facts that decide them alone. Features without a
// row (2, 5 to 15, 42, 45 to 47) are supported until an operation records otherwise.
enum OldFeature : int32_t {
  kClockRecordTotal = 0,
  kMaxClockRecordTotal = 1,
  kCI7Value = 2,
  kModelsK08K09K69 = 3,
  kCardReader = 4,  // also marks a card message or card block written
  kSavedLockerPassCardNumber = 16,
  kSavedAllowedClockerCardNumber = 17,
  kSavedBlackCardNumber = 18,
  kClockMark = 19,
  kNoCardReader = 20,
  kCardReaderAt21 = 21,
  kClockMessage = 22,
  kClass2At23 = 23,
  kManagerCard = 24,
  kNewerClassAt25 = 25,
  kClearRing = 26,
  kGroupByteStation = 27,
  kClass3At28 = 28,
  kClass3At29 = 29,
  kClockMode = 30,
  kClientCode = 31,
  kCardLength = 32,
  kCardTimeInterval = 33,
  kRepeatClockerTime = 34,
  kClockSerialNo = 35,
  kClockTime = 36,
  kPriceList = 37,
  kFixPrice = 38,
  kDayMaxExpenditure = 39,
  kDayMaxConsumeTimes = 40,
  kCardForegift = 41,
  kClockId = 42,
  kNewerWithReader0Or2 = 43,
  kReaderOnModelsK08K09K69 = 44,
  kRecordDownload = 45,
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
    {kClockRecordTotal, "ReadClockRecordTotal",
     [](const F& f) { return LacksRecordTotal(f.model) ? V::kNo : f.newer() ? V::kAsk : V::kYes; }, "CI01"},
    {kMaxClockRecordTotal, "ReadMaxClockRecordTotal", [](const F& f) { return f.newer() ? V::kAsk : V::kYes; },
     "CI02", kAsk, FeatureRecord::kRecordOutcome, IsPositiveDecimalReply},
    {kModelsK08K09K69, "models K08, K09, K69",
     [](const F& f) { return VerdictOf(f.model == kModelK08 || f.model == kModelK09 || f.model == kModelK69); }},
    {kCardReader, "a card reader", [](const F& f) { return VerdictOf(f.reader > 0); }},
    {kSavedLockerPassCardNumber, "ReadSavedLockerPassCardNumber", [](const F& f) { return AskWhen(f.newer()); }, "CI05"},
    {kSavedAllowedClockerCardNumber, "ReadSavedAllowedClockerCardNumber", [](const F& f) { return AskWhen(f.newer()); }, "CI03"},
    {kSavedBlackCardNumber, "ReadSavedBlackCardNumber", [](const F& f) { return f.newer() ? V::kAsk : V::kYes; }, "CI04"},
    {kClockMark, "ReadClockMark", [](const F& f) { return AskWhen(f.newer()); }, "CZ", kSkipUnsupported},
    {kNoCardReader, "no card reader", [](const F& f) { return VerdictOf(f.reader == 0); }},
    {kCardReaderAt21, "a card reader", [](const F& f) { return VerdictOf(f.reader > 0); }},
    {kClockMessage, "class 2", [](const F& f) { return VerdictOf(f.device_class == kOldClass2); }},
    {kClass2At23, "class 2", [](const F& f) { return VerdictOf(f.device_class == kOldClass2); }},
    {kManagerCard, "ReadManagerCard", [](const F&) { return V::kAsk; }, "CO", kAsk, FeatureRecord::kRecordOutcome, nullptr,
     "CV"},
    {kNewerClassAt25, "class above 1", [](const F& f) { return VerdictOf(f.newer()); }},
    {kClearRing, "class above 1", [](const F& f) { return VerdictOf(f.newer()); }},
    {kGroupByteStation, "ReadGroupByteStation", [](const F& f) { return AskWhen(f.newer() && f.reader > 0); }, "CIA",
     kSkipUnsupported},
    {kClass3At28, "class 3", [](const F& f) { return VerdictOf(f.device_class > kOldClass2); }},
    {kClass3At29, "class 3", [](const F& f) { return VerdictOf(f.device_class > kOldClass2); }},
    {kClockMode, "ReadClockMode", [](const F& f) { return AskWhen(f.newer()); }, "CM", kSkipUnsupported,
     FeatureRecord::kRecordOutcome, HasEvenLength},
    {kClientCode, "ReadClientCode", [](const F& f) { return AskWhen(f.newer() && f.reader > 0); }, "CH5",
     kSkipUnsupported, FeatureRecord::kRecordOutcome, nullptr, {}, -1, KeepClientCode},
    {kCardLength, "ReadCardLength", [](const F& f) { return AskWhen(f.newer()); }, "CL", kSkipUnsupported},
    {kCardTimeInterval, "ReadCardTimeInterval", [](const F&) { return V::kAsk; }, "CH7", kAsk, FeatureRecord::kKeep},
    {kRepeatClockerTime, "ReadRepeatClockerTime", [](const F&) { return V::kAsk; }, "CI5", kAsk, FeatureRecord::kKeep},
    {kClockSerialNo, "ReadClockSerialNo", [](const F&) { return V::kAsk; }, "CH1", kSkipUnsupported},
    {kClockTime, "ReadClockTime", [](const F&) { return V::kAsk; }, "CD", kSkipUnsupported,
     FeatureRecord::kRecordWhenValid},
    {kPriceList, "ReadPriceList", [](const F& f) { return AskWhen(f.newer()); }, "CU0", kSkipUnsupported,
     FeatureRecord::kRecordOutcome, IsDecimalReply},
    {kFixPrice, "ReadFixPrice", [](const F& f) { return AskWhen(f.newer()); }, "CUH", kSkipUnsupported,
     FeatureRecord::kRecordOutcome, IsDecimalReply},
    {kDayMaxExpenditure, "ReadDayMaxExpenditure", [](const F& f) { return AskWhen(f.newer()); }, "CUI", kSkipUnsupported,
     FeatureRecord::kRecordOutcome, IsDecimalReply},
    {kDayMaxConsumeTimes, "ReadDayMaxConsumeTimes", [](const F& f) { return AskWhen(f.newer()); }, "CUJ", kSkipUnsupported,
     FeatureRecord::kRecordOutcome, IsDecimalReply},
    {kCardForegift, "ReadCardForegift", [](const F& f) { return AskWhen(f.newer()); }, "CUK", kSkipUnsupported,
     FeatureRecord::kRecordOutcome, IsDecimalReply},
    {kNewerWithReader0Or2, "class above 1 with reader 0 or 2",
     [](const F& f) { return VerdictOf(f.newer() && (f.reader == 0 || f.reader == 2)); }},
    {kReaderOnModelsK08K09K69, "a card reader on models K08, K09, K69", [](const F& f) { return AskWhen(f.newer() && f.reader > 0); },
     {}, kAsk, FeatureRecord::kKeep, nullptr, {}, kModelsK08K09K69},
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
