// Opening a link to an old-protocol clock behind a serial converter on loopback UDP and calling
// it, as the device server does for every call outside a bracket: open, call the clock, close.
// Only the first open of the run asks the current protocol who the clock is (and waits out its
// time-out); the opens measured find the clock in the protocol it answered in.
#include <benchmark/benchmark.h>

#include "deviceapi/quorvanex.h"
#include "sim/ascii/multidrop.h"
#include "sim/ascii/old_clock.h"
#include "sim/carrier.h"

namespace {

void BM_OldClockOpenCallClose(benchmark::State& state) {
  qv::sim::ascii::OldClock clock{"QV,K56C,Ver 1.30"};
  qv::sim::ascii::MultiDropLine converter;
  converter.Attach(1, clock);
  qv::sim::UdpCarrier carrier{converter};
  if (!carrier.Start()) {
    state.SkipWithError("no carrier");
    return;
  }
  const auto open_and_call = [&] {
    const int32_t handle = ::OpenClientSocket("127.0.0.1", carrier.port());
    const bool called = handle != 0 && ::CallClock(handle, 1) != 0;
    if (handle != 0) ::ClosePortHandle(handle);
    return called;
  };
  if (!open_and_call()) state.SkipWithError("the clock does not answer");
  for (auto _ : state)
    if (!open_and_call()) state.SkipWithError("the clock does not answer");
  carrier.Stop();
}
BENCHMARK(BM_OldClockOpenCallClose)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
