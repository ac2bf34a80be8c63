// Simulated devices: each endpoint answers as a device does and misbehaves on demand.
#pragma once

namespace qv::sim {

// How the next reply of an endpoint goes wrong (one-shot; back to kNone after use).
enum class Fault {
  kNone,
  kSilence,        // no reply at all
  kLate,           // reply after the endpoint's late delay
  kBadCheck,       // CRC / XOR / sum byte wrong
  kWrongSequence,  // sequence number of another request
  kWrongCommand,   // the command code of another request (current protocol)
  kSplit,          // reply delivered in several pieces
  kGarbageFirst,   // stray bytes before the reply
  kEmpty,          // empty datagram / zero-length reply
  kShort,          // reply cut short
};

const char* FaultName(Fault f);

}  // namespace qv::sim
