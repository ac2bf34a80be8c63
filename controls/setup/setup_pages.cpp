/*
 * Turns a sheet name or a page number into rows of named steps, and a step name into the code that
 * runs it. Small builders make the rows, and static tables keep them by sheet and by page, for
 * reading and for writing. The registry of step code uses the same step strings as its keys, so a
 * row and its code meet only when both are spelled alike. Attaching sorts the sheet modules into
 * page order and hands each one a SetupSheet, through which it registers its steps and hooks with
 * the control. This has to come before a step is run, because a step without code just answers 0.
 */
#include "setup/setup_pages.h"

#include <algorithm>

#include "controls/control_helpers.h"
#include "setup/fdevsetup.h"

namespace qv::controls {
namespace {

// Step names are plain ASCII keys, while the failure texts are Chinese and must be decoded as
// UTF-8. The other fields keep their defaults: reported, no gate, and for a write row a dependence
// on the read step of the same name.
SetupRow Row(const char* step, const char* text) {
  SetupRow row;
  row.step = QString::fromLatin1(step);
  row.failure_text = QString::fromUtf8(text);
  return row;
}
// A row whose call's code is not reported; `text` tells when it is left out or refuses a value.
SetupRow Silent(const char* step, const char* text = "") {
  SetupRow row = Row(step, text);
  row.reported = false;
  return row;
}
// The interface parameters written with another page: left out quietly when not read.
SetupRow QuietInterfaceWrite() {
  // The row has no version gate of its own. The InterfaceParams read is gated at 4.05, so on older
  // firmware that read does not succeed and this write is dropped without a failure.
  SetupRow row = Silent("InterfaceParams");
  row.unread_is_quiet = true;
  return row;
}
// Takes the row by value and returns the changed copy, so the builders can be nested. Only the
// gate is set; with gate_text left empty, a row below its version is skipped silently.
SetupRow Gated(SetupRow row, StepGate gate) {
  row.gate = gate;
  return row;
}
// For write steps whose name is not that of a read step. Without the list, the row would wait for
// a read of its own name that no table contains.
SetupRow Needs(SetupRow row, QStringList needs) {
  row.needs = std::move(needs);
  return row;
}

using Table = SetupTable;
using Rows = std::vector<SetupRow>;

// Rows shared by the tables by sheet name and by page number.
Rows RunModeReads() {
  // Shared by the tsRunMode sheet and by page 0 of the clock models, so a change here reaches
  // both.
  return {Row("WorkModes", "工作模式读取失败,"),     Row("DoorLockTimes", "门禁设置读取失败,"),
          Row("SwipeIntervals", "打卡时间间隔设置读取失败,"), Row("StatusLamps", "外设接口读取失败,"),
          Row("WorkPeriods", "工作时间段读取失败,"), Row("DeviceGroups", "设备分组标识读取失败,")};
}
// Each step name matches one in RunModeReads. The needs lists are empty, so the name is the only
// link from a write to its read; renaming a step on one side alone would keep the write from being
// sent.
Rows RunModeWrites() {
  return {Row("WorkModes", "工作模式写入失败,"),     Row("DoorLockTimes", "门禁设置写入失败,"),
          Row("SwipeIntervals", "打卡时间间隔设置写失败,"), Row("StatusLamps", "外设接口写入失败,"),
          Row("WorkPeriods", "工作时间段写入失败,"), Row("DeviceGroups", "设备分组标识写入失败,")};
}
// On firmware 4.05, for example, the first seven rows run and the two gated at 4.12 are left out
// silently.
Rows DisplayExReads() {
  return {Row("MonthNames", "月份显示设置读取失败,"),
          Row("WeekdayNames", "星期显示设置读取失败,"),
          Row("AmPmTexts", "上下午显示设置读取失败,"),
          Row("SchedulingTexts", "排班显示读取失败,"),
          Row("CardResultTexts", "打卡结果显示读取失败,"),
          Row("CardResultMode", "打卡结果显示读取失败,"),
          Row("Icons", "图标读取错误."),
          Gated(Row("PowerOnTexts", "上电字符串读取失败,"), StepGate::kVersion412),
          Gated(Row("LoginTexts", "上电字符串读取失败,"), StepGate::kVersion412)};
}
// The gates repeat those of DisplayExReads. An ungated write row whose read was skipped on old
// firmware would count as an unread step and fail the page.
Rows DisplayExWrites() {
  return {Row("MonthNames", "月份显示设置写入失败,"),
          Row("WeekdayNames", "星期显示设置写入失败,"),
          Row("AmPmTexts", "上下午显示设置写入失败,"),
          Row("SchedulingTexts", "排班显示写入失败,"),
          Row("CardResultTexts", "打卡结果显示写入失败,"),
          Row("CardResultMode", "打卡结果显示写入失败,"),
          Row("Icons", "图标设置失败."),
          Gated(Row("PowerOnTexts", "上电字符串设置失败"), StepGate::kVersion412),
          Gated(Row("LoginTexts", "上电字符串设置失败"), StepGate::kVersion412)};
}
// Unlike the other gated rows, this one sets gate_text. On firmware 4.04 the row fails with that
// text and code 11 instead of disappearing, so the user learns why nothing was read.
SetupRow InterfaceRead() {
  SetupRow row = Gated(Row("InterfaceParams", "读取失败"), StepGate::kVersion405);
  row.gate_text = QString::fromUtf8("该版本不允许");
  row.gate_code = 11;
  return row;
}
// Has no gate_text, so below 4.05 the write is skipped silently; only the read reports the
// version.
SetupRow InterfaceWrite() { return Gated(Row("InterfaceParams", "接口模块设置失败"), StepGate::kVersion405); }
// Both ring times and backlight periods report the same words on a failed write.
Rows RingAndBacklightWrites() {
  return {Row("RingTimes", "打铃时间写入失败,"), Row("BacklightPeriods", "打铃时间写入失败,")};
}
// Appends to its own copy of the first list, so the argument order is the run order. For
// tsWorkMode the nested calls give WorkModes, RingTimes, BacklightPeriods, WifiParams,
// InterfaceParams.
Rows Join(Rows a, const Rows& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Built once on first use. In each entry the outer braces make the SetupTable and the inner ones
// its row list; RunModeReads() and DisplayExReads() already return a list and take one pair.
// Sheets without an entry, such as tsInitSetup and tsSendMsg, read nothing.
const std::map<QString, Table>& ReadTables() {
  static const std::map<QString, Table> tables = {
      {"tsDisplaySetup", {{Row("DisplayScreens", "显示设置读取失败,")}}},
      {"tsRunMode", {RunModeReads()}},
      {"tsWorkMode",
       {{Row("WorkModes", "工作模式读取失败,"), Row("RingTimes", "打铃时间读取失败,"),
         Row("BacklightPeriods", "背光读取失败,"),
         Gated(Row("WifiParams", "读取设备WIFI参数失败,"), StepGate::kWifiVisible)}}},
      {"tsDisplaySetupEx", {DisplayExReads()}},
      {"tsClockRecordFmt",
       {{Row("RecordSaveFormat", "记录存储格式读取失败,"), Row("RecordReturnFormat", "记录返回格式读取失败,")}}},
      {"tsClockListCardFmt", {{Row("ListCardFormat", "记录存储格式读取失败,")}}},
      {"tsICCardSetup", {{Silent("CardParams")}}},
      {"tsInterfaceParam", {{InterfaceRead()}}},
      {"tsDoorSetup",
       {{Row("DoorTimeParams", "时间设置读取失败,"), Row("AutoTimeCorrection", "自动调整时间读取失败,"),
         Row("ReaderEntryType", "进出门类型读取失败,"), Row("DoorOpenKind", "开门方式读取失败,"),
         Row("RecordWarning", "记录预警值读取失败,"), Row("CardsToOpen", "开门卡组读取失败,"),
         Row("BacklightDisplayType", "显示屏背光读取失败,"),
         Row("DoorSwipeIntervals", "打卡时间间隔设置读取失败,")}}},
      {"tsTimeGroup",
       {{Row("TimePeriods", "时间段读取失败,"), Row("TimeGroups", "时间组读取失败,"),
         Row("WeekProperties", "星期属性读取失败,"), Row("DayProperties", "日属性读取失败,")}}},
      {"tsDoorWorkMode", {{Row("DoorMachineMode", "门禁机工作模式读取失败.")}}},
      {"tsFonts", {{Silent("DeviceLanguage")}}},
      {"tsConsumeSetup",
       {{Row("ConsumeModePrice", "消费模式读取失败,"), Row("ConsumeLimits", "最底消费金额读取失败,"),
         Row("ConsumePeriods", "消费时间段读取失败,"), Row("EnterpriseId", "读取企业ID失败,"),
         Row("ConsumeAuthMode", "读取消费认证模式失败,"), Row("OnlineCardMode", "联机交易读卡方式设置失败")}}},
      {"tsConsumeCardResult",
       {{Row("ConsumeCardResultTexts", "读取消费机打卡结果失败"), Row("ConsumeSounds", "读取消费机提示音控制失败"),
         Row("ConsumeRunMode", "读取消费机运行模式失败"), Row("ConsumeSwipeInterval", "读取消费机打卡时间间隔失败")}}},
      {"tsMenuAIDSetup", {{Row("MenuPrices", "读取消费菜单失败"), Row("AidData", "读取AID失败")}}},
      {"tsConsumeCardFormat",
       {{Silent("SelectCardType"), Row("CardFormatParams", "读取卡格式控制失败"),
         Row("CpuCardParams", "读取CPU卡参数失败")}}},
      {"tsConsumeRecordFmt",
       {{Row("ConsumeRecordSaveFormat", "读取卡记录存储格式失败"),
         Row("ConsumeRecordReturnFormat", "读取卡记录返回格式失败")}}},
      {"tsConsumeNameListFmt", {{Row("ConsumeNameListFormat", "读取名单存储格式失败")}}},
      {"tsTakePhoto",
       {{Row("PhotoStorage", "读取照片存储参数失败"), Row("PhotoType", "读取照片类型失败"),
         Row("LastPhoto", "读取照片失败")}}},
  };
  return tables;
}

const std::map<QString, Table>& WriteTables() {
  // The map is filled inside a lambda that runs once, because one row must be changed after it is
  // built and the finished map is const.
  static const std::map<QString, Table> tables = [] {
    std::map<QString, Table> t;
    t["tsRunMode"] = {RunModeWrites()};
    // The WiFi values are sent only where they were read: on a device that shows the WiFi group.
    t["tsWorkMode"] = {Join(Join({Row("WorkModes", "工作模式写入失败,")}, RingAndBacklightWrites()),
                            {Gated(Row("WifiParams", "设置WIFI参数失败"), StepGate::kWifiVisible), QuietInterfaceWrite()})};
    t["tsDisplaySetup"] = {{Row("DisplayScreens", "显示设置写入失败,")}};
    t["tsDisplaySetupEx"] = {DisplayExWrites()};
    SetupRow save = Row("RecordSaveFormat", "记录存储格式写入失败,");
    // When the save format fails, the return format is not sent after it. The page 4 table of
    // WriteTableOfPage has the same two rows without this flag and goes on.
    save.stops = true;
    // The return format's failure reads "读取" on purpose: that is the text hosts know.
    t["tsClockRecordFmt"] = {{save, Row("RecordReturnFormat", "记录返回格式读取失败,")}};
    t["tsClockListCardFmt"] = {{Row("ListCardFormat", "记录存储格式写入失败,")}};
    // The language is one value the user picks: it is sent whether or not it was read.
    t["tsFonts"] = {{Needs(Silent("DeviceLanguage"), {"-"})}};
    t["tsInterfaceParam"] = {{InterfaceWrite()}};
    t["tsDoorSetup"] = {{Row("DoorTimeParams", "时间设置设置失败,"), Row("AutoTimeCorrection", "自动调整时间设置失败,"),
                         Row("ReaderEntryType", "进出门类型设置失败,"), Row("DoorOpenKind", "开门方式设置失败,"),
                         Row("RecordWarning", "记录预警值设置失败,"), Row("CardsToOpen", "开门卡组设置失败,"),
                         Row("BacklightDisplayType", "背光方式设置失败,"),
                         Row("DoorSwipeIntervals", "打卡间隔设置失败,")}};
    t["tsTimeGroup"] = {{Row("TimePeriods", "时间段设置失败,"), Row("TimeGroups", "时间组设置失败,"),
                         Row("WeekProperties", "星期属性设置失败,"), Row("DayProperties", "日属性设置失败,")}};
    t["tsDoorWorkMode"] = {{Row("DoorMachineMode", "门禁机工作模式设置失败.")}};
    // One write covers the values of six read steps, so all six must have succeeded; if a single
    // one failed, nothing of the page is sent and the row's text is reported.
    t["tsConsumeSetup"] = {{Needs(Silent("ConsumeSettings", "消费设置写入失败,"),
                                  {"ConsumeModePrice", "ConsumeLimits", "ConsumePeriods", "EnterpriseId",
                                   "ConsumeAuthMode", "OnlineCardMode"})}};
    t["tsMenuAIDSetup"] = {{Needs(Silent("MenuAidSettings", "设置消费菜单和AID失败"), {"MenuPrices", "AidData"})}};
    // The reads of these steps are reported, but here the code of a failed call does not count.
    // The texts still appear when a row is left out for want of its read or refuses a value.
    t["tsConsumeCardResult"] = {{Silent("ConsumeCardResultTexts", "设置消费机打卡结果失败"),
                                 Silent("ConsumeSounds", "设置消费机提示音控制失败"),
                                 Silent("ConsumeRunMode", "设置消费机运行模式失败"),
                                 Silent("ConsumeSwipeInterval", "设置消费机打卡时间间隔失败")}};
    t["tsConsumeRecordFmt"] = {{Silent("ConsumeRecordReturnFormat", "设置卡记录返回格式失败"),
                                Silent("ConsumeRecordSaveFormat", "设置卡记录存储格式失败")}};
    t["tsConsumeNameListFmt"] = {{Silent("ConsumeNameListFormat", "设置名单存储格式失败")}};
    // CpuAuthMode has no read step of its own name; its value comes with CpuCardParams, so it
    // waits for that read.
    t["tsConsumeCardFormat"] = {{Silent("CardFormatParams", "设置卡格式控制失败"),
                                 Needs(Silent("CpuAuthMode", "设置CPU卡认证模式失败"), {"CpuCardParams"})}};
    // Of the three photo reads, only the type is written back.
    t["tsTakePhoto"] = {{Row("PhotoType", "设置照片类型失败")}};
    return t;
  }();
  return tables;
}

// The steps whose server methods reach old-protocol devices: the status lamp times, the lock
// time, the swipe intervals and the ring times. The other values of the pages have no
// old-protocol command behind the device server's methods.
const QStringList& OldProtocolSteps() {
  static const QStringList steps = {QStringLiteral("StatusLamps"), QStringLiteral("DoorLockTimes"),
                                    QStringLiteral("SwipeIntervals"), QStringLiteral("RingTimes")};
  return steps;
}

// One lasting object for unknown names, since the lookups return references and a temporary would
// be gone before the caller used it.
const Table& Empty() {
  static const Table empty{};
  return empty;
}

// Keeps 0 to highest and turns everything else into 6. With highest 5, page 7 becomes 6; with
// highest 7 it stays 7; -1 becomes 6 in both cases.
int NormalPage(int page, int highest) { return page >= 0 && page <= highest ? page : 6; }

}  // namespace

// Compares whole names, case included: "RingTimes" matches, "WorkModes" does not.
bool StepReachesOldProtocol(const QString& step) { return OldProtocolSteps().contains(step); }

QString NoSuchPageText() { return QString::fromUtf8("该设备没有此页设置,"); }

// IsClockClass, IsConsumptionClass and IsDoorClass all ask this switch, so a new model is added
// here. A code not listed, such as 60, is kOther, and its page 0 read has no rows.
DeviceClass ClassOfDevice(int32_t type) {
  switch (type) {
    case kModelK63: case kModelK91: case kModelK92: case kModelK93: case kModelK21:
      return DeviceClass::kClock;
    case kModelK57: case kModelK94:
      return DeviceClass::kConsumption;
    case kModelK95:
      return DeviceClass::kDoor;
    default:
      return DeviceClass::kOther;
  }
}

// The index of an entry is its page position, and AttachSetupModules sorts by it, so moving a line
// also changes the order in which the sheets are built.
const std::vector<SheetInfo>& SetupSheets() {
  static const std::vector<SheetInfo> sheets = {
      {"tsRunMode", "运行模式"},
      {"tsDisplaySetup", "显示设置"},
      {"tsWorkMode", "工作参数"},
      {"tsDisplaySetupEx", "扩展显示设置"},
      {"tsClockRecordFmt", "记录格式"},
      {"tsClockListCardFmt", "名单格式"},
      {"tsDoorSetup", "门禁机常用设置"},
      {"tsDoorWorkMode", "门禁机工作模式"},
      {"tsTimeGroup", "时间段设置"},
      {"tsInitSetup", "初始化设定"},
      {"tsFonts", "字库管理"},
      {"tsSendMsg", "发送实时消息"},
      {"tsInterfaceParam", "接口模块参数"},
      {"tsConsumeSetup", "消费设置"},
      {"tsMenuAIDSetup", "菜单和AID设置"},
      {"tsConsumeRecordFmt", "刷卡记录格式"},
      {"tsICCardSetup", "刷卡"},
      {"tsConsumeNameListFmt", "名单存储格式"},
      {"tsConsumeCardResult", "运行模式和打卡结果"},
      {"tsConsumeCardFormat", "卡格式控制"},
      {"tsTakePhoto", "拍照考勤设置"},
  };
  return sheets;
}

// The -1 for an unknown name sorts ahead of position 0 in AttachSetupModules, where such a module
// is then skipped.
int SheetPosition(const QString& sheet) {
  const auto& sheets = SetupSheets();
  for (size_t i = 0; i < sheets.size(); ++i)
    if (sheet == QLatin1String(sheets[i].name)) return static_cast<int>(i);
  return -1;
}

// Keys sit at even indexes and values at odd ones, so the loop steps by two and never takes a
// value for a key. On an empty cache, ("a", "1") stores "A", "1"; a later ("A", "2") changes the
// second line to "2".
void SettingCache::Remember(const QString& key, const QString& value) {
  const QString upper = key.toUpper();
  for (qsizetype i = 0; i < lines_.size(); i += 2) {
    if (lines_[i] != upper) continue;
    // A key on the last line has no value line yet; the value is appended then, as an assignment
    // would go past the end.
    if (i + 1 < lines_.size())
      lines_[i + 1] = value;
    else
      lines_ << value;
    return;
  }
  // Both lines are added together, which keeps the even and odd positions in step for later
  // searches.
  lines_ << upper << value;
}

// After Remember("ring", "08:00"), asking for "RING" with "08:00" gives true and with "8:00"
// false. An unknown key gives false, so a value never read or sent counts as changed.
bool SettingCache::IsUnchanged(const QString& key, const QString& value) const {
  const QString upper = key.toUpper();
  for (qsizetype i = 0; i < lines_.size(); i += 2)
    if (lines_[i] == upper) return i + 1 < lines_.size() && lines_[i + 1] == value;
  return false;
}

// Uses find because the map is const. The sheet name must match exactly, case included.
const SetupTable& ReadTableOf(const QString& sheet) {
  auto it = ReadTables().find(sheet);
  return it == ReadTables().end() ? Empty() : it->second;
}

// A sheet may have reads and no writes: tsICCardSetup has a read row but yields the empty table
// here.
const SetupTable& WriteTableOf(const QString& sheet) {
  auto it = WriteTables().find(sheet);
  return it == WriteTables().end() ? Empty() : it->second;
}

// All the tables are static, so the returned reference stays valid. The device type matters for
// page 0 only, where model 63 gets the run mode rows, model 57 the single display row and model 95
// nothing.
const SetupTable& ReadTableOfPage(int page, int32_t device_type) {
  static const Table clock_run{RunModeReads()};
  // A consumption device's page 0 reads the text of display screen 1 and drops it.
  static const Table consume_run{{Row("DisplayScreenOne", "显示设置读取失败,")}};
  static const Table nothing{};
  static const Table ring{{Row("RingTimes", "打铃时间读取失败,"), Row("BacklightPeriods", "背光读取失败,")}};
  static const Table display{{Row("DisplayScreens", "显示设置读取失败,")}};
  static const Table display_ex{DisplayExReads()};
  static const Table formats{{Row("RecordSaveFormat", "记录存储格式读取失败,"),
                              Row("RecordReturnFormat", "记录返回格式读取失败,"),
                              Row("ListCardFormat", "记录存储格式读取失败,")}};
  static const Table interface_params{{InterfaceRead()}};
  // The limit is 5 because reading has no language page: 6, 7 and every number out of range end in
  // the default branch, the interface parameters.
  switch (NormalPage(page, 5)) {
    case 0:
      if (IsClockClass(device_type)) return clock_run;
      if (IsConsumptionClass(device_type)) return consume_run;
      return nothing;
    case 1: return ring;
    case 2: return display;
    case 3: return display_ex;
    case 4: return formats;
    case 5: return nothing;
    default: return interface_params;
  }
}

// Takes no device type, so page 0 gives the run mode rows for a consumption model too; whether
// they are sent then rests on their reads having succeeded.
const SetupTable& WriteTableOfPage(int page) {
  static const Table run{RunModeWrites()};
  // Page 1 also sends the interface parameters, without the version gate and unreported.
  static const Table ring{Join(RingAndBacklightWrites(), {QuietInterfaceWrite()})};
  static const Table display{{Row("DisplayScreens", "显示设置写入失败,")}};
  static const Table display_ex{DisplayExWrites()};
  static const Table formats{{Row("RecordSaveFormat", "记录存储格式写入失败,"),
                              Row("RecordReturnFormat", "记录返回格式读取失败,"),
                              Row("ListCardFormat", "记录存储格式写入失败,")}};
  static const Table nothing{};
  static const Table language{{Needs(Silent("DeviceLanguage"), {"-"})}};
  static const Table interface_params{{InterfaceWrite()}};
  // The limit is 7 here, so page 7 reaches the language row, while 6, 8 or -1 fall to the
  // interface parameters.
  switch (NormalPage(page, 7)) {
    case 0: return run;
    case 1: return ring;
    case 2: return display;
    case 3: return display_ex;
    case 4: return formats;
    case 5: return nothing;
    case 7: return language;
    default: return interface_params;
  }
}

QStringList AllStepNames(StepKind kind) {
  QStringList names;
  // A step found in several tables, such as WorkModes in tsRunMode and tsWorkMode, is listed once.
  auto add = [&](const SetupTable& t) {
    for (const SetupRow& r : t.rows)
      if (!names.contains(r.step)) names << r.step;
  };
  for (const auto& [sheet, table] : kind == StepKind::kRead ? ReadTables() : WriteTables()) add(table);
  // The page tables are added because they can name steps that the sheet tables lack. Model 63
  // stands for the clock class on page 0.
  for (int page = 0; page <= 7; ++page)
    add(kind == StepKind::kRead ? ReadTableOfPage(page, kModelK63) : WriteTableOfPage(page));
  // Page 0 of a consumption model is the only place that names DisplayScreenOne; without this line
  // Unregistered could not report it.
  if (kind == StepKind::kRead) add(ReadTableOfPage(0, kModelK57));
  names.sort();
  return names;
}

// Read and write code of one step are separate entries. Registering the same step and kind again
// replaces the earlier code, so the module attached later wins.
void SetupSteps::Register(StepKind kind, const QString& step, StepBody body, StepOptions options) {
  steps_[{step, kind}] = {std::move(body), options};
}

// An entry whose body is empty counts as not registered, the same test that Run makes.
bool SetupSteps::Has(StepKind kind, const QString& step) const {
  auto it = steps_.find({step, kind});
  return it != steps_.end() && it->second.body;
}

int32_t SetupSteps::Run(StepKind kind, const QString& step) const {
  auto it = steps_.find({step, kind});
  // This 0 cannot be told from a 0 returned by the step's own call; Has tells the two apart.
  if (it == steps_.end() || !it->second.body) return 0;
  const CallResult call = it->second.body();
  // The options matter only once the body has run. With the defaults, a raised call becomes -1;
  // with raised_is_member_error it leaves here as an exception that the caller must handle.
  return it->second.options.raised_is_member_error ? ThrowIfRaised(call)
                                                   : StepCode(call, it->second.options.failure_value);
}

// Looks at one kind per call, so a step with read code but no write code shows up only when asked
// for kWrite. The result is sorted, as AllStepNames is.
QStringList SetupSteps::Unregistered(StepKind kind) const {
  QStringList missing;
  for (const QString& step : AllStepNames(kind))
    if (!Has(kind, step)) missing << step;
  return missing;
}

// The list is taken by value, so sorting leaves the static list of SetupPageModules as it is.
void AttachSetupModules(TFDevSetup& control, std::vector<SetupPageModule> modules) {
  // The sort must be stable: tsConsumeCardFormat has two modules at the same position, 19, and the
  // list editors have to stay behind the card format sheet. The other consumption sheets, at 13,
  // 14, 15, 17 and 18, are attached before both.
  std::stable_sort(modules.begin(), modules.end(), [](const SetupPageModule& a, const SetupPageModule& b) {
    return SheetPosition(QString::fromLatin1(a.sheet)) < SheetPosition(QString::fromLatin1(b.sheet));
  });
  for (const SetupPageModule& module : modules) {
    QWidget* sheet = control.pages()->Sheet(QString::fromLatin1(module.sheet));
    if (sheet == nullptr || module.attach == nullptr) continue;
    // This object lives only for the attach call. Step code and hooks that run later must not keep
    // a reference to it; they can hold a copy or the control.
    SetupSheet setup(control, sheet);
    module.attach(setup);
  }
}

// Sheets are filled in page order, so during attach a sheet of a later position exists but is not
// built yet. The result can be null for an unknown name.
QWidget* SetupSheet::OtherSheet(const QString& name) const { return control_.pages()->Sheet(name); }
// The name must equal a row's step name exactly, or the tables will never lead to this code.
void SetupSheet::RegisterRead(const QString& step, StepBody body, StepOptions options) {
  control_.steps().Register(StepKind::kRead, step, std::move(body), options);
}
void SetupSheet::RegisterWrite(const QString& step, StepBody body, StepOptions options) {
  control_.steps().Register(StepKind::kWrite, step, std::move(body), options);
}
void SetupSheet::OnDestroy(std::function<void()> hook) { control_.AddDestroyHook(std::move(hook)); }
void SetupSheet::OnCheckModel(std::function<void(int32_t)> hook) { control_.AddCheckModelHook(std::move(hook)); }
// This and the getters below ask the control at each call and store nothing here, so step code
// that runs after a change of device gets the current values.
int32_t SetupSheet::DevId() const { return control_.devId(); }
double SetupSheet::DeviceVersion() const { return control_.deviceVersion(); }
SettingCache& SetupSheet::Cache() const { return control_.cache(); }
ServerWrappers& SetupSheet::Server() const { return control_.server(); }
IUiServices& SetupSheet::Ui() const { return control_.ui(); }

}  // namespace qv::controls
