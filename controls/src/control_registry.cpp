// The control list: one row per control of the type library, in its order: the class row (ids
// and member table) and the maker. The registry, the type library's description and the
// conformance tests all walk this list, so a new control is added here and nowhere else.
#include "controls/control_registry.h"

#include "controls/class_rows.h"
#include "controls/control_frame.h"
#include "manage/fdevmgr.h"
#include "manage/flistcardmgr.h"
#include "manage/fnamelistmgr.h"
#include "manage/fmanagecard.h"
#include "manage/management_controls.h"
#include "setup/fdevsetup.h"

namespace qv::controls {
namespace {

// Dispids need to be unique only among the members of one row: 0xD9 is Dev_id here and ReadSetup
// in ManageCardRow. Automation clients may bind by GUID and dispid, so a published value has to
// stay fixed even when the code around it is reordered.
ControlClassInfo DevSetupRow() {
  ControlClassInfo c = ClassRow("FDevSetup", "{DDF13250-DF4B-432A-A7DD-6AB78B1131E8}", "FDevSetup", "IFDevSetup",
                                "{04F466A3-8EB3-45B9-B444-871610B7A5E4}", "IFDevSetupEvents",
                                "{BB0290BA-8B5B-4437-98C5-DFC734D69973}", "TFDevSetup", 1, false);
  auto& t = c.members;
  AddProperty(t, "Dev_id", 0xD9, "int32", Access::kGetPut, false);
  AddMethod(t, "ReadSetup", 0xDA, kErrMsgResult);
  AddMethod(t, "WriteSetup", 0xDB, kErrMsgResult);
  AddMethod(t, "ExportSetup", 0xDC, "in FileName: text; result Result: int32");
  AddMethod(t, "ReadPageSetup", 0xDD, "in PageIndex: int32; in/out ErrMsg: text; result Result: int32",
            "读一页的设置,从 0 开始");
  AddMethod(t, "WritePageSetup", 0xDE, "in PageIndex: int32; in/out ErrMsg: text; result Result: int32");
  AddMethod(t, "ReadCurPageSetup", 0xDF, kErrMsgResult);
  AddMethod(t, "WriteCurPageSetup", 0xE0, kErrMsgResult);
  AddMethod(t, "SetPageVisible", 0xE1,
            "in WorkMode, WorkParam, DispaySetup, DispaySetupEx, RecordFmt, ICCardSetup, InitSetup, FontSetup, "
            "InterfaceSetup: BOOL; result Result: int32");
  // The eight names take 0xE2 to 0xE9 in this order, and CloseIQuorvanex follows at 0xEA.
  // Inserting or reordering a name would shift the ids after it, and a ninth would collide with
  // 0xEA.
  int32_t dispid = 0xE2;
  for (const char* name : {"HideWorkMode", "HideWorkParam", "HideDisplaySetup", "HideDisplaySetupEx", "HideRecordFmt",
                           "HideICCardSetup", "HideIntSetup", "HideFontSetup"})
    AddProperty(t, name, dispid++, "BOOL", Access::kGetPut, false);
  AddMethod(t, "CloseIQuorvanex", 0xEA, "");
  AddMethod(t, "CheckModel", 0xEB, kResult);
  c.events.push_back({"OnPageChangeError", 0xD1, "in ReadOrWrite: BOOL; in ErrMsg: text", ""});
  return c;
}

ControlClassInfo DevMgrRow() {
  ControlClassInfo c = ClassRow("FDevMgr", "{A412F1E5-F12F-4CAB-8D45-71D78CA450DF}", "FDevMgr", "IFDevMgr",
                                "{DDA6FC62-3AD9-4274-83C5-E5CB22960E2C}", "IFDevMgrEvents",
                                "{4CC94AF8-EA4E-4A7D-A028-9054A5EE048E}", "TFDevMgr", 3);
  AddMethod(c.members, "AddDevice", 0xD9, kResult);
  AddMethod(c.members, "DelDevice", 0xDA, kResult);
  AddMethod(c.members, "EditDevice", 0xDB, kResult);
  return c;
}

// The event id 0xD1 also occurs in DevSetupRow without a clash, because each class has its own
// events interface.
ControlClassInfo ListCardMgrRow() {
  ControlClassInfo c = ClassRow("FListCardMgr", "{01B59776-1FFD-4588-9371-11422271213B}", "FListCardMgr",
                                "IFListCardMgr", "{94E14F17-1549-490B-A374-6AE71C8C1FA8}", "IFListCardMgrEvents",
                                "{08F94CFF-083D-4F89-8C49-63CC83AA1034}", "TFListCardMgr", 4);
  AddProperty(c.members, "ShowTool", 0xD9, "BOOL", Access::kGetPut, false);
  c.events.push_back({"OnBtnExit", 0xD1, "", ""});
  return c;
}

// This control adds nothing to what ClassRow puts in a row, so the row is returned directly.
ControlClassInfo RealReadDataRow() {
  return ClassRow("FRealReadData", "{B7B379B4-5103-4B10-AC7F-20DDA882D021}", "FRealReadData", "IFRealReadData",
                  "{3FE669A7-EAFF-4EC7-AE5F-12E52905980C}", "IFRealReadDataEvents",
                  "{66CCB502-1FA5-4174-B4CD-E26DFEEEBF24}", "TFRealReadData", 5);
}

// Dev_id has dispid 0xDB here but 0xD9 in DevSetupRow and AdvSetupRow, so an id looked up on one
// class must not be used on another.
ControlClassInfo ManageCardRow() {
  ControlClassInfo c = ClassRow("FManageCard", "{C5AAE3C8-F5ED-4E04-86D0-12995D76E167}", "FManageCard",
                                "IFManageCard", "{A3EC0068-4C34-4DFB-AA62-0FEF9BF988A2}", "IFManageCardEvents",
                                "{8FDAFA1E-2CAF-4AB7-809C-37ED74EB7F9B}", "TFManageCard", 1);
  AddMethod(c.members, "ReadSetup", 0xD9, kErrMsgResult);
  AddMethod(c.members, "WriteSetup", 0xDA, kErrMsgResult);
  AddProperty(c.members, "Dev_id", 0xDB, "int32", Access::kGetPut, false);
  return c;
}

// The names in this row cannot be derived from one another: FAdvSetup, FAdvDoorSetup and IFAdSetup
// stand side by side, so each is written out in full.
ControlClassInfo AdvSetupRow() {
  ControlClassInfo c = ClassRow("FAdvSetup", "{0FAE10F3-437A-46A4-88B5-9217358135E7}", "FAdvDoorSetup", "IFAdSetup",
                                "{699C648D-B48C-4697-AD64-E9A782C81E94}", "IFAdvSetupEvents",
                                "{27C74180-4965-46E2-B87D-91C507B778BB}", "TFAdvSetup", 8);
  AddMethod(c.members, "AboutBox", kDispidAboutBox, "");
  AddProperty(c.members, "Dev_id", 0xD9, "int32", Access::kGetPut, false, "机号");
  AddMethod(c.members, "ReadSetup", 0xDA, kErrMsgResult);
  AddMethod(c.members, "WriteSetup", 0xDB, kErrMsgResult);
  AddProperty(c.members, "ClockModel", 0xDC, "int32", Access::kGetPut, false);
  return c;
}

ControlClassInfo NameListMgrRow() {
  ControlClassInfo c = ClassRow("FNameListMgr", "{FF6977CF-2799-4954-9DA5-5F462C3FA634}", "FNameListMgr",
                                "IFNameListMgr", "{25251D6A-278F-40C8-B514-CA9B0AAD3F7C}", "IFNameListMgrEvents",
                                "{2EAFA63F-1DEA-4CCD-BC57-344C401BC129}", "TFNameListMgr", 9);
  c.events.push_back({"OnClose", 0xD1, "", "关闭窗口"});
  return c;
}

// Gives the makers of the different control classes one function type, so that their addresses fit
// in a ControlRow. With a parent, Qt deletes the new control along with it; without one, the
// caller has to.
template <class Control>
ControlFrame* Make(const ControlContext& context, QWidget* parent) {
  return new Control(context, parent);
}

// Both halves are function pointers, so the table itself needs no code at start-up; the strings
// and member lists of a row are built when ControlClasses first calls it.
struct ControlRow {
  ControlClassInfo (*row)();
  ControlFrame* (*make)(const ControlContext&, QWidget*);
};

// The controls, in type-library order.
const ControlRow kControlList[] = {
    {DevSetupRow, Make<TFDevSetup>},         {DevMgrRow, Make<TFDevMgr>},
    {ListCardMgrRow, Make<TFListCardMgr>},   {RealReadDataRow, Make<TFRealReadData>},
    {ManageCardRow, Make<TFManageCard>},     {AdvSetupRow, Make<TFAdvSetup>},
    {NameListMgrRow, Make<TFNameListMgr>},
};

}  // namespace

// Built once on the first call and constant from then on, so pointers into the vector stay valid.
// Element i comes from kControlList[i], and createControl relies on that match.
const std::vector<ControlClassInfo>& ControlClasses() {
  static const std::vector<ControlClassInfo> all = [] {
    std::vector<ControlClassInfo> rows;
    for (const ControlRow& c : kControlList) rows.push_back(c.row());
    return rows;
  }();
  return all;
}

ControlFrame* createControl(const QString& class_id, QWidget* parent, const ControlContext& context) {
  const ControlClassInfo* info = FindControlClass(class_id);
  if (info == nullptr) return nullptr;
  // FindControlClass has to return a pointer into the vector of ControlClasses, not to a copy, for
  // this subtraction to be an index: a pointer to the third element gives 2, the maker of
  // TFListCardMgr.
  const auto index = static_cast<size_t>(info - ControlClasses().data());
  return kControlList[index].make(context, parent);
}

}  // namespace qv::controls
