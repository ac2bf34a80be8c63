/*
 * A control whose ReadSetup and WriteSetup only return the NotBuilt status for their own names,
 * leaving ErrMsg and Result untouched.
 */
#include "management_controls.h"

#include "controls/not_built.h"

namespace qv::controls {

// FindControlClass must know this name, since its result is dereferenced at once.
TFAdvSetup::TFAdvSetup(const ControlContext& context, QWidget* parent)
    : ControlFrame(*FindControlClass(QStringLiteral("FAdvSetup")), context, parent) {}
// The about box shows nothing.
MemberStatus TFAdvSetup::AboutBox() { return {}; }
MemberStatus TFAdvSetup::ReadSetup(QString&, int&) { return NotBuilt("ReadSetup"); }
MemberStatus TFAdvSetup::WriteSetup(QString&, int&) { return NotBuilt("WriteSetup"); }

}  // namespace qv::controls
