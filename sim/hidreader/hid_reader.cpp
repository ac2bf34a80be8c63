/*
 * Plays the device side of the report link on one thread. Serve reads reports, OnReport gathers
 * them into frames, OnFrame acknowledges a frame and gets its answer, and SendReply cuts that
 * answer into reports, with any planned fault applied. The reply stays pending until the host
 * accepts it, so a refusal leads to a resend without running the command again. mu_ guards the
 * settings, card and records shared with other threads; the assembly fields and the pending reply
 * belong to the serving thread alone.
 */
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/hex.h"
#include "common/verify.h"
#include "platform/io_wait.h"
#include "platform/settings.h"
#include "sim/hid_reader.h"

namespace qv::sim {
namespace {

constexpr uint8_t kBlockMagic[4] = {0xA5, 0x5A, 0x55, 0xAA};
constexpr uint8_t kBlockHeader[16] = {0xA5, 0x5A, 0x55, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00};
// 16 fixed bytes, 2 for the command code, 2 for the data length, 1 XOR over those 20 and 1 XOR
// over the data; the data starts at byte 22.
constexpr size_t kBlockHeaderSize = 22;
constexpr std::chrono::milliseconds kSplitPause{30};

uint8_t Sum(ByteView b) { return Verify::SumCheck(b); }
uint8_t Xor(ByteView b) { return Verify::XorCheck(b); }
// The bytes are widened to unsigned before the shift, since moving a high byte up by 24 could
// overflow a signed int. 10 27 00 00 gives 10000.
int32_t LE32(ByteView b, size_t at) {
  return static_cast<int32_t>(uint32_t{ByteAt(b, at)} | uint32_t{ByteAt(b, at + 1)} << 8 |
                              uint32_t{ByteAt(b, at + 2)} << 16 | uint32_t{ByteAt(b, at + 3)} << 24);
}

// The size test comes first: it covers the magic comparison here and the header reads and the size
// subtraction in AnswerBlock.
bool IsBlock(ByteView frame) {
  return frame.size() >= kBlockHeaderSize && std::equal(std::begin(kBlockMagic), std::end(kBlockMagic), frame.begin());
}

// A valid MIFARE value block: value, complement, value, address bytes.
bool ValidValue(const CardBlockBytes& b) {
  // The address bytes 12-15 are not checked. The value 5 is stored as 05 00 00 00, FA FF FF FF, 05
  // 00 00 00. A block of zeros fails, because the complement of 0 is not 0.
  const int32_t v = LE32(b, 0);
  return LE32(b, 4) == ~v && LE32(b, 8) == v;
}
// Leaves bytes 12-15 alone, so the address bytes survive a value operation.
void PutValue(CardBlockBytes& b, int32_t v) {
  for (int i = 0; i < 4; ++i) {
    b[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    b[4 + i] = static_cast<uint8_t>(~b[i]);
    b[8 + i] = b[i];
  }
}

// Cuts a reply into id-2 reports: length and bytes 0-60 first, then 63 bytes per report, the
// sum byte after the last reply byte.
std::vector<HidReport> CutReply(ByteView reply, uint16_t announced, bool bad_sum) {
  Bytes payload(reply.begin(), reply.end());
  // The sum covers the reply without the length bytes. A bad sum is one too high, and 0xFF wraps
  // to 0, so it differs from the right one in each case.
  payload.push_back(static_cast<uint8_t>(Sum(reply) + (bad_sum ? 1 : 0)));
  std::vector<HidReport> out;
  size_t at = 0;
  while (at < payload.size()) {
    HidReport r{};
    r[0] = 2;
    size_t offset = 1;
    if (out.empty()) {
      // The announced length leaves out the sum byte. It is only written here and does not steer
      // the cutting, so a false length still goes out with the full data.
      r[1] = static_cast<uint8_t>(announced >> 8);
      r[2] = static_cast<uint8_t>(announced);
      offset = 3;
    }
    // A 100-byte reply makes 101 bytes with its sum: 61 in the first report and 40 in the second,
    // whose remaining bytes stay zero.
    const size_t n = std::min(r.size() - offset, payload.size() - at);
    std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(at), n, r.begin() + static_cast<std::ptrdiff_t>(offset));
    at += n;
    out.push_back(r);
  }
  return out;
}

}  // namespace

// Blocks start as zeros. The loop ends at the first trailer past the card: with 64 blocks, sector
// 15 gives block 63 and sector 16 gives 67.
MifareCard::MifareCard(Bytes serial, size_t blocks) : serial_(std::move(serial)), blocks_(blocks) {
  // Transport state: every trailer holds all-ones keys around the usual access bits.
  for (size_t s = 0; TrailerOf(s) < blocks_.size(); ++s) {
    auto& t = blocks_[TrailerOf(s)];
    t.fill(0xFF);
    t[6] = 0xFF, t[7] = 0x07, t[8] = 0x80, t[9] = 0x69;
  }
}

// thread_ is the last member, so everything Serve uses exists before it starts. It already runs
// while the body below fills password_, but commands can arrive only after Attach, which needs the
// finished reader.
SimHidReader::SimHidReader()
    : card_(MifareCard()),
      rfsim_([](ByteView) { return Bytes{0x90, 0x00}; }),
      frame_handler_([](ByteView f) { return std::optional<Bytes>(Bytes(f.begin(), f.end())); }),
      thread_([this](std::stop_token stop) { Serve(std::move(stop)); }) {
  // The reader leaves the factory with the password the library presents by default.
  const std::string text = platform::UsbReaderOldPassword();
  // Two hex digits make one byte; an odd last digit is dropped.
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    password_.push_back(static_cast<uint8_t>(HexPairValue(text[i], text[i + 1])));
}

SimHidReader::~SimHidReader() {
  // Runs the stop callback set up in Serve, which ends its wait for reports as well as a pause in
  // progress.
  thread_.request_stop();
  thread_.join();
}

void SimHidReader::SetCard(std::optional<MifareCard> card) {
  std::lock_guard lock(mu_);
  card_ = std::move(card);
}
// Hands out a copy; changing it does not change the card on the reader.
std::optional<MifareCard> SimHidReader::card() const {
  std::lock_guard lock(mu_);
  return card_;
}
// Does nothing without a card; a block number past the card's end throws from at().
void SimHidReader::SetCardBlock(size_t n, const CardBlockBytes& b) {
  std::lock_guard lock(mu_);
  if (card_) card_->SetBlock(n, b);
}
// Without a card this gives zeros, which look the same as an empty block.
CardBlockBytes SimHidReader::CardBlock(size_t n) const {
  std::lock_guard lock(mu_);
  return card_ ? card_->Block(n) : CardBlockBytes{};
}
void SimHidReader::SetVersion(std::string version) {
  std::lock_guard lock(mu_);
  version_ = std::move(version);
}
void SimHidReader::SetReaderStatus(uint8_t status) {
  std::lock_guard lock(mu_);
  reader_status_ = status;
}
void SimHidReader::SetPasswordState(uint8_t state) {
  std::lock_guard lock(mu_);
  password_state_ = state;
}
Bytes SimHidReader::password() const {
  std::lock_guard lock(mu_);
  return password_;
}
uint8_t SimHidReader::key_type() const {
  std::lock_guard lock(mu_);
  return key_type_;
}
// The handler runs with mu_ held, from AnswerCommand, so it must not call this reader's locking
// methods: it would deadlock.
void SimHidReader::SetRfsimHandler(std::function<Bytes(ByteView)> handler) {
  std::lock_guard lock(mu_);
  rfsim_ = std::move(handler);
}
// Unlike the RF-SIM handler, this one is copied out and called without the lock, so it may use the
// reader's methods.
void SimHidReader::SetFrameHandler(std::function<std::optional<Bytes>(ByteView)> handler) {
  std::lock_guard lock(mu_);
  frame_handler_ = std::move(handler);
}
// Replaces a plan still in progress. FailNext(kLate, 2, 1) leaves the first reply normal, delays
// the second and third, and lets the fourth go normally.
void SimHidReader::FailNext(Fault fault, int times, int after) {
  std::lock_guard lock(mu_);
  fault_ = fault;
  fault_times_ = times;
  fault_after_ = after;
}
void SimHidReader::SetLateDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mu_);
  late_delay_ = delay;
}
void SimHidReader::SetFrameAck(FrameAck mode, std::chrono::milliseconds delay) {
  std::lock_guard lock(mu_);
  ack_mode_ = mode;
  ack_delay_ = delay;
}
void SimHidReader::AnnounceNextLength(uint16_t length) {
  std::lock_guard lock(mu_);
  announce_ = length;
}
std::vector<SimHidReader::Frame> SimHidReader::frames() const {
  std::lock_guard lock(mu_);
  return frames_;
}
std::vector<SimHidReader::Command> SimHidReader::commands() const {
  std::lock_guard lock(mu_);
  return commands_;
}
std::vector<HidReport> SimHidReader::host_acks() const {
  std::lock_guard lock(mu_);
  return host_acks_;
}
size_t SimHidReader::replies_sent() const {
  std::lock_guard lock(mu_);
  return replies_sent_;
}
void SimHidReader::ClearRecords() {
  std::lock_guard lock(mu_);
  frames_.clear();
  commands_.clear();
  host_acks_.clear();
  replies_sent_ = 0;
}
// Counts from the last ClearRecords, not from this call, so acknowledges that are already there
// satisfy it at once. False means the time ran out.
bool SimHidReader::WaitForHostAcks(size_t n, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, timeout, [&] { return host_acks_.size() >= n; });
}

void SimHidReader::Attach(platform::UniqueFd fd) {
  {
    std::lock_guard lock(mu_);
    pending_fd_ = std::move(fd);
    // Tells Serve that there is something to take over. After two quick calls it sees one change
    // and serves the later descriptor.
    ++attach_generation_;
  }
  wake_.Raise();
}

bool SimHidReader::Pause(std::chrono::milliseconds d, std::stop_token& stop) {
  std::unique_lock lock(mu_);
  // The predicate stays false so that the notifications for host acknowledges do not cut the pause
  // short; only the time or a stop ends it.
  cv_.wait_for(lock, stop, d, [] { return false; });
  return !stop.stop_requested();
}

void SimHidReader::Write(const HidReport& r) {
  // MSG_NOSIGNAL keeps a host that has closed its end from killing the process with SIGPIPE. The
  // result can be ignored because the next read in Serve notices the closed link.
  [[maybe_unused]] ssize_t ignored = ::send(fd_.get(), r.data(), r.size(), MSG_NOSIGNAL);
}

void SimHidReader::Serve(std::stop_token stop) {
  // The wait for reports watches descriptors and knows nothing of the stop token, so a stop has to
  // be turned into a wake-up.
  std::stop_callback wake(stop, [this] {
    wake_.Raise();
    cv_.notify_all();
  });
  uint64_t seen_generation = 0;
  while (!stop.stop_requested()) {
    {
      // Only this thread touches the served descriptor: a new one is swapped in here.
      std::lock_guard lock(mu_);
      if (attach_generation_ != seen_generation) {
        seen_generation = attach_generation_;
        fd_ = std::move(pending_fd_);
        // A half-received frame or unaccepted reply belongs to the old link. If it were kept, the
        // new host's first report would be taken as a continuation.
        assembling_need_ = 0;
        pending_reply_.reset();
      }
    }
    bool woken = false;
    const platform::WaitResult w = platform::WaitReadableOrStop(fd_.get(), wake_.fd(), -1, &woken);
    if (woken) {
      // Cleared before the loop looks at the generation again. Attach stores its descriptor before
      // raising, so one that comes after this line wakes the next wait.
      wake_.Clear();
      continue;
    }
    if (w != platform::WaitResult::kReady) continue;
    // Zeroed for each read, so a report shorter than 64 bytes is filled up with zeros.
    HidReport r{};
    const ssize_t n = ::read(fd_.get(), r.data(), r.size());
    if (n <= 0) {
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      fd_.reset();  // the host closed its end
      continue;
    }
    OnReport(r, stop);
  }
}

void SimHidReader::OnReport(const HidReport& r, std::stop_token& stop) {
  if (r[0] == 1) {
    // Reports carry no start mark: zero needed reports means that this one opens a new frame and
    // holds its length.
    if (assembling_need_ == 0) {
      assembling_length_ = static_cast<uint16_t>(r[1] << 8 | r[2]);
      const size_t payload = size_t{assembling_length_} + 1;
      // The first report holds 61 bytes and later ones 63, rounded up. Length 60 plus the sum fits
      // in one report; length 100 makes 101 bytes, so 40 are left over and two reports are needed.
      assembling_need_ = payload <= 61 ? 1 : 1 + (payload - 61 + 62) / 63;
      assembling_.assign(r.begin() + 3, r.end());
      assembling_reports_ = 1;
    } else {
      assembling_.insert(assembling_.end(), r.begin() + 1, r.end());
      ++assembling_reports_;
    }
    if (assembling_reports_ < assembling_need_) return;
    Frame f;
    // The sum byte and the padding behind it stay out of the frame.
    f.bytes.assign(assembling_.begin(), assembling_.begin() + assembling_length_);
    f.reports = assembling_reports_;
    f.sum_ok = Sum(f.bytes) == assembling_[assembling_length_];
    // Must be reset before the frame is answered, or the next frame's first report would be
    // appended to this one.
    assembling_need_ = 0;
    {
      std::lock_guard lock(mu_);
      frames_.push_back(f);
    }
    OnFrame(f, stop);
  } else if (r[0] == 3) {
    {
      std::lock_guard lock(mu_);
      host_acks_.push_back(r);
    }
    cv_.notify_all();
    // An acknowledge is recorded even when no reply waits for it, but then it has no other effect.
    if (!pending_reply_) return;
    if (r[1] == 'T') {
      pending_reply_.reset();
    } else if (r[1] == 'F') {
      SendReply(stop);  // the host asks for the reply again
    }
  }
}

void SimHidReader::OnFrame(const Frame& f, std::stop_token& stop) {
  FrameAck mode;
  std::chrono::milliseconds delay;
  {
    std::lock_guard lock(mu_);
    mode = ack_mode_;
    delay = ack_delay_;
  }
  if (delay.count() > 0 && !Pause(delay, stop)) return;
  if (mode != FrameAck::kNone) {
    HidReport ack{};
    ack[0] = 4;
    // A frame with a wrong sum is refused even in accepting mode.
    ack[1] = (mode == FrameAck::kAccept && f.sum_ok) ? 'T' : 'F';
    Write(ack);
  }
  // Damaged or refused frames are not run, so when the host sends one again, its command does not
  // take effect twice. With kNone the frame is still answered, just not acknowledged.
  if (!f.sum_ok || mode == FrameAck::kRefuse) return;
  std::optional<Bytes> reply;
  if (IsBlock(f.bytes)) {
    reply = AnswerBlock(f.bytes);
  } else {
    std::function<std::optional<Bytes>(ByteView)> handler;
    {
      std::lock_guard lock(mu_);
      handler = frame_handler_;
    }
    reply = handler(f.bytes);
  }
  if (!reply) return;
  // Kept for a resend: a refused reply to a value operation goes out again without changing the
  // card's value a second time.
  pending_reply_ = std::move(reply);
  SendReply(stop);
}

void SimHidReader::SendReply(std::stop_token& stop) {
  Fault fault = Fault::kNone;
  std::optional<uint16_t> announce;
  std::chrono::milliseconds late;
  {
    std::lock_guard lock(mu_);
    if (fault_after_ > 0) {
      --fault_after_;
    } else if (fault_times_ > 0) {
      fault = fault_;
      if (--fault_times_ == 0) fault_ = Fault::kNone;
    }
    // One use only, spent even if the reply is then held back by kSilence.
    announce = announce_;
    announce_.reset();
    late = late_delay_;
  }
  // The faults below change this copy, so a resend starts again from the correct reply.
  Bytes reply = *pending_reply_;
  if (fault == Fault::kSilence) {
    // With nothing pending, a later refusal by the host does not bring the reply out after all.
    pending_reply_.reset();
    return;
  }
  if (fault == Fault::kLate && !Pause(late, stop)) return;
  if (fault == Fault::kWrongSequence && IsBlock(reply)) {
    // Raises the low byte of the code, so a reply to B0 claims to be for B1. The header XOR is
    // then renewed so that the code is the only thing wrong.
    reply[17] = static_cast<uint8_t>(reply[17] + 1);
    reply[20] = Xor(ByteView(reply).first(20));
  }
  auto reports = CutReply(reply, announce.value_or(static_cast<uint16_t>(reply.size())), fault == Fault::kBadCheck);
  if (fault == Fault::kEmpty) {
    // The data bytes stay in the report; only the announced length becomes zero.
    reports.resize(1);
    reports[0][1] = reports[0][2] = 0;
  }
  if (fault == Fault::kShort) reports.resize(1);
  if (fault == Fault::kGarbageFirst) {
    HidReport junk;
    junk.fill(0xEE);
    junk[0] = 7;
    Write(junk);
  }
  for (size_t i = 0; i < reports.size(); ++i) {
    // A reply that fits in one report has no gap to pause in and goes out normally.
    if (i > 0 && fault == Fault::kSplit && !Pause(kSplitPause, stop)) return;
    Write(reports[i]);
  }
  std::lock_guard lock(mu_);
  ++replies_sent_;
}

Bytes SimHidReader::AnswerBlock(ByteView frame) {
  const uint16_t code = static_cast<uint16_t>(frame[16] << 8 | frame[17]);
  // Cut down to the bytes that arrived: a 30-byte frame has 8 data bytes, so a stated length of
  // 100 becomes 8.
  const size_t length = std::min<size_t>(static_cast<size_t>(frame[18] << 8 | frame[19]), frame.size() - kBlockHeaderSize);
  const ByteView data = frame.subspan(kBlockHeaderSize, length);
  Bytes answer;
  {
    std::lock_guard lock(mu_);
    // Recorded before it runs, so commands answered with an error status show up in commands()
    // too.
    commands_.push_back({code, Bytes(data.begin(), data.end())});
    answer = AnswerCommand(code, data);
  }
  Bytes reply(std::begin(kBlockHeader), std::end(kBlockHeader));
  reply.push_back(static_cast<uint8_t>(code >> 8));
  reply.push_back(static_cast<uint8_t>(code));
  reply.push_back(static_cast<uint8_t>(answer.size() >> 8));
  reply.push_back(static_cast<uint8_t>(answer.size()));
  // Has to come at this point, when the reply holds exactly the 20 bytes the header XOR covers.
  reply.push_back(Xor(reply));
  reply.push_back(Xor(answer));
  reply.insert(reply.end(), answer.begin(), answer.end());
  return reply;
}

// Runs one reader command against the reader and card state (lock held).
Bytes SimHidReader::AnswerCommand(uint16_t code, ByteView data) {
  auto status = [](uint8_t s) { return Bytes{s}; };
  // Also false without a card, so the cases test for the card first; otherwise a missing card
  // would be reported as a bad request.
  auto block_ok = [&](size_t n) { return card_ && n < card_->block_count(); };
  switch (code) {
    case 0xB0:
    case 0xB9: {  // read block
      if (!card_) return status(kStatusNoCard);
      if (data.size() != 1 || !block_ok(data[0])) return status(kStatusBadRequest);
      const auto& b = card_->Block(data[0]);
      return Bytes(b.begin(), b.end());
    }
    case 0xB1:
    case 0xBA: {  // write block
      if (!card_) return status(kStatusNoCard);
      if (data.size() != 17 || !block_ok(data[0])) return status(kStatusBadRequest);
      CardBlockBytes b;
      std::copy_n(data.begin() + 1, 16, b.begin());
      card_->SetBlock(data[0], b);
      return status(kStatusOk);
    }
    case 0xB2:
    case 0xBF: {  // sector keys: sector x 4, key A, key B; access bits kept
      if (!card_) return status(kStatusNoCard);
      if (data.size() != 13) return status(kStatusBadRequest);
      // The first byte is four times the sector: 20 means sector 5, whose trailer is block 23.
      const size_t trailer = MifareCard::TrailerOf(data[0] / 4);
      if (!block_ok(trailer)) return status(kStatusBadRequest);
      CardBlockBytes t = card_->Block(trailer);
      std::copy_n(data.begin() + 1, 6, t.begin());
      std::copy_n(data.begin() + 7, 6, t.begin() + 10);
      card_->SetBlock(trailer, t);
      return status(kStatusOk);
    }
    case 0xB3:
    case 0xBE:  // serial number
      if (!card_) return status(kStatusNoCard);
      return card_->serial();
    case 0xB4: {  // reader password: old, new
      if (data.size() != 12) return status(kStatusBadRequest);
      // This form of equal compares the lengths too, so a stored password that is not six bytes
      // long matches nothing.
      if (!std::equal(data.begin(), data.begin() + 6, password_.begin(), password_.end())) return status(kStatusRefused);
      password_.assign(data.begin() + 6, data.end());
      return status(kStatusOk);
    }
    case 0xB5:
      return status(password_state_);
    case 0xB6:
      if (data.size() != 1 || (data[0] != 0x0A && data[0] != 0x0B)) return status(kStatusBadRequest);
      // Only remembered for key_type(); the card commands here do not check keys.
      key_type_ = data[0];
      return status(kStatusOk);
    case 0xB7:
      return status(data.size() == 1 ? kStatusOk : kStatusBadRequest);
    case 0xB8:
      return rfsim_(data);
    case 0xBB:
    case 0xBC:
    case 0xC6:
    case 0xC7: {  // value operations: block, amount (LE), and a time stamp for BB/BC
      if (!card_) return status(kStatusNoCard);
      // One block byte and four amount bytes make 5; BB and BC add seven more for the time stamp,
      // which is not used.
      const size_t want = (code == 0xBB || code == 0xBC) ? 12 : 5;
      if (data.size() != want || !block_ok(data[0])) return status(kStatusBadRequest);
      CardBlockBytes b = card_->Block(data[0]);
      if (!ValidValue(b)) return status(kStatusNotValue);
      const int32_t amount = LE32(data, 1);
      const bool up = code == 0xBB || code == 0xC6;
      // Unsigned arithmetic makes wrapping well defined. 100 less 30 is 100 plus 2^32 - 30, which
      // wraps to 70. There is no lower limit: 0 less 1 stores -1.
      PutValue(b, static_cast<int32_t>(static_cast<uint32_t>(LE32(b, 0)) +
                                       (up ? static_cast<uint32_t>(amount) : 0u - static_cast<uint32_t>(amount))));
      card_->SetBlock(data[0], b);
      return status(kStatusOk);
    }
    case 0xC1:
      return status(reader_status_);
    case 0xC2:
      return status(kStatusOk);
    case 0xC3:
      return Bytes(version_.begin(), version_.end());
    case 0xC4:
    case 0xC5: {  // a sector's whole key block
      if (!card_) return status(kStatusNoCard);
      if (data.size() != 17) return status(kStatusBadRequest);
      // Takes the sector number itself, unlike B2 and BF, and replaces the access bytes along with
      // the keys.
      const size_t trailer = MifareCard::TrailerOf(data[0]);
      if (!block_ok(trailer)) return status(kStatusBadRequest);
      CardBlockBytes t;
      std::copy_n(data.begin() + 1, 16, t.begin());
      card_->SetBlock(trailer, t);
      return status(kStatusOk);
    }
    case 0xCC:  // copy block
      if (!card_) return status(kStatusNoCard);
      if (data.size() != 2 || !block_ok(data[0]) || !block_ok(data[1])) return status(kStatusBadRequest);
      card_->SetBlock(data[1], card_->Block(data[0]));
      return status(kStatusOk);
    default:
      // Unknown codes still get a reply, so the host sees an error status and not a timeout.
      return status(kStatusBadRequest);
  }
}

}  // namespace qv::sim
