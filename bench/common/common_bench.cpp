#include <benchmark/benchmark.h>

#include <vector>

#include "common/qvframe.h"
#include "common/verify.h"

namespace {

void BM_Crc16(benchmark::State& state) {
  std::vector<uint8_t> buf(static_cast<size_t>(state.range(0)), 0x5A);
  for (auto _ : state) benchmark::DoNotOptimize(qv::Verify::CRC16(buf.data(), buf.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16)->Arg(64)->Arg(4096);

void BM_Crc16Bytewise(benchmark::State& state) {
  std::vector<uint8_t> buf(static_cast<size_t>(state.range(0)), 0x5A);
  for (auto _ : state) benchmark::DoNotOptimize(qv::Verify::CRC16Bytewise(buf.data(), buf.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16Bytewise)->Arg(64)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
