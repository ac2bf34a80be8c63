#include "fdevsetup.h"

#include "controls/not_built.h"

namespace qv::controls {

TFDevSetup::TFDevSetup(const ControlContext& context, QWidget* parent)
    : ControlFrame(*FindControlClass(QStringLiteral("FDevSetup")), context, parent) {}

MemberStatus TFDevSetup::ReadSetup(QString&, int&) { return NotBuilt("ReadSetup"); }
MemberStatus TFDevSetup::WriteSetup(QString&, int&) { return NotBuilt("WriteSetup"); }
MemberStatus TFDevSetup::ExportSetup(const QString&, int&) { return NotBuilt("ExportSetup"); }
MemberStatus TFDevSetup::ReadPageSetup(int, QString&, int&) { return NotBuilt("ReadPageSetup"); }
MemberStatus TFDevSetup::WritePageSetup(int, QString&, int&) { return NotBuilt("WritePageSetup"); }
MemberStatus TFDevSetup::ReadCurPageSetup(QString&, int&) { return NotBuilt("ReadCurPageSetup"); }
MemberStatus TFDevSetup::WriteCurPageSetup(QString&, int&) { return NotBuilt("WriteCurPageSetup"); }
MemberStatus TFDevSetup::SetPageVisible(bool, bool, bool, bool, bool, bool, bool, bool, bool, int&) {
  return NotBuilt("SetPageVisible");
}
MemberStatus TFDevSetup::CloseIQuorvanex() { return NotBuilt("CloseIQuorvanex"); }
MemberStatus TFDevSetup::CheckModel(int&) { return NotBuilt("CheckModel"); }

}  // namespace qv::controls
