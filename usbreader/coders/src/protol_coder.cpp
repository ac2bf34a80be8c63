#include "coders/protol_coder.h"

#include <array>

#include "common/public_func.h"
#include "common/qvframe.h"

namespace qv {
namespace {

constexpr size_t kMaxCoderAddress = 8;
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kReplyStart = 0x90;

// Upper-case hex digits of the address bytes, without separators.
std::string AddressText(ByteView address) {
  std::string out(address.size() * 2, '\0');
  PublicFunc::BinToHex(address, out);
  return out;
}

}  // namespace

// ---- 0xAE frame ------------------------------------------------------------------------------

int32_t TQVProtolCoder::EncodePacket(const TQVProtolPacket& packet, ByteText& frame) {
  frame.clear();
  const size_t n = packet.address.size() / 2;
  if (n < 1 || n > kMaxCoderAddress) return kQVBadAddressLength;
  std::array<uint8_t, kMaxCoderAddress> address{};
  if (PublicFunc::HexToBin(packet.address, MutableByteView(address.data(), n)) != n) return kQVBadAddressText;
  if (packet.data.size() > 0xFFFF - 2) return kQVDataTooLong;
  // The coder always sends with sequence number 1.
  frame.resize(FrameLength(n, packet.data.size()));
  MutableByteView out(reinterpret_cast<uint8_t*>(frame.data()), frame.size());
  WriteFrame(out, 1, ByteView(address.data(), n), packet.command, AsBytes(packet.data));
  ReverseBytes(out);
  return kCoderOk;
}

int32_t TQVProtolCoder::DecodePacket(ByteView frame, TQVProtolPacket& packet) {
  packet = TQVProtolPacket{};
  QVFrame f;
  switch (ReadFrame(frame, f)) {
    case FrameStatus::kOk:
      break;
    case FrameStatus::kBadCrc:
      return kQVFrameBadCrc;
    default:  // no 0xAE at the start, too few bytes, or a length field below 2
      return kQVFrameIncomplete;
  }
  packet.type = f.sequence;
  packet.address = AddressText(f.address);
  packet.command = f.command;
  packet.data.assign(AsText(f.data));
  return kCoderOk;
}

// ---- STX/ETX frame ---------------------------------------------------------------------------

int32_t TGMProtolCoder::EncodePacket(std::string_view data, ByteText& frame) {
  frame.clear();
  if (data.size() > 0xFFFF) return kGMDataTooLong;
  frame.reserve(data.size() + 5);
  frame.push_back(static_cast<char>(kStx));
  frame.push_back(static_cast<char>(data.size() >> 8));
  frame.push_back(static_cast<char>(data.size()));
  frame.append(data);
  frame.push_back(static_cast<char>(PublicFunc::StrXor(data)));
  frame.push_back(static_cast<char>(kEtx));
  return kCoderOk;
}

int32_t TGMProtolCoder::DecodePacket(ByteView frame, ByteText& data) {
  data.clear();
  // Six bytes are rejected even though they can hold a frame with one data byte: peers rely on
  // the size test as it stands.
  if (frame.size() <= 6) return kGMTooShort;
  if (frame[0] != kStx) return kGMNoStx;
  const size_t d = BE16At(frame, 1);
  if (d + 4 >= frame.size()) return kGMTooShort;  // the length field points past the text
  if (frame[d + 4] != kEtx) return kGMNoEtx;
  data.assign(AsText(frame.subspan(3, d)));
  if (frame[d + 3] != PublicFunc::StrXor(data)) return kGMXorMismatch;
  return kCoderOk;
}

// ---- 0x90 reply ------------------------------------------------------------------------------

int32_t TCTSHProtolCoder::DecodePacket(ByteView frame, TCTSHReply& reply) {
  reply = TCTSHReply{};
  if (frame.size() <= 3) return kCTSHTooShort;
  reply.first_byte = frame[0];
  reply.length_byte = frame[1];
  if (reply.first_byte != kReplyStart) return kCTSHNotReply;
  const size_t d = reply.length_byte;
  // The status word is the last two of the D bytes: a length below 2 leaves no room for it (it
  // would otherwise come from the header), and one past the text leaves it missing.
  if (d < 2 || 2 + d > frame.size()) return kCTSHTooShort;
  reply.data.assign(AsText(frame.subspan(2, d)));
  reply.status_word = BE16At(frame, d);
  return kCoderOk;
}

int32_t TCTSHProtolCoder::EncodePacket(const TCTSHReply&, ByteText& frame) {
  frame.clear();
  return kCTSHNoEncoder;
}

// ---- shared instances ------------------------------------------------------------------------

namespace {
// A coder in static storage: references counted on it never free it.
template <class Coder>
class Resident final : public Coder {
 public:
  uint32_t QV_STDCALL AddRef() override { return 2; }
  uint32_t QV_STDCALL Release() override { return 1; }
};
}  // namespace

TQVProtolCoder& SharedQVProtolCoder() {
  static Resident<TQVProtolCoder> coder;
  return coder;
}

TGMProtolCoder& SharedGMProtolCoder() {
  static Resident<TGMProtolCoder> coder;
  return coder;
}

TCTSHProtolCoder& SharedCTSHProtolCoder() {
  static Resident<TCTSHProtolCoder> coder;
  return coder;
}

}  // namespace qv
