// CRC-16 throughput of the production routine against the byte-at-a-time table routine, and
// the frame writer and reader on a 64-byte frame.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "common/qvframe.h"
#include "common/verify.h"

namespace {

std::vector<uint8_t> RandomBytes(size_t n) {
  std::mt19937 rng(42);
  std::vector<uint8_t> buf(n);
  for (auto& b : buf) b = static_cast<uint8_t>(rng());
  return buf;
}

void BM_Crc16(benchmark::State& state) {
  const auto buf = RandomBytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(qv::Verify::CRC16(buf.data(), buf.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_Crc16Bytewise(benchmark::State& state) {
  const auto buf = RandomBytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(qv::Verify::CRC16Bytewise(buf.data(), buf.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16Bytewise)->Arg(64)->Arg(4096)->Arg(1 << 20);

// One frame of 64 bytes in all: one address byte and 55 data bytes. Each iteration writes it
// into a buffer and reads it back with its CRC check.
void BM_FrameWriteRead64(benchmark::State& state) {
  const uint8_t address[] = {0x01};
  const auto data = RandomBytes(64 - qv::FrameLength(1, 0));
  uint8_t buf[64];
  for (auto _ : state) {
    const size_t n = qv::WriteFrame(buf, 3, address, 0x0401, data);
    benchmark::DoNotOptimize(buf);
    qv::QVFrame f;
    if (n != sizeof buf || qv::ReadFrame(qv::ByteView(buf, n), f) != qv::FrameStatus::kOk) {
      state.SkipWithError("frame did not read back");
      break;
    }
    benchmark::DoNotOptimize(f.data.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FrameWriteRead64);

}  // namespace

BENCHMARK_MAIN();
