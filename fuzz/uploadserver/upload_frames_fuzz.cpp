// Received upload blocks through the frame coder: Decode, then the payload decoders and the
// record decoding its command leads to. Byte 0 picks a record format of the seed's own.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "uploadserver/frame_stream.h"
#include "uploadserver/upload_coder.h"

using namespace qv;
using namespace qv::upload;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const uint8_t kFormats[][8] = {
      {0x72, 0x01, 0x03, 0x04, 0x17, 0x00},
      {0x85, 0x02, 0x03, 0x04, 0x06, 0x14, 0x18, 0x00},
      {0x9F, 0xA5, 0x54, 0x56, 0x36, 0x00},
      {0x00},
  };
  const ByteView format(kFormats[data[0] % 4], sizeof kFormats[0]);
  const ByteView block(data + 1, size - 1);
  (void)CheckDatagram(block);
  TProtocol_UpLoad coder;
  auto frame = std::make_unique<UploadFrame>();
  if (coder.Decode(block, *frame) != kDecoded) return 0;
  const ByteView payload(frame->data.data(), static_cast<size_t>(frame->data_length));
  int32_t number = 0;
  SerialText serial;
  coder.DecodeLogin(payload, number, serial);
  auto text = std::make_unique<FormatText>();
  coder.DecodeRecordFormat(payload, number, *text);
  coder.DecodeListFormat(payload, number, *text);
  RecordUpload head;
  if (coder.DecodeRecordUpload(payload, head) == kDecoded) {
    auto records = std::make_unique<TDeviceRecordBlock>();
    coder.DecodeRecords(frame->address, format, head.size, head.count, head.records, *records);
  }
  // Whatever was read back builds again.
  UploadBuffer out;
  TConnectParams peer{};
  peer.clock_id = frame->address;
  coder.Encode(peer, frame->sequence, static_cast<uint16_t>(frame->command), payload, out);
  return 0;
}
