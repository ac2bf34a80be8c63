// The member tables against the type library's description, and against what each control
// really offers through its meta-object.
#include <gtest/gtest.h>

#include <QMetaMethod>
#include <QMetaProperty>
#include <memory>
#include <set>

#include "controls/control_frame.h"
#include "controls/device_server.h"
#include "controls/member_table.h"
#include "ctlserver/fake_device_server.h"

namespace qv::controls {
namespace {

// Holds a hand-written copy of the expected control members and compares it with the tables the
// program publishes, then compares those tables with real controls created on a fake device
// server. The first test matches rows by position: the standard properties are expanded into their
// accessors, the control's own members follow, and events are handled the same way. The second
// test looks names up through each control's meta-object, so order plays no part there. The last
// test checks the list of server calls for duplicates, untyped parameters and a few known
// signatures.
struct StandardRow {
  const char* name;
  int32_t dispid;
  bool put;
  bool hidden;
};
// The twenty standard properties, in order.
const StandardRow kStandard[] = {
    {"Visible", 0xC9, true, true},         {"AutoScroll", 0xCA, true, false},  {"AutoSize", 0xCB, true, false},
    {"AxBorderStyle", 0xCC, true, false},  {"Caption", -518, true, false},     {"Color", -501, true, false},
    {"Font", -512, true, false},           {"KeyPreview", 0xCD, true, false},  {"PixelsPerInch", 0xCE, true, false},
    {"PrintScale", 0xCF, true, false},     {"Scaled", 0xD0, true, false},      {"Active", 0xD1, false, true},
    {"DropTarget", 0xD2, true, true},      {"HelpFile", 0xD3, true, true},     {"ScreenSnap", 0xD4, true, true},
    {"SnapBuffer", 0xD5, true, true},      {"DoubleBuffered", 0xD6, true, true}, {"AlignDisabled", 0xD7, false, true},
    {"VisibleDockClientCount", 0xD8, false, true}, {"Enabled", -514, true, true},
};

// Members past the standard properties as (name, dispid, kind) rows.
struct OwnRow {
  // A property that can be read and written takes two rows with the same name and id, get first,
  // as Dev_id does. Each row stands for one accessor, not one property.
  const char* name;
  int32_t dispid;
  MemberKind kind;
};
// Expected description of one control. The order inside own and extra_events matters, because both
// lists are compared by position.
struct ClassRow {
  const char* coclass;
  const char* class_id;
  const char* window_class;
  int bitmap;
  std::vector<OwnRow> own;
  // Events are numbered apart from members, so an id may occur in both: 0xD1 is the property
  // Active and also the event OnBtnExit of FListCardMgr. Extra events start there because the
  // standard ones end at 0xD0.
  std::vector<std::pair<const char*, int32_t>> extra_events;
};

// The rows must stand in the same order as ControlClasses(), since the two are paired by index. A
// new control needs its row at the matching place.
const std::vector<ClassRow>& Classes() {
  using K = MemberKind;
  // Own ids carry on at 0xD9, after the last standard id 0xD8. AboutBox, with its negative id, is
  // outside that run. Empty braces mean that a control adds no members or no events.
  static const std::vector<ClassRow> rows = {
      {"FDevSetup", "{DDF13250-DF4B-432A-A7DD-6AB78B1131E8}", "TFDevSetup", 1,
       {{"Dev_id", 0xD9, K::kGet}, {"Dev_id", 0xD9, K::kPut}, {"ReadSetup", 0xDA, K::kMethod},
        {"WriteSetup", 0xDB, K::kMethod}, {"ExportSetup", 0xDC, K::kMethod}, {"ReadPageSetup", 0xDD, K::kMethod},
        {"WritePageSetup", 0xDE, K::kMethod}, {"ReadCurPageSetup", 0xDF, K::kMethod},
        {"WriteCurPageSetup", 0xE0, K::kMethod}, {"SetPageVisible", 0xE1, K::kMethod},
        {"HideWorkMode", 0xE2, K::kGet}, {"HideWorkMode", 0xE2, K::kPut},
        {"HideWorkParam", 0xE3, K::kGet}, {"HideWorkParam", 0xE3, K::kPut},
        {"HideDisplaySetup", 0xE4, K::kGet}, {"HideDisplaySetup", 0xE4, K::kPut},
        {"HideDisplaySetupEx", 0xE5, K::kGet}, {"HideDisplaySetupEx", 0xE5, K::kPut},
        {"HideRecordFmt", 0xE6, K::kGet}, {"HideRecordFmt", 0xE6, K::kPut},
        {"HideICCardSetup", 0xE7, K::kGet}, {"HideICCardSetup", 0xE7, K::kPut},
        {"HideIntSetup", 0xE8, K::kGet}, {"HideIntSetup", 0xE8, K::kPut},
        {"HideFontSetup", 0xE9, K::kGet}, {"HideFontSetup", 0xE9, K::kPut},
        {"CloseIQuorvanex", 0xEA, K::kMethod}, {"CheckModel", 0xEB, K::kMethod}},
       {{"OnPageChangeError", 0xD1}}},
      {"FDevMgr", "{A412F1E5-F12F-4CAB-8D45-71D78CA450DF}", "TFDevMgr", 3,
       {{"AddDevice", 0xD9, K::kMethod}, {"DelDevice", 0xDA, K::kMethod}, {"EditDevice", 0xDB, K::kMethod}}, {}},
      {"FListCardMgr", "{01B59776-1FFD-4588-9371-11422271213B}", "TFListCardMgr", 4,
       {{"ShowTool", 0xD9, K::kGet}, {"ShowTool", 0xD9, K::kPut}}, {{"OnBtnExit", 0xD1}}},
      {"FRealReadData", "{B7B379B4-5103-4B10-AC7F-20DDA882D021}", "TFRealReadData", 5, {}, {}},
      {"FManageCard", "{C5AAE3C8-F5ED-4E04-86D0-12995D76E167}", "TFManageCard", 1,
       {{"ReadSetup", 0xD9, K::kMethod}, {"WriteSetup", 0xDA, K::kMethod}, {"Dev_id", 0xDB, K::kGet},
        {"Dev_id", 0xDB, K::kPut}},
       {}},
      {"FAdvSetup", "{0FAE10F3-437A-46A4-88B5-9217358135E7}", "TFAdvSetup", 8,
       {{"AboutBox", -552, K::kMethod}, {"Dev_id", 0xD9, K::kGet}, {"Dev_id", 0xD9, K::kPut},
        {"ReadSetup", 0xDA, K::kMethod}, {"WriteSetup", 0xDB, K::kMethod}, {"ClockModel", 0xDC, K::kGet},
        {"ClockModel", 0xDC, K::kPut}},
       {}},
      {"FNameListMgr", "{FF6977CF-2799-4954-9DA5-5F462C3FA634}", "TFNameListMgr", 9, {}, {{"OnClose", 0xD1}}},
  };
  return rows;
}

TEST(MemberTables, EveryInterfaceMatchesTheTypeLibrary) {
  // Has to stop the test on a mismatch, because the loop uses one index for both lists.
  ASSERT_EQ(ControlClasses().size(), Classes().size());
  for (size_t c = 0; c < Classes().size(); ++c) {
    const ClassRow& want = Classes()[c];
    const ControlClassInfo& info = ControlClasses()[c];
    SCOPED_TRACE(want.coclass);
    EXPECT_EQ(info.coclass, want.coclass);
    EXPECT_EQ(info.class_id, want.class_id);
    EXPECT_EQ(info.window_class, want.window_class);
    EXPECT_EQ(info.toolbox_bitmap, want.bitmap);

    // Standard properties: get before put; putref Font everywhere but in the setup control.
    const bool putref_font = info.coclass != "FDevSetup";
    // Runs on through the standard rows and then the control's own, so one missing or extra
    // accessor shifts the comparison of those after it.
    size_t i = 0;
    for (const StandardRow& s : kStandard) {
      // Turns one property into its accessor rows. Active gives one row, Visible two, and Font
      // three where a putref is expected. With 17 of the 20 properties writable that makes 37 rows
      // for FDevSetup and 38 for the other controls.
      std::vector<MemberKind> kinds{MemberKind::kGet};
      if (s.put) kinds.push_back(MemberKind::kPut);
      if (QLatin1String(s.name) == QLatin1String("Font") && putref_font) kinds.push_back(MemberKind::kPutRef);
      for (MemberKind k : kinds) {
        // Ends the test before a table that is too short is read past its end.
        ASSERT_LT(i, info.members.size());
        const MemberInfo& m = info.members[i++];
        EXPECT_EQ(m.name, s.name);
        EXPECT_EQ(m.dispid, s.dispid) << s.name;
        EXPECT_EQ(m.kind, k) << s.name;
        EXPECT_EQ(m.hidden, s.hidden) << s.name;
      }
    }
    // Then the control's own members, and nothing after them.
    ASSERT_EQ(info.members.size() - i, want.own.size());
    // The hidden flag is not compared for these rows, since OwnRow does not carry one.
    for (const OwnRow& o : want.own) {
      const MemberInfo& m = info.members[i++];
      EXPECT_EQ(m.name, o.name);
      EXPECT_EQ(m.dispid, o.dispid) << o.name;
      EXPECT_EQ(m.kind, o.kind) << o.name;
    }

    // Events: the eight standard ones, 0xC9 to 0xD0 in order, then the control's.
    const char* standard_events[] = {"OnActivate", "OnClick",      "OnCreate",   "OnDblClick",
                                     "OnDestroy",  "OnDeactivate", "OnKeyPress", "OnPaint"};
    // Checked before any event is indexed. FDevSetup has 9 events and FDevMgr has 8.
    ASSERT_EQ(info.events.size(), 8 + want.extra_events.size());
    for (int e = 0; e < 8; ++e) {
      EXPECT_EQ(info.events[e].name, standard_events[e]);
      // The id follows from the position: e = 0 gives 0xC9 and e = 7 gives 0xD0.
      EXPECT_EQ(info.events[e].dispid, 0xC9 + e);
    }
    for (size_t e = 0; e < want.extra_events.size(); ++e) {
      EXPECT_EQ(info.events[8 + e].name, want.extra_events[e].first);
      EXPECT_EQ(info.events[8 + e].dispid, want.extra_events[e].second);
    }
  }
  // A class can be looked up by its coclass name or by its class id. The id below is in lower case
  // while the table has it in upper case, so the lookup must ignore case.
  EXPECT_EQ(FindControlClass("FDevSetup")->InterfaceHelp(), "Dispatch interface for FDevSetup Control");
  // The expected help text says FAdvDoorSetup although the coclass is FAdvSetup, so it cannot be
  // formed from the coclass name alone.
  EXPECT_EQ(FindControlClass("{0fae10f3-437a-46a4-88b5-9217358135e7}")->EventsHelp(),
            "Events interface for FAdvDoorSetup Control");
  const auto& setup = FindControlClass("FDevSetup")->members;
  auto read_page = std::find_if(setup.begin(), setup.end(), [](const MemberInfo& m) { return m.name == "ReadPageSetup"; });
  // The iterator may be dereferenced only after this check.
  ASSERT_NE(read_page, setup.end());
  EXPECT_EQ(read_page->help, QStringLiteral("读一页的设置,从 0 开始"));
}

// Every row of a table is something a host can reach by name on the control itself.
TEST(MemberTables, EveryMemberIsOnTheControl) {
  // Declared outside the loop so that it outlives the controls and adds up their calls for the
  // totals at the end.
  auto server = sim::FakeDeviceServer::Create();
  for (const ControlClassInfo& info : ControlClasses()) {
    SCOPED_TRACE(info.coclass.toStdString());
    // Created without a parent, so the unique_ptr is the sole owner and the control is destroyed
    // before the next one is made.
    std::unique_ptr<ControlFrame> control(createControl(info.class_id, nullptr, {server->Factory(), nullptr}));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->objectName(), info.window_class);
    const QMetaObject* meta = control->metaObject();
    for (const MemberInfo& m : info.members) {
      if (m.kind == MemberKind::kMethod) {
        bool found = false;
        for (int i = 0; i < meta->methodCount(); ++i) {
          const QMetaMethod method = meta->method(i);
          // Signals and slots have other method types, so a slot that happens to carry the name
          // does not count as the member.
          if (method.name() == m.name.toUtf8() && method.methodType() == QMetaMethod::Method) {
            found = true;
            // The search does not stop at the first match, so each overload of the name has to
            // return MemberStatus.
            EXPECT_EQ(method.returnMetaType(), QMetaType::fromType<MemberStatus>()) << m.name.toStdString();
          }
        }
        EXPECT_TRUE(found) << m.name.toStdString();
        continue;
      }
      // Gives -1 when the control has no property of that name, which the next check catches
      // before the index is used.
      const int index = meta->indexOfProperty(m.name.toUtf8().constData());
      ASSERT_GE(index, 0) << m.name.toStdString();
      // A put and a putref row both need a property that can be written. A get row is left to the
      // loop below.
      if (m.kind != MemberKind::kGet) {
        EXPECT_TRUE(meta->property(index).isWritable()) << m.name.toStdString();
      }
    }
    // Read-only members have no put accessor in the table and no setter on the control.
    for (const MemberInfo& m : info.members) {
      // Picks properties that have a get row but no put row anywhere in the table. Active
      // qualifies, while Dev_id does not, because its put row is found.
      if (m.kind == MemberKind::kGet &&
          std::none_of(info.members.begin(), info.members.end(),
                       [&](const MemberInfo& o) { return o.name == m.name && o.kind == MemberKind::kPut; })) {
        EXPECT_FALSE(meta->property(meta->indexOfProperty(m.name.toUtf8().constData())).isWritable())
            << m.name.toStdString();
      }
    }
    for (const EventInfo& e : info.events) {
      bool found = false;
      // Does not leave the loop on a match; the result is gathered with "or", so one signal of
      // that name is enough.
      for (int i = 0; i < meta->methodCount(); ++i)
        found |= meta->method(i).methodType() == QMetaMethod::Signal && meta->method(i).name() == e.name.toUtf8();
      EXPECT_TRUE(found) << e.name.toStdString();
    }
  }
  // Creating a control makes no server call, but for the device lists of the card-list and
  // name-list managers.
  EXPECT_EQ(server->connections(), 2);
  ASSERT_EQ(server->Calls().size(), 2u);
  EXPECT_EQ(server->Calls()[0].method, "IDevControl.GetDeviceList");
  EXPECT_EQ(server->Calls()[1].method, "IDevControl.GetDeviceList");
}

TEST(ServerMethods, OneListOfTheCallsTheControlsMake) {
  const auto& methods = ServerMethods();
  // An exact count, so adding or removing a server call means changing this number too.
  EXPECT_EQ(methods.size(), 183u);
  std::set<QString> names;
  std::set<QString> interfaces;
  for (const ServerMethodInfo& m : methods) {
    // The set refuses a name it already holds and returns false, which is how a duplicate is
    // found.
    EXPECT_TRUE(names.insert(m.FullName()).second) << m.FullName().toStdString();
    interfaces.insert(m.interface_name);
    for (const ServerParam& p : m.params) EXPECT_FALSE(p.type.isEmpty()) << m.FullName().toStdString();
  }
  // Every interface of the server but the unused test interface has calls.
  EXPECT_EQ(ServerInterfaces().size(), 11u);
  // A set counts a name as 0 or 1, so this asks whether the interface occurred in at least one
  // method. Ten of the eleven must.
  for (const ServerInterfaceInfo& i : ServerInterfaces())
    EXPECT_EQ(interfaces.count(i.name), QLatin1String(i.name) == QLatin1String("ITestControl") ? 0u : 1u) << i.name;

  // Parameter rows as the calling screens pass them.
  const ServerMethodInfo* open = FindServerMethod("IDevControl.OpenDevice");
  ASSERT_NE(open, nullptr);
  // Fixes the number of parameters before they are indexed. Positions count from 0, so params[2]
  // is the third argument.
  ASSERT_EQ(open->params.size(), 5u);
  EXPECT_EQ(open->params[0].name, "Dev_id");
  EXPECT_EQ(open->params[2].type, "double");
  EXPECT_EQ(open->params[2].direction, ServerParam::Direction::kOut);
  const ServerMethodInfo* udisk = FindServerMethod("IUDiskControl.UDiskCreateNameListFile");
  // The index counts from 0, so 1 is the second argument. A caller that took the first argument
  // for the device id would be wrong for this method.
  EXPECT_EQ(udisk->DevIdIndex(), 1) << "the device id is its second argument";
  const ServerMethodInfo* count = FindServerMethod("IListControl.SetListCardMaxCount");
  EXPECT_EQ(count->params[1].direction, ServerParam::Direction::kInOut);
  EXPECT_EQ(FindServerMethod("IListControl.DownLoadNameList")->params[2].type, "INameListArray*");
  // The interface exists but the method does not. The lookup answers with null, so a caller with
  // an uncertain name has to test the result before using it.
  EXPECT_EQ(FindServerMethod("IDevControl.Nothing"), nullptr);
}

}  // namespace
}  // namespace qv::controls
