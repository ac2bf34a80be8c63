#include "management_controls.h"

namespace qv::controls {

TFNameListMgr::TFNameListMgr(const ControlContext& context, QWidget* parent)
    : ControlFrame(*FindControlClass(QStringLiteral("FNameListMgr")), context, parent) {}

}  // namespace qv::controls
