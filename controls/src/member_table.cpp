#include "controls/member_table.h"

namespace qv::controls {
namespace {

enum class Access { kGet, kGetPut, kGetPutPutRef };

// The twenty standard properties every dual interface begins with.
// X(name, dispid, type, access, hidden)
#define QV_STANDARD_PROPERTIES(X)                               \
  X(Visible, 0xC9, "BOOL", Access::kGetPut, true)               \
  X(AutoScroll, 0xCA, "BOOL", Access::kGetPut, false)           \
  X(AutoSize, 0xCB, "BOOL", Access::kGetPut, false)             \
  X(AxBorderStyle, 0xCC, "TxActiveFormBorderStyle", Access::kGetPut, false) \
  X(Caption, kDispidCaption, "text", Access::kGetPut, false)    \
  X(Color, kDispidBackColor, "OLE_COLOR", Access::kGetPut, false) \
  X(Font, kDispidFont, "IFontDisp", Access::kGetPutPutRef, false) \
  X(KeyPreview, 0xCD, "BOOL", Access::kGetPut, false)           \
  X(PixelsPerInch, 0xCE, "int32", Access::kGetPut, false)       \
  X(PrintScale, 0xCF, "TxPrintScale", Access::kGetPut, false)   \
  X(Scaled, 0xD0, "BOOL", Access::kGetPut, false)               \
  X(Active, 0xD1, "BOOL", Access::kGet, true)                   \
  X(DropTarget, 0xD2, "BOOL", Access::kGetPut, true)            \
  X(HelpFile, 0xD3, "text", Access::kGetPut, true)              \
  X(ScreenSnap, 0xD4, "BOOL", Access::kGetPut, true)            \
  X(SnapBuffer, 0xD5, "int32", Access::kGetPut, true)           \
  X(DoubleBuffered, 0xD6, "BOOL", Access::kGetPut, true)        \
  X(AlignDisabled, 0xD7, "BOOL", Access::kGet, true)            \
  X(VisibleDockClientCount, 0xD8, "int32", Access::kGet, true)  \
  X(Enabled, kDispidEnabled, "BOOL", Access::kGetPut, true)

void AddProperty(std::vector<MemberInfo>& table, const char* name, int32_t dispid, const char* type, Access access,
                 bool hidden, const char* help = "") {
  table.push_back({name, dispid, MemberKind::kGet, type, hidden, QString::fromUtf8(help)});
  if (access != Access::kGet) table.push_back({name, dispid, MemberKind::kPut, type, hidden, QString::fromUtf8(help)});
  if (access == Access::kGetPutPutRef)
    table.push_back({name, dispid, MemberKind::kPutRef, type, hidden, QString::fromUtf8(help)});
}

void AddMethod(std::vector<MemberInfo>& table, const char* name, int32_t dispid, const char* arguments,
               const char* help = "") {
  table.push_back({name, dispid, MemberKind::kMethod, arguments, false, QString::fromUtf8(help)});
}

// `font_putref`: every interface but the setup control's has the putref accessor of Font.
std::vector<MemberInfo> StandardProperties(bool font_putref) {
  std::vector<MemberInfo> t;
#define QV_ADD_STANDARD(name, dispid, type, access, hidden)                                          \
  AddProperty(t, #name, dispid, type,                                                               \
              (access == Access::kGetPutPutRef && !font_putref) ? Access::kGetPut : access, hidden);
  QV_STANDARD_PROPERTIES(QV_ADD_STANDARD)
#undef QV_ADD_STANDARD
  return t;
}

std::vector<EventInfo> StandardEvents() {
  return {{"OnActivate", 0xC9, "", ""},  {"OnClick", 0xCA, "", ""},   {"OnCreate", 0xCB, "", ""},
          {"OnDblClick", 0xCC, "", ""},  {"OnDestroy", 0xCD, "", ""}, {"OnDeactivate", 0xCE, "", ""},
          {"OnKeyPress", 0xCF, "in/out Key: int16", ""}, {"OnPaint", 0xD0, "", ""}};
}

constexpr const char* kErrMsgResult = "in/out ErrMsg: text; result Result: int32";
constexpr const char* kResult = "result Result: int32";

ControlClassInfo DevSetup() {
  ControlClassInfo c{"FDevSetup", "{DDF13250-DF4B-432A-A7DD-6AB78B1131E8}", "FDevSetup", "IFDevSetup",
                     "{04F466A3-8EB3-45B9-B444-871610B7A5E4}", "IFDevSetupEvents",
                     "{BB0290BA-8B5B-4437-98C5-DFC734D69973}", "TFDevSetup", 1, StandardProperties(false),
                     StandardEvents()};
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
  int32_t dispid = 0xE2;
  for (const char* name : {"HideWorkMode", "HideWorkParam", "HideDisplaySetup", "HideDisplaySetupEx", "HideRecordFmt",
                           "HideICCardSetup", "HideIntSetup", "HideFontSetup"})
    AddProperty(t, name, dispid++, "BOOL", Access::kGetPut, false);
  AddMethod(t, "CloseIQuorvanex", 0xEA, "");
  AddMethod(t, "CheckModel", 0xEB, kResult);
  c.events.push_back({"OnPageChangeError", 0xD1, "in ReadOrWrite: BOOL; in ErrMsg: text", ""});
  return c;
}

ControlClassInfo Plain(const char* coclass, const char* class_id, const char* help_name, const char* iface,
                       const char* iid, const char* events, const char* events_id, const char* window, int bitmap) {
  return ControlClassInfo{coclass, class_id, help_name, iface, iid, events, events_id, window, bitmap,
                          StandardProperties(true), StandardEvents()};
}

std::vector<ControlClassInfo> Build() {
  std::vector<ControlClassInfo> all;
  all.push_back(DevSetup());

  ControlClassInfo mgr = Plain("FDevMgr", "{A412F1E5-F12F-4CAB-8D45-71D78CA450DF}", "FDevMgr", "IFDevMgr",
                               "{DDA6FC62-3AD9-4274-83C5-E5CB22960E2C}", "IFDevMgrEvents",
                               "{4CC94AF8-EA4E-4A7D-A028-9054A5EE048E}", "TFDevMgr", 3);
  AddMethod(mgr.members, "AddDevice", 0xD9, kResult);
  AddMethod(mgr.members, "DelDevice", 0xDA, kResult);
  AddMethod(mgr.members, "EditDevice", 0xDB, kResult);
  all.push_back(mgr);

  ControlClassInfo list = Plain("FListCardMgr", "{01B59776-1FFD-4588-9371-11422271213B}", "FListCardMgr",
                                "IFListCardMgr", "{94E14F17-1549-490B-A374-6AE71C8C1FA8}", "IFListCardMgrEvents",
                                "{08F94CFF-083D-4F89-8C49-63CC83AA1034}", "TFListCardMgr", 4);
  AddProperty(list.members, "ShowTool", 0xD9, "BOOL", Access::kGetPut, false);
  list.events.push_back({"OnBtnExit", 0xD1, "", ""});
  all.push_back(list);

  all.push_back(Plain("FRealReadData", "{B7B379B4-5103-4B10-AC7F-20DDA882D021}", "FRealReadData", "IFRealReadData",
                      "{3FE669A7-EAFF-4EC7-AE5F-12E52905980C}", "IFRealReadDataEvents",
                      "{66CCB502-1FA5-4174-B4CD-E26DFEEEBF24}", "TFRealReadData", 5));

  ControlClassInfo card = Plain("FManageCard", "{C5AAE3C8-F5ED-4E04-86D0-12995D76E167}", "FManageCard",
                                "IFManageCard", "{A3EC0068-4C34-4DFB-AA62-0FEF9BF988A2}", "IFManageCardEvents",
                                "{8FDAFA1E-2CAF-4AB7-809C-37ED74EB7F9B}", "TFManageCard", 1);
  AddMethod(card.members, "ReadSetup", 0xD9, kErrMsgResult);
  AddMethod(card.members, "WriteSetup", 0xDA, kErrMsgResult);
  AddProperty(card.members, "Dev_id", 0xDB, "int32", Access::kGetPut, false);
  all.push_back(card);

  ControlClassInfo adv = Plain("FAdvSetup", "{0FAE10F3-437A-46A4-88B5-9217358135E7}", "FAdvDoorSetup", "IFAdSetup",
                               "{699C648D-B48C-4697-AD64-E9A782C81E94}", "IFAdvSetupEvents",
                               "{27C74180-4965-46E2-B87D-91C507B778BB}", "TFAdvSetup", 8);
  AddMethod(adv.members, "AboutBox", kDispidAboutBox, "");
  AddProperty(adv.members, "Dev_id", 0xD9, "int32", Access::kGetPut, false, "机号");
  AddMethod(adv.members, "ReadSetup", 0xDA, kErrMsgResult);
  AddMethod(adv.members, "WriteSetup", 0xDB, kErrMsgResult);
  AddProperty(adv.members, "ClockModel", 0xDC, "int32", Access::kGetPut, false);
  all.push_back(adv);

  ControlClassInfo names = Plain("FNameListMgr", "{FF6977CF-2799-4954-9DA5-5F462C3FA634}", "FNameListMgr",
                                 "IFNameListMgr", "{25251D6A-278F-40C8-B514-CA9B0AAD3F7C}", "IFNameListMgrEvents",
                                 "{2EAFA63F-1DEA-4CCD-BC57-344C401BC129}", "TFNameListMgr", 9);
  names.events.push_back({"OnClose", 0xD1, "", "关闭窗口"});
  all.push_back(names);
  return all;
}

}  // namespace

const std::vector<ControlClassInfo>& ControlClasses() {
  static const std::vector<ControlClassInfo> all = Build();
  return all;
}

const ControlClassInfo* FindControlClass(const QString& class_id_or_name) {
  QString key = class_id_or_name.trimmed();
  if (!key.isEmpty() && !key.startsWith('{') && key.count('-') == 4) key = "{" + key + "}";
  for (auto& c : ControlClasses())
    if (c.class_id.compare(key, Qt::CaseInsensitive) == 0 || c.coclass == key) return &c;
  return nullptr;
}

}  // namespace qv::controls
