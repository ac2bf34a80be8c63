// The setup control's export of its setting cache.
#include "controls/not_built.h"
#include "setup/fdevsetup.h"

namespace qv::controls {

MemberStatus TFDevSetup::ExportSetup(const QString&, int&) { return NotBuilt("ExportSetup"); }

}  // namespace qv::controls
