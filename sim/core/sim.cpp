/*
 * Maps each fault to a fixed lower-case text, with a hyphen between two words; a value outside the
 * enumeration gives "?", so callers never get a null pointer.
 */
#include "sim/sim.h"

namespace qv::sim {

const char* FaultName(Fault f) {
  switch (f) {
    case Fault::kNone: return "none";
    case Fault::kSilence: return "silence";
    case Fault::kLate: return "late";
    case Fault::kBadCheck: return "bad-check";
    case Fault::kWrongSequence: return "wrong-sequence";
    case Fault::kWrongCommand: return "wrong-command";
    case Fault::kSplit: return "split";
    case Fault::kGarbageFirst: return "garbage-first";
    case Fault::kEmpty: return "empty";
    case Fault::kShort: return "short";
  }
  return "?";
}

}  // namespace qv::sim
