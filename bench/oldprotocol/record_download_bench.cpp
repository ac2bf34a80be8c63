// A "CA9" download of 10,000 records from the simulated clock over a pseudo-terminal held to
// 115,200 baud, against a plain read of the same bytes (the same handshake, no decoding, no
// download thread) from the same kind of line in the same run. The throughput of both shows
// what decoding and handing the records over cost next to the line time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <string>

#include "common/com_base.h"
#include "common/icommclass.h"
#include "oldprotocol/iold_qv_protocol.h"
#include "sim/ascii/old_clock.h"
#include "sim/carrier.h"

namespace {

constexpr size_t kRecords = 10000;
constexpr size_t kLineBytesPerSecond = 115200 / 10;  // 8 data bits, start and stop bit
constexpr size_t kWireRecord = 32;                   // format 32: 16 bytes, each as two
constexpr size_t kBlock = 400;

size_t WireBytes() { return kRecords * kWireRecord + (kRecords + kBlock - 1) / kBlock * 4; }

struct SimulatedLine {
  SimulatedLine() {
    for (size_t i = 0; i < kRecords; ++i) {
      qv::Bytes r(16, 0);
      r[0] = static_cast<uint8_t>(i), r[1] = static_cast<uint8_t>(i >> 8), r[14] = 0x41;
      for (size_t k = 0; k < 15; ++k) r[15] ^= r[k];
      clock.AddRecord(r);
    }
    carrier.SetLineRate(kLineBytesPerSecond);
    started = carrier.Start();
    setenv("QV_SERIAL_COM7", carrier.slave_path().c_str(), 1);
    params.clock_id = -1;
    params.com_port = 7;
    params.baud_rate = 115200;
    params.link_kind = qv::kLinkSerial;
    qv::ICommClass* c = nullptr;
    CreateICommClass(&c);
    comm = qv::ComPtr<qv::ICommClass>(c);
    opened = started && comm && comm->Open(params) == 0;
  }
  ~SimulatedLine() {
    if (comm) comm->Close();
    carrier.Stop();
  }
  bool ReadExactly(uint8_t* out, size_t n) {
    // A raw read may fill up to 1024 bytes whatever it is asked for: read into room for that.
    uint8_t piece[1024];
    size_t got = 0;
    while (got < n) {
      int32_t k = 0, error = 0;
      comm->ReadData(piece, static_cast<int32_t>(std::min<size_t>(n - got, sizeof piece)), &k, &error, 2000);
      if (k <= 0) return false;
      const size_t take = std::min(static_cast<size_t>(k), n - got);
      std::memcpy(out + got, piece, take);
      got += take;
    }
    return true;
  }
  qv::sim::ascii::OldClock clock;
  qv::sim::PtyCarrier carrier{clock};
  qv::TConnectParams params{};
  qv::ComPtr<qv::ICommClass> comm;
  bool started = false;
  bool opened = false;
};

void BM_PlainReadOfTheDownloadBytes(benchmark::State& state) {
  SimulatedLine line;
  if (!line.opened) state.SkipWithError("no line");
  const uint8_t request[] = {'C', 'A', '9', '!'};
  const uint8_t ack[] = {0x01, 0x01, 'S', 'S'};
  std::vector<uint8_t> buffer(kBlock * kWireRecord + 4);
  for (auto _ : state) {
    line.comm->WriteData(request, sizeof request, 0);
    uint8_t header[7];
    if (!line.ReadExactly(header, sizeof header)) state.SkipWithError("no header");
    for (size_t done = 0; done < kRecords;) {
      line.comm->WriteData(ack, sizeof ack, 0);
      const size_t n = std::min(kBlock, kRecords - done);
      if (!line.ReadExactly(buffer.data(), n * kWireRecord + 4)) state.SkipWithError("block missing");
      done += n;
    }
    line.comm->WriteData(ack, sizeof ack, 0);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * WireBytes()));
}
BENCHMARK(BM_PlainReadOfTheDownloadBytes)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

bool QV_STDCALL Take(void* user, const void* record) {
  benchmark::DoNotOptimize(record);
  ++*static_cast<size_t*>(user);
  return true;
}

void BM_RecordDownload(benchmark::State& state) {
  SimulatedLine line;
  if (!line.opened) state.SkipWithError("no line");
  qv::IOldQVProtocol* p = nullptr;
  CreateIOldQVProtocol(&p);
  qv::ComPtr<qv::IOldQVProtocol> driver(p);
  driver->SetCommClass(line.comm.get(), line.params);
  const qv::OldHandle handle = line.comm->GetDevHandle();
  // A clock of record format 32 (what identification leaves for it).
  driver->SetClockModelEx(handle, 8, 1.0, 0, 1);
  for (auto _ : state) {
    size_t taken = 0;
    const int32_t result = driver->ReadAllRecord(handle, &taken, Take, nullptr);
    if (result != static_cast<int32_t>(kRecords) || taken != kRecords) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * WireBytes()));
}
BENCHMARK(BM_RecordDownload)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
