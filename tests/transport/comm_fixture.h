// A transport object and helpers shared by the link tests.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <string>

#include "common/com_base.h"
#include "common/icommclass.h"
#include "common/qvframe.h"
#include "support/link_params.h"

namespace qv::testing {

inline ComPtr<ICommClass> MakeComm() {
  ICommClass* c = nullptr;
  CreateICommClass(&c);
  return ComPtr<ICommClass>(c);
}

// The clock-read request as it goes on the line (reversed).
inline Bytes ClockReadOnTheLine(uint8_t sequence = 0) {
  const uint8_t address[] = {0x01};
  Bytes f = BuildFrame(sequence, address, 0x0101, {});
  ReverseBytes(f);
  return f;
}

inline const uint8_t kClockData[] = {0x07, 0xEA, 12, 16, 23, 30, 5, 3};

// One exchange with a 2048-byte reply buffer.
struct Exchange {
  // A value that no test expects, in place until the call has returned.
  int32_t result = -999;
  Bytes reply;
  std::chrono::milliseconds took{0};
};

// The request is copied into a zeroed buffer of the full request size. The copy is not checked, so
// a request must not be longer than kCommRequestSize.
inline Exchange Transact(ICommClass& comm, ByteView request, int32_t timeout_ms) {
  uint8_t req[kCommRequestSize] = {};
  std::memcpy(req, request.data(), request.size());
  uint8_t reply[kCommReplySize] = {};
  int32_t length = -1;
  const auto start = std::chrono::steady_clock::now();
  Exchange e;
  e.result = comm.SendAndReceive(req, static_cast<int32_t>(request.size()), reply, &length, timeout_ms, 0);
  e.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // The length starts at -1 and may stay negative or zero on a failure; the reply is then empty
  // instead of an invalid range.
  e.reply.assign(reply, reply + (length > 0 ? length : 0));
  return e;
}

// Sends the characters of the text as they are, without framing or reversing them.
inline Exchange Transact(ICommClass& comm, const std::string& text, int32_t timeout_ms) {
  return Transact(comm, AsBytes(text), timeout_ms);
}

}  // namespace qv::testing
