#include "setup/clock_dialogs.h"

namespace qv::controls {

bool EditRingRow(IUiServices&, QWidget*, RingRow&) { return false; }
std::optional<LightRow> ActAddLight(IUiServices&, QWidget*, int) { return std::nullopt; }
bool EditWorkTimeRow(IUiServices&, QWidget*, WorkTimeRow&) { return false; }
void ActSetDevicePwd(IUiServices&, QWidget*, ServerWrappers&, int32_t) {}
void ActSetDoorPwd(IUiServices&, QWidget*, ServerWrappers&, int32_t) {}

}  // namespace qv::controls
