// The status of a member whose behaviour this build does not have yet: a failure the host sees
// (E_NOTIMPL), never a success that did nothing.
#pragma once
#include "controls/control_frame.h"

namespace qv::controls {

inline MemberStatus NotBuilt(const char* member) {
  return {kE_NOTIMPL, QStringLiteral("%1 is not available in this build").arg(QLatin1String(member))};
}

}  // namespace qv::controls
