/*
 * Answers text commands from in-memory device state and packs each answer into a binary frame with
 * an XOR check byte. Feed receives raw bytes, answers three-byte polls at their front itself and
 * passes the rest to Device::Feed. The constructor registers Answer for five command prefixes, and
 * Answer reads or changes the stored records, cards, prices and settings. The setters and getters
 * share that state under mu_; some of them prepare the next answer or queue raw replies for polls.
 */
#include "sim/ascii/qvd_server.h"

#include <algorithm>
#include <string_view>

namespace qv::sim::ascii {
namespace {

// Accepts digits alone: a sign, a space or an empty text gives nullopt. Up to nine digits fit the
// 32 bits; the longest field read here has seven.
std::optional<uint32_t> Decimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value;
}

std::optional<uint32_t> Hex(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(d);
  }
  return value;
}

void PutBigEndian(Bytes& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

const Bytes kRefused = {0x01};  // status 1: the command was not understood

}  // namespace

QvdServer::QvdServer() {
  for (const char* prefix : {"CE", "CD", "CL", "CO", "CALL"})
    HandleRaw(prefix, [this](const Command& c, Device&) { return Answer(c); });
}

// The check is the XOR of the data bytes alone, without header and length. Data 00 05 gives 00 A5
// 5A 5A, the length 00 02, the data 00 05 and the check 05.
Bytes QvdServer::Frame(const Bytes& data) {
  Bytes frame = {0x00, 0xA5, 0x5A, 0x5A};
  PutBigEndian(frame, static_cast<uint32_t>(data.size()), 2);
  uint8_t check = 0;
  for (const uint8_t b : data) {
    frame.push_back(b);
    check ^= b;
  }
  frame.push_back(check);
  return frame;
}

// Inverts the last byte, where Frame puts the check, so the result always differs from the right
// value. Other faults leave the reply as it is.
void QvdServer::Spoil(Fault fault, Bytes& reply) {
  if (fault == Fault::kBadCheck && !reply.empty()) reply.back() ^= 0xFF;
}

std::vector<size_t> QvdServer::SplitPoints(const Bytes& reply) {
  {
    std::lock_guard lock(mu_);
    if (!bytewise_split_) return Device::SplitPoints(reply);
  }
  std::vector<size_t> cuts;
  for (size_t at = 1; at < reply.size(); ++at) cuts.push_back(at);
  return cuts;
}

// Needs mu_ held and three bytes whose first the caller has matched as 'G'. A poll for another
// address is neither answered nor counted.
std::optional<Bytes> QvdServer::AnswerPoll(ByteView frame) {
  // The third byte is the complement of the address, so address 05 comes as 05 FA. Without the
  // cast, ~ gives a negative int that no byte equals.
  if (frame[1] != address_ || frame[2] != static_cast<uint8_t>(~frame[1])) return std::nullopt;
  ++polls_;
  if (real_replies_.empty()) return Bytes{'O'};
  Bytes reply = std::move(real_replies_.front());
  real_replies_.pop_front();
  return reply;
}

std::vector<Bytes> QvdServer::Feed(ByteView bytes, bool datagram) {
  constexpr size_t kPollSize = 3;
  std::vector<Bytes> replies;
  Bytes rest;
  {
    // The lock ends before Device::Feed is called below, because Answer takes mu_ too and could
    // not get it while this thread held it.
    std::lock_guard lock(mu_);
    if (datagram) {
      if (bytes.size() == kPollSize && bytes[0] == 'G') {
        if (auto reply = AnswerPoll(bytes)) replies.push_back(std::move(*reply));
        return replies;
      }
      rest.assign(bytes.begin(), bytes.end());
    } else {
      stream_.insert(stream_.end(), bytes.begin(), bytes.end());
      size_t at = 0;
      // Takes whole polls off the front. With G 05 FA G 05 buffered, the first three bytes are
      // answered, `at` stops at 3 and the last two stay in stream_ until more input completes
      // them.
      while (at < stream_.size() && stream_[at] == 'G') {
        if (stream_.size() - at < kPollSize) break;
        if (auto reply = AnswerPoll(ByteView(stream_).subspan(at, kPollSize))) replies.push_back(std::move(*reply));
        at += kPollSize;
      }
      // An unfinished poll waits for its last bytes; anything else goes to the command reader.
      const bool poll_pending = at < stream_.size() && stream_[at] == 'G';
      if (!poll_pending) {
        rest.assign(stream_.begin() + static_cast<std::ptrdiff_t>(at), stream_.end());
        stream_.clear();
      } else {
        stream_.erase(stream_.begin(), stream_.begin() + static_cast<std::ptrdiff_t>(at));
      }
    }
  }
  if (!rest.empty())
    for (Bytes& reply : Device::Feed(ByteView(rest), datagram)) replies.push_back(std::move(reply));
  return replies;
}

// Branches are tried from top to bottom, so an exact text such as CL00 or CD must stand before the
// prefix test that would also match it. A success starts with status byte 0, followed by the data
// if there is any.
std::optional<Bytes> QvdServer::Answer(const Command& c) {
  std::lock_guard lock(mu_);
  // A prepared answer replaces the whole data part, status byte included, and is used up here. The
  // command itself then has no effect: CE30 would leave the records in place.
  if (next_data_) {
    Bytes data = std::move(*next_data_);
    next_data_.reset();
    return Frame(data);
  }
  const std::string_view text(c.text);
  Bytes data = {0x00};
  // Limiting the start keeps substr from throwing on a short command; the field is then empty and
  // gives nullopt.
  auto number_at = [&](size_t at, size_t count) { return Decimal(text.substr(std::min(at, text.size()), count)); };
  if (text == "CE30") {
    records_.clear();
  } else if (text.starts_with("CE31") || text.starts_with("CE34")) {
    const auto wanted = number_at(4, text.starts_with("CE31") ? 2 : 4);
    if (!wanted) return Frame(kRefused);
    // CE31 leaves the records stored; CE32 is what removes them. Asking for 10 with 3 stored gives
    // a count byte of 3 and those records back to back.
    const size_t n = text.starts_with("CE31") ? std::min<size_t>(*wanted, records_.size()) : records_.size();
    data.push_back(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) data.insert(data.end(), records_[i].begin(), records_[i].end());
  } else if (text.starts_with("CE32")) {
    const auto n = number_at(4, 2);
    if (!n) return Frame(kRefused);
    records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(*n, records_.size())));
  } else if (text == "CE33" || text == "CE35") {
    // CE35 counts groups of 16, rounded up: 17 records give (17 + 15) / 16 = 2.
    PutBigEndian(data, static_cast<uint32_t>(text == "CE33" ? records_.size() : (records_.size() + 15) / 16), 2);
  } else if (text == "CE40") {
    white_cards_.clear();
  } else if (text.starts_with("CE41") || text.starts_with("CE42")) {
    // The command, a 10-character key and fields of 2, 7, 3 and 4 characters add up to 30, which
    // keeps the substr calls below in range.
    if (text.size() != 30) return Frame(kRefused);
    const auto two = number_at(14, 2);
    const auto seven = number_at(16, 7);
    const auto three = number_at(23, 3);
    const auto word = Hex(text.substr(26, 4));
    if (!two || !seven || !three || !word) return Frame(kRefused);
    Bytes card = {static_cast<uint8_t>(*two)};
    PutBigEndian(card, *seven, 4);
    card.push_back(static_cast<uint8_t>(*three));
    PutBigEndian(card, *word, 2);
    PutBigEndian(card, 0x1234, 2);
    white_cards_[std::string(text.substr(4, 10))] = card;
  } else if (text.starts_with("CE43")) {
    // The key is the rest of the text and must equal the stored 10 characters. An unknown card
    // gives status 4, unlike the status 1 of a command that cannot be read.
    if (white_cards_.erase(std::string(text.substr(4))) == 0) return Frame({0x04});
  } else if (text.starts_with("CE44")) {
    const auto found = white_cards_.find(std::string(text.substr(4)));
    if (found == white_cards_.end()) return Frame({0x04});
    data.insert(data.end(), found->second.begin(), found->second.end());
  } else if (text == "CE45") {
    PutBigEndian(data, static_cast<uint32_t>(white_cards_.size()), 2);
  } else if (text.starts_with("CE210")) {
    const auto index = number_at(5, 3);
    const auto found = index ? client_params_.find(static_cast<int>(*index)) : client_params_.end();
    if (found == client_params_.end()) return Frame({0x04});
    data.insert(data.end(), found->second.begin(), found->second.end());
  } else if (text.starts_with("CE211")) {
    // index 3, two-digit 2, text 40, words 5 + 5, digit 1, word 5
    if (text.size() != 66) return Frame(kRefused);
    const auto index = number_at(5, 3);
    const auto two = number_at(8, 2);
    const auto word1 = number_at(50, 5);
    const auto word2 = number_at(55, 5);
    const auto digit = number_at(60, 1);
    const auto word3 = number_at(61, 5);
    if (!index || !two || !word1 || !word2 || !digit || !word3) return Frame(kRefused);
    // The 66 characters shrink to 28 bytes: 1, then 20 from the 40 hex digits, two words of 2, 1
    // and a last word of 2.
    Bytes param = {static_cast<uint8_t>(*two)};
    const std::string_view name = text.substr(10, 40);
    for (size_t i = 0; i < 40; i += 2) param.push_back(static_cast<uint8_t>(Hex(name.substr(i, 2)).value_or(0)));
    PutBigEndian(param, *word1, 2);
    PutBigEndian(param, *word2, 2);
    param.push_back(static_cast<uint8_t>(*digit));
    PutBigEndian(param, *word3, 2);
    client_params_[static_cast<int>(*index)] = param;
  } else if (text.starts_with("CE220")) {
    const auto number = number_at(5, 2);
    if (!number) return Frame(kRefused);
    PutBigEndian(data, prices_[static_cast<int>(*number)], 2);
  } else if (text.starts_with("CE221")) {
    const auto number = number_at(5, 2);
    const auto price = number_at(7, 5);
    if (!number || !price) return Frame(kRefused);
    prices_[static_cast<int>(*number)] = static_cast<uint16_t>(*price);
  } else if (text == "CE260") {
    data.push_back(money_unit_);
  } else if (text.starts_with("CE261")) {
    const auto unit = number_at(5, 1);
    if (!unit) return Frame(kRefused);
    money_unit_ = static_cast<uint8_t>(*unit);
  } else if (text == "CE270") {
    data.push_back(offline_alarm_);
  } else if (text.starts_with("CE271")) {
    const auto alarm = number_at(5, 1);
    if (!alarm) return Frame(kRefused);
    offline_alarm_ = static_cast<uint8_t>(*alarm);
  } else if (text == "CE24") {
    data.insert(data.end(), version_.begin(), version_.end());
  } else if (text == "CE20") {
  } else if (text.starts_with("CE28")) {
    // The table arrives as raw bytes behind "CE28": a length byte and that many bytes.
    if (text.size() < 5 || static_cast<uint8_t>(text[4]) != text.size() - 5) return Frame(kRefused);
    money_units_.assign(text.begin() + 5, text.end());
    data.push_back(static_cast<uint8_t>(money_units_.size()));
  } else if (text == "CD") {
    data.insert(data.end(), time_text_.begin(), time_text_.end());
  } else if (text.starts_with("CD")) {
    time_text_ = std::string(text.substr(2));
  } else if (text == "CL00") {
    // Sent with one decimal digit in each half byte: a length of 10 goes out as 1 * 16 + 0 = 0x10.
    data.push_back(card_length_ / 10 * 16 + card_length_ % 10);
  } else if (text.starts_with("CL")) {
    const auto length = number_at(2, 2);
    if (!length) return Frame(kRefused);
    card_length_ = static_cast<uint8_t>(*length);
  } else if (!(text.starts_with("CE23") || text.starts_with("CE25") || text.starts_with("CE47") ||
               text.starts_with("CO") || text.starts_with("CALL"))) {
    // The prefixes named in the condition skip this and get a bare status 0 without changing
    // anything.
    return Frame(kRefused);
  }
  return Frame(data);
}

void QvdServer::SetNextStatus(uint8_t status) { SetNextData({status}); }
void QvdServer::SetNextData(Bytes data) {
  std::lock_guard lock(mu_);
  next_data_ = std::move(data);
}
void QvdServer::AddRecord(Bytes record) {
  std::lock_guard lock(mu_);
  records_.push_back(std::move(record));
}
size_t QvdServer::record_count() const {
  std::lock_guard lock(mu_);
  return records_.size();
}
void QvdServer::SetVersion(Bytes version) {
  std::lock_guard lock(mu_);
  version_ = std::move(version);
}
std::string QvdServer::time_text() const {
  std::lock_guard lock(mu_);
  return time_text_;
}
void QvdServer::SetTimeText(std::string text) {
  std::lock_guard lock(mu_);
  time_text_ = std::move(text);
}
std::optional<Bytes> QvdServer::WhiteCard(const std::string& card) const {
  std::lock_guard lock(mu_);
  const auto found = white_cards_.find(card);
  if (found == white_cards_.end()) return std::nullopt;
  return found->second;
}
size_t QvdServer::white_card_count() const {
  std::lock_guard lock(mu_);
  return white_cards_.size();
}
Bytes QvdServer::money_units() const {
  std::lock_guard lock(mu_);
  return money_units_;
}

void QvdServer::SetAddress(uint8_t address) {
  std::lock_guard lock(mu_);
  address_ = address;
}
// The reply must already carry its header and check, as AnswerPoll sends it without calling Frame.
// Each matching poll takes the oldest one.
void QvdServer::QueueRealReply(Bytes reply) {
  std::lock_guard lock(mu_);
  real_replies_.push_back(std::move(reply));
}
size_t QvdServer::queued_real_replies() const {
  std::lock_guard lock(mu_);
  return real_replies_.size();
}
size_t QvdServer::polls() const {
  std::lock_guard lock(mu_);
  return polls_;
}
void QvdServer::SetBytewiseSplit(bool bytewise) {
  std::lock_guard lock(mu_);
  bytewise_split_ = bytewise;
}

}  // namespace qv::sim::ascii
