#include "sim/ascii/old_clock.h"

#include <algorithm>
#include <charconv>

#include "common/hex.h"

namespace qv::sim::ascii {
namespace {

// The number behind a command word of `word` characters: exactly `count` digits of `base`.
std::optional<int> FixedNumber(const std::string& text, size_t word, size_t count, int base) {
  if (text.size() != word + count) return std::nullopt;
  int value = 0;
  for (size_t i = word; i < text.size(); ++i) {
    const int d = base == 16 ? HexDigitValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (d < 0) return std::nullopt;
    value = value * base + d;
  }
  return value;
}

std::string UpperHex(uint32_t value) {
  char buf[16];
  const auto end = std::to_chars(buf, buf + sizeof buf, value, 16).ptr;
  std::string s(buf, end);
  std::transform(s.begin(), s.end(), s.begin(), [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; });
  return s;
}

}  // namespace

OldClock::OldClock(std::string identity) : identity_(std::move(identity)) {
  Handle("CK", [this](const Command& c, Device&) { return Identify(c); });
  // "CH5" reads the client code; two hex digits behind it set it.
  Handle("CH5", [this](const Command& c, Device&) {
    std::lock_guard lock(clock_mu_);
    if (c.text.size() > 3) {
      const auto code = FixedNumber(c.text, 3, 2, 16);
      if (!code) return std::optional<std::string>("ERROR");
      client_code_ = static_cast<uint32_t>(*code);
      return std::optional<std::string>("#OK");
    }
    return std::optional<std::string>(client_code_ ? UpperHex(*client_code_) : "NSPT");
  });
  // A setting word of three letters and two digits: stored and confirmed, or refused.
  auto setting = [this](int base, std::optional<int>* stored) {
    return [this, base, stored](const Command& c, Device&) -> std::optional<std::string> {
      const auto code = FixedNumber(c.text, 3, 2, base);
      if (!code) return "ERROR";
      std::lock_guard lock(clock_mu_);
      *stored = code;
      return "#OK";
    };
  };
  Handle("CIC", setting(10, &baud_code_));
  Handle("CIR", setting(16, &card_timeout_code_));
  SetAddress(1);
  // A clock alone on its line answers its call and its end.
  Handle("CALL", [](const Command&, Device&) { return std::optional<std::string>("#OK"); });
  Handle("END", [](const Command&, Device&) { return std::optional<std::string>("#OK"); });
  HandleRaw("CA2", [this](const Command& c, Device&) { return NextBlock(c, false); });
  HandleRaw("CA3", [this](const Command& c, Device&) { return NextBlock(c, true); });
  // "CA5" + first and count (four hex digits each): the records as hex text, 32 bytes each (cut
  // or filled with zero bytes; F digits past the last record), and the XOR of all byte pairs.
  HandleRaw("CA5", [this](const Command& c, Device&) -> std::optional<Bytes> {
    if (c.text.size() != 11) return TextReply("ERROR", WantsCheck(c));
    const auto first = FixedNumber(c.text.substr(0, 7), 3, 4, 16);
    const auto count = FixedNumber(c.text.substr(7), 0, 4, 16);
    if (!first || !count) return TextReply("ERROR", WantsCheck(c));
    std::lock_guard lock(clock_mu_);
    std::string text;
    uint8_t check = 0;
    for (size_t i = 0; i < static_cast<size_t>(*count); ++i) {
      const size_t index = static_cast<size_t>(*first) + i;
      Bytes record = index < records_.size() ? records_[index] : Bytes(kStringRecordBytes, 0xFF);
      record.resize(kStringRecordBytes, 0);
      for (uint8_t b : record) {
        AppendHex2(text, b);
        check ^= b;
      }
    }
    AppendHex2(text, check);
    return Bytes(text.begin(), text.end());
  });
  AddSettingRows();
  AddClockTime();
  AddNameLists();
  AddRealTime();
  AddDownload();
  AddTerminalCommands();
  AddMemoryCommands();
  AddClockingCommands();
  AddListMemory();
}

std::optional<std::string> OldClock::Identify(const Command& c) {
  // "CK" with a text behind it writes the version text; the identification stays as set.
  if (c.text != "CK") return "#OK";
  std::lock_guard lock(clock_mu_);
  return identity_;
}

int OldClock::ClassLocked() const {
  const auto fields = std::count(identity_.begin(), identity_.end(), ',') + 1;
  if (fields == 1) return 1;  // the identity of the first clocks
  return fields == 4 ? 3 : 2;
}

bool OldClock::RepeatMinutesInHexLocked(bool) const { return identity_.find("K44") == std::string::npos; }

bool OldClock::LockTimeInHexLocked(bool checked) const { return ClassLocked() == 2 && !checked; }

std::optional<Bytes> OldClock::NextBlock(const Command& c, bool again) {
  std::lock_guard lock(clock_mu_);
  if (!again) {
    const size_t from = std::min(delivered_, records_.size());
    const size_t to = std::min(from + kBlockRecords, records_.size());
    // An empty answer leaves the last block with records as the one "CA3" repeats.
    if (to > from) {
      sent_from_ = from;
      sent_to_ = to;
    } else {
      return Block({}, WantsCheck(c));
    }
  }
  const std::vector<Bytes> block(records_.begin() + static_cast<std::ptrdiff_t>(sent_from_),
                                 records_.begin() + static_cast<std::ptrdiff_t>(sent_to_));
  return Block(block, WantsCheck(c));
}

void OldClock::OnAcknowledge() {
  std::lock_guard lock(clock_mu_);
  delivered_ = std::max(delivered_, sent_to_);
}

void OldClock::SetIdentity(std::string text) {
  std::lock_guard lock(clock_mu_);
  identity_ = std::move(text);
}

void OldClock::SetClientCode(std::optional<uint32_t> code) {
  std::lock_guard lock(clock_mu_);
  client_code_ = code;
}

void OldClock::SetSingleList(bool single) {
  std::lock_guard lock(clock_mu_);
  single_list_ = single;
}

bool OldClock::single_list() const {
  std::lock_guard lock(clock_mu_);
  return single_list_;
}

size_t OldClock::RecordSize(int format) {
  switch (format) {
    case 32: return 16;
    case 42: return 21;
    case 64: return 32;
    case 128: return 64;
    case 256: return 128;
    default: return 0;
  }
}

void OldClock::SetRecordFormat(int format) {
  const size_t size = RecordSize(format);
  if (size == 0) return;
  std::lock_guard lock(clock_mu_);
  record_size_ = size;
}

size_t OldClock::record_size() const {
  std::lock_guard lock(clock_mu_);
  return record_size_;
}

void OldClock::AddRecord(Bytes record) {
  std::lock_guard lock(clock_mu_);
  record.resize(record_size_, 0);
  records_.push_back(std::move(record));
}

void OldClock::ClearRecords() {
  std::lock_guard lock(clock_mu_);
  records_.clear();
  delivered_ = sent_from_ = sent_to_ = 0;
}

std::optional<int> OldClock::baud_code() const {
  std::lock_guard lock(clock_mu_);
  return baud_code_;
}

std::optional<int> OldClock::card_timeout_code() const {
  std::lock_guard lock(clock_mu_);
  return card_timeout_code_;
}

size_t OldClock::delivered() const {
  std::lock_guard lock(clock_mu_);
  return delivered_;
}

}  // namespace qv::sim::ascii
