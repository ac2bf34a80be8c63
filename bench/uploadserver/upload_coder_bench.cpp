// The upload frame coder: building a reply, decoding a received upload with its records, and
// cutting a TCP stream into frames.
#include <benchmark/benchmark.h>

#include <memory>

#include "common/qvframe.h"
#include "deviceapi/record_decoder.h"
#include "uploadserver/frame_stream.h"
#include "uploadserver/upload_coder.h"

namespace {

using namespace qv;
using namespace qv::upload;

// Builds a record upload frame: a 3-byte head (1, the record count, the record size 12), then the
// records. The size in the head must match the length of r. For 16 records the data part is 3 + 16
// * 12 = 195 bytes. The count travels in one byte, so 255 is the largest that fits.
Bytes UploadFrameOf(int records) {
  Bytes data = {1, static_cast<uint8_t>(records), 12};
  for (int i = 0; i < records; ++i) {
    const uint8_t r[] = {0x01, 0x02, 24, 1, 2, 3, 4, 5, 0, 0, 0, static_cast<uint8_t>(i)};
    data.insert(data.end(), std::begin(r), std::end(r));
  }
  const uint8_t address[] = {0x12};
  return BuildFrame(1, address, kCmdRecordUpload, data);
}

void BM_BuildDateTimeReply(benchmark::State& state) {
  TProtocol_UpLoad coder;
  TConnectParams peer{};
  peer.clock_id = 0x12;
  // Reused by each iteration, so the loop times the building of the reply and not the setting up
  // of its buffer.
  UploadBuffer frame;
  for (auto _ : state) {
    benchmark::DoNotOptimize(coder.BuildDateTimeReply(peer, 3, 1, {2024, 12, 30, 8, 9, 10}, frame));
  }
}
BENCHMARK(BM_BuildDateTimeReply);

// At namespace scope so that the lambda without captures in BM_DecodeUpload can use it, and so
// that both decoding benchmarks work from the same format.
const uint8_t kUploadFormat[] = {0x72, 0x01, 0x03, 0x04, 0x17, 0x00};

// Decodes an upload of state.range(0) records per iteration; `records_of` decodes the records
// part by the device's format in one of the coder's two ways.
template <class DecodeRecordsOf>
void DecodeUploadLoop(benchmark::State& state, DecodeRecordsOf records_of) {
  const Bytes block = UploadFrameOf(static_cast<int>(state.range(0)));
  TProtocol_UpLoad coder;
  // Both results are allocated once and overwritten by each iteration, which keeps allocation out
  // of the timing.
  auto frame = std::make_unique<UploadFrame>();
  auto records = std::make_unique<TDeviceRecordBlock>();
  for (auto _ : state) {
    coder.Decode(block, *frame);
    RecordUpload head;
    // Only the first data_length bytes of the frame's data belong to this upload, so the view
    // stops there.
    coder.DecodeRecordUpload(ByteView(frame->data.data(), static_cast<size_t>(frame->data_length)), head);
    benchmark::DoNotOptimize(records_of(coder, *frame, head, *records));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}

void BM_DecodeUpload(benchmark::State& state) {
  DecodeUploadLoop(state, [](TProtocol_UpLoad& coder, const UploadFrame& frame, const RecordUpload& head,
                             TDeviceRecordBlock& records) {
    // Hands over the raw format bytes on each call, so the cost of interpreting them is part of
    // each iteration.
    return coder.DecodeRecords(frame.address, kUploadFormat, head.size, head.count, head.records, records);
  });
}
BENCHMARK(BM_DecodeUpload)->Arg(1)->Arg(16);

// As the server decodes: with the layout it keeps for the device's format.
void BM_DecodeUploadWithLayout(benchmark::State& state) {
  // Made once before the timed loop; the lambda may hold it by reference because DecodeUploadLoop
  // returns before it goes out of scope.
  const deviceapi::RecordLayout layout(deviceapi::RecordDecoder::kUpload, kUploadFormat);
  DecodeUploadLoop(state, [&layout](TProtocol_UpLoad& coder, const UploadFrame& frame, const RecordUpload& head,
                                    TDeviceRecordBlock& records) {
    return coder.DecodeRecords(frame.address, layout, head.size, head.count, head.records, records);
  });
}
BENCHMARK(BM_DecodeUploadWithLayout)->Arg(1)->Arg(16);

void BM_ReassembleStream(benchmark::State& state) {
  Bytes stream;
  for (int i = 0; i < 10; ++i) {
    const Bytes f = UploadFrameOf(4);
    stream.insert(stream.end(), f.begin(), f.end());
  }
  const size_t piece = static_cast<size_t>(state.range(0));
  RejectCounters rejects;
  // Kept across iterations: the stream ends on a frame boundary, so no partial frame is carried
  // into the next pass.
  FrameReassembler reassembler(rejects);
  for (auto _ : state) {
    for (size_t at = 0; at < stream.size(); at += piece) {
      // The last piece is cut to what is left. The stream is 10 frames of 60 bytes, so pieces of
      // 64 give nine full ones and a last one of 24, while a piece size of 2048 appends all 600
      // bytes at once and the inner loop then takes out several frames.
      reassembler.Append(ByteView(stream).subspan(at, std::min(piece, stream.size() - at)));
      while (auto f = reassembler.Next()) benchmark::DoNotOptimize(f->size());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_ReassembleStream)->Arg(1)->Arg(64)->Arg(2048);

}  // namespace

BENCHMARK_MAIN();
