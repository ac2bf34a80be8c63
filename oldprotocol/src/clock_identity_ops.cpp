// The identification of a called clock ("CK"), its cache in the link slot, the explicit model
// setting, the client code, and the feature probe (its rows are in feature_probes.h).
#include <cstring>

#include "feature_probes.h"
#include "old_protocol.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_text_utils.h"

namespace qv {
namespace {

constexpr int32_t kIdentTimeoutMs = 1000;
constexpr int32_t kFeatureReadTimeoutMs = 1000;

// Cuts the text to leave room for the closing zero. The capacity must be at least 1, or the
// subtraction wraps.
void CopyCut(char* out, std::string_view text, size_t capacity) {
  if (out == nullptr) return;
  const size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

}  // namespace

// After this the next identity query asks the device again. The support tables go too, because
// feature decisions rest on the class, reader and model cleared here. The `called` and
// `command_verify` fields stay as they are.
void OldQVProtocol::ForgetIdentity(int index) {
  TOldSessionSlot& s = Slot(index);
  s.device_class = 0;
  s.model = 0;
  s.version = 0;
  s.reader = 0;
  s.reader_suffix = 0;
  s.sub_kind = 0;
  s.client_code = 0;
  s.identity_cached = 0;
  s.model_set = 0;
  std::memset(s.supports, 0, sizeof s.supports);
  std::memset(s.msupports, 0, sizeof s.msupports);
}

// --- Identification ---

bool OldQVProtocol::GetClockVersion(OldHandle handle, char* out) {
  if (!IsValidHandle(handle)) return false;
  const std::string reply = SendCommand(handle, "CK", kIdentTimeoutMs);
  const bool valid = ReplyIsValid(current_slot_, reply);
  // `out` is written only for a valid reply, so callers must not read their buffer after a false
  // result.
  if (valid) CopyCut(out, reply, kOldIdentTextSize);
  // The purge also follows an invalid reply, so that leftover bytes are not taken for the answer
  // to the next command.
  if (IsSerialConnection()) PurgeReceive(handle);
  return valid;
}

// An empty `id` is stored as the unknown class with default values and still counts as cached, so
// later calls that accept the cache do not ask again. `index` must be the current slot, because
// ReadClientCode works on that one.
void OldQVProtocol::StoreIdentity(int index, OldHandle handle, const std::optional<old::ClockIdentity>& id,
                                  bool verified) {
  const old::ClockIdentity known = id.value_or(old::ClockIdentity{});
  TOldSessionSlot& s = Slot(index);
  s.device_class = id ? known.device_class : old::kOldClassUnknown;
  s.sub_kind = known.sub_kind;
  s.reader_suffix = known.reader_suffix;
  s.version = known.version;
  s.reader = known.reader;
  s.model = known.model;
  s.client_code = 0;
  s.identity_cached = 1;
  // The class must be in the slot by now, since ReadClientCode passes it on to the read. A failed
  // read does not undo the stored identity. The class is raised for check bytes only afterwards,
  // so this read still runs with the class from the reply.
  if (s.reader > 0 && s.device_class > old::kOldClass1) {
    int32_t code = 0;
    ReadClientCode(handle, &code);
  }
  // A device that answers with check bytes is of the newest generation.
  if (Slot(index).device_class > old::kOldClass1 && verified) Slot(index).device_class = old::kOldClass3;
}

// Returns the device class, from the slot when `cached_ok` allows it. Slot 0 stands for no session
// and gives the unknown class, as do an invalid handle, a clock not called and an invalid reply.
// None of these failures is cached, so the next call tries again.
int32_t OldQVProtocol::GetClockVersionOrd(OldHandle handle, bool cached_ok) {
  const int index = FindSessionSlot(handle);
  current_slot_ = index;
  if (index == 0) return old::kOldClassUnknown;
  if (cached_ok && Slot(index).identity_cached) return Slot(index).device_class;
  if (!IsValidHandle(handle) || !Slot(index).called) return old::kOldClassUnknown;
  char identity[kOldIdentTextSize];
  if (!GetClockVersion(handle, identity)) return old::kOldClassUnknown;
  // The verified state is passed by value, so the client code exchange inside StoreIdentity cannot
  // change it.
  StoreIdentity(index, handle, old::ParseIdentReply(identity), last_reply_verified_);
  return Slot(index).device_class;
}

bool OldQVProtocol::ClockAutoModel(OldHandle handle) { return GetClockVersionOrd(handle, true) != 0; }

// The results are kept in the protocol object, not in the slot, so they describe the clock this
// was last called for.
void OldQVProtocol::ApplyRecordLayout(int32_t model, double version, int32_t reader, int32_t sub_kind) {
  record_format_ = old::RecordFormatOfIdentity(model, version, reader, sub_kind);
  version_digit_flag_ = old::HasVersionDigitFlag(model, version);
  // The flag overrides the format just chosen: a K09 of version 1.602 and sub-kind 2 moves from
  // 128 to 64.
  if (version_digit_flag_) record_format_ = 64;
  sub_kind_pages_ = old::HasSubKindPages(model, sub_kind);
}

// Answers from the slot when an identity is cached and otherwise asks the clock. Each success also
// applies the record layout, even from the cache, so the call has an effect beyond its outputs.
bool OldQVProtocol::GetClockModelEx(OldHandle handle, int32_t* model, double* version, int32_t* reader,
                                    uint8_t* reader_suffix, int32_t* sub_kind) {
  if (!IsValidHandle(handle)) return false;
  UseSlot(handle);
  const int index = current_slot_;
  if (!Slot(index).identity_cached) {
    char identity[kOldIdentTextSize];
    if (!GetClockVersion(handle, identity)) return false;
    const auto id = old::ParseIdentReply(identity);
    // Unlike GetClockVersionOrd, this leaves the slot unchanged when the reply cannot be parsed.
    if (!id) return false;
    StoreIdentity(index, handle, id, Slot(index).command_verify != 0);
  }
  const TOldSessionSlot& s = Slot(index);
  old::PutValue(model, s.model);
  old::PutValue(version, s.version);
  old::PutValue(reader, s.reader);
  old::PutValue(reader_suffix, s.reader_suffix);
  old::PutValue(sub_kind, s.sub_kind);
  ApplyRecordLayout(s.model, s.version, s.reader, s.sub_kind);
  return true;
}

bool OldQVProtocol::GetClockModel(OldHandle handle, int32_t* model, double* version, int32_t* reader) {
  uint8_t suffix = 0;
  int32_t sub_kind = 0;
  return GetClockModelEx(handle, model, version, reader, &suffix, &sub_kind);
}

bool OldQVProtocol::GetClockTypeEx(OldHandle handle, int32_t* model, double* version, int32_t* reader_flag,
                                   uint8_t* reader_suffix, int32_t* sub_kind) {
  int32_t reader = 0;
  if (!GetClockModelEx(handle, model, version, &reader, reader_suffix, sub_kind)) return false;
  // Reduces the reader kind to a flag: 0 stays 0, while 1, 2 and 3 become -1.
  old::PutValue(reader_flag, reader <= 0 ? 0 : -1);
  return true;
}

bool OldQVProtocol::GetClockType(OldHandle handle, int32_t* model, double* version, int32_t* reader_flag) {
  uint8_t suffix = 0;
  int32_t sub_kind = 0;
  return GetClockTypeEx(handle, model, version, reader_flag, &suffix, &sub_kind);
}

// --- Explicit model setting ---

bool OldQVProtocol::SetClockModelEx(OldHandle handle, int32_t model, double version, int32_t reader,
                                    int32_t sub_kind) {
  UseSlot(handle);
  const int index = current_slot_;
  // Cleared first so that a code from an earlier setting does not remain when the read below is
  // skipped.
  Slot(index).client_code = 0;
  // This read comes before the new values are stored, so it runs with the class the slot already
  // had.
  if (reader > 0 && Slot(index).called) {
    int32_t code = 0;
    ReadClientCode(handle, &code);
  }
  TOldSessionSlot& s = Slot(index);
  const old::TOldDeviceClass device_class = old::GetModelClass(model);
  // The values are stored without marking the identity as cached. While none is cached, a later
  // GetClockModelEx asks the clock and overwrites them.
  s.model = model;
  s.version = version;
  s.reader = reader;
  s.sub_kind = sub_kind;
  s.device_class = device_class;
  s.model_set = model != 0;
  auto_translate_ = device_class >= old::kOldClass2 && reader >= 1;
  // Once a clock is called, its check setting stays as it is. Before that, model 20 (class 3)
  // turns it on and model 51 (class 1) turns it off.
  if (!s.called) s.command_verify = model != 0 && device_class == old::kOldClass3;
  record_format_ = old::RecordFormatOfModelSetting(model, version, reader, sub_kind);
  return true;
}

bool OldQVProtocol::SetClockModel(OldHandle handle, int32_t model, double version, int32_t reader) {
  return SetClockModelEx(handle, model, version, reader, 1);
}

bool OldQVProtocol::SetClockTypeEx(OldHandle handle, int32_t model, double version, int32_t reader_flag,
                                   int32_t sub_kind) {
  // A -1 from GetClockTypeEx is accepted and becomes reader 1, so kinds 2 and 3 do not survive the
  // round trip.
  return SetClockModelEx(handle, model, version, reader_flag != 0 ? 1 : 0, sub_kind);
}

bool OldQVProtocol::SetClockType(OldHandle handle, int32_t model, double version, int32_t reader_flag) {
  return SetClockTypeEx(handle, model, version, reader_flag, 1);
}

int32_t OldQVProtocol::GetModelClass(int32_t model) { return old::GetModelClass(model); }

// --- Name, version, client code ---

bool OldQVProtocol::ReadClockModelName(OldHandle handle, char* out) {
  // The slot keeps parsed values but not the reply text, so the name needs a new exchange each
  // time. An unrecognised reply gives an empty name and still returns true.
  char identity[kOldIdentTextSize];
  if (!GetClockVersion(handle, identity)) return false;
  CopyCut(out, old::ClockModelName(identity), kOldIdentTextSize);
  return true;
}

bool OldQVProtocol::SetClockVersion(OldHandle handle, const char* text) {
  // Needs a class above 2, and finding the class may itself ask the clock.
  if (text == nullptr || GetClockVersionOrd(handle, true) <= old::kOldClass2) return false;
  return ExchangeOk(handle, AsBytes(OldCommandText("CK").Text(text).str()), kIdentTimeoutMs);
}

std::optional<std::string> OldQVProtocol::ReadForFeature(OldHandle handle, std::string_view command,
                                                         int32_t feature, FeatureGate gate, FeatureRecord record,
                                                         bool (*accept)(std::string_view)) {
  if (!IsValidHandle(handle)) return std::nullopt;
  // Only a recorded 0 stops the read; other answers let the command go out.
  if (gate == FeatureGate::kSkipUnsupported && IsCommandSupported(handle, feature) == 0) return std::nullopt;
  std::string reply = Exchange(handle, AsBytes(command), kFeatureReadTimeoutMs);
  const bool valid = ReplyIsValid(current_slot_, reply);
  const bool ok = valid && (accept == nullptr || accept(reply));
  // With kRecordOutcome an invalid reply is recorded as unsupported. With kRecordWhenValid it
  // leaves the record alone, and only a valid reply that `accept` judged is noted.
  if (record == FeatureRecord::kRecordOutcome || (record == FeatureRecord::kRecordWhenValid && valid))
    SetCommandSupport(handle, feature, ok);
  if (!ok) return std::nullopt;
  return reply;
}

bool OldQVProtocol::ReadClientCode(OldHandle handle, int32_t* code) {
  // The lookup runs at compile time, so a missing row fails the build instead of giving a null
  // pointer.
  static constexpr const old::FeatureProbe& kRow = *old::FindFeatureProbe(old::kClientCode);
  if (!old::ReadRow(*this, handle, kRow, Slot(current_slot_).device_class)) return false;
  // The code is taken from the slot and not from the read's result. The caller must have made the
  // handle's slot current.
  old::PutValue(code, Slot(current_slot_).client_code);
  return true;
}

// --- Features ---

bool OldQVProtocol::DecideFeature(OldHandle handle, int32_t feature) {
  const old::FeatureProbe* row = old::FindFeatureProbe(feature);
  if (row == nullptr) return feature >= 0 && feature < kOldFeatureCount;  // the rest are supported
  const TOldSessionSlot& s = Slot(current_slot_);
  const old::ProbeFacts facts{.device_class = s.device_class, .reader = s.reader, .model = s.model};
  // The stored facts may settle the answer without any traffic; only kAsk goes on to the checks
  // below.
  switch (row->facts(facts)) {
    case old::ProbeVerdict::kNo: return false;
    case old::ProbeVerdict::kYes: return true;
    case old::ProbeVerdict::kAsk: break;
  }
  // A negative `also_needs` means no further feature is needed. The call can come back into
  // DecideFeature, so rows must not need each other in a circle.
  if (row->also_needs >= 0 && !GetClockSupports(handle, row->also_needs)) return false;
  return row->command.empty() || old::ReadRow(*this, handle, *row, facts.device_class).has_value();
}

bool OldQVProtocol::ProbeClockSupport(OldHandle handle, int32_t feature) {
  const int index = FindSessionSlot(handle);
  current_slot_ = index;
  if (index == 0) return true;
  const int32_t device_class = GetClockVersionOrd(handle, true);
  // GetClockVersionOrd can return the unknown class without storing it. Writing it here lets
  // DecideFeature work with the class just returned.
  Slot(index).device_class = device_class;
  return DecideFeature(handle, feature);
}

bool OldQVProtocol::GetClockSupports(OldHandle handle, int32_t feature) {
  const int index = FindSessionSlot(handle);
  current_slot_ = index;
  if (index == 0) return true;
  // A recorded answer is used before any probe, which spares an exchange with the clock.
  if (const auto known = RecordedSupport(index, feature)) return *known;
  return ProbeClockSupport(handle, feature);
}

}  // namespace qv
