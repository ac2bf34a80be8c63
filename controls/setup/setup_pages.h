// The pages of the setup control: which sheets there are, which steps each sheet reads and
// writes (by sheet name, and by the fixed page numbers of ReadPageSetup/WritePageSetup), the
// cache of last-read values, and the way a sheet's own file joins the control.
//
// The step tables are written once, here and in setup_pages.cpp: a row names a step, its
// failure text, whether a failure is reported, and the gate it needs (firmware 4.05 or 4.12 on
// the version of the last successful OpenDevice, or the WiFi group being shown). The code of a
// step is registered by its step name, by the file of the sheet it belongs to; a step that no
// file has registered is skipped (SetupSteps::Unregistered lists them).
//
// A sheet's file joins by one line in setup_page_list.cpp (a SetupPageModule). At creation the
// control runs every module's `attach` in page order with a SetupSheet: the sheet's widget to
// build its widgets and actions into (BuildPageOn of forms.h, or its own layout), the
// registration of its steps, the control's state (Dev_id, the device version, the cache, the
// wrappers, the UI services) and hooks for destruction and for CheckModel.
//
// A read step that succeeds remembers what it read in the SettingCache. A write step first asks
// IsUnchanged for the values it would send and succeeds without a call when all are unchanged;
// when its call succeeds it remembers what it sent, so writing back the value read first after
// writing another one is sent again. Whether the last read of each step succeeded is kept per
// step: the write of a step is not sent unless its read step succeeded since creation or the last
// change of Dev_id, so a failed read never makes a write send a form's initial values. A write
// left out that way is a failure of the page (its failure text, the read's code); only the
// interface parameters, which go out with tsWorkMode when tsInterfaceParam was read, are left out
// quietly. A step that refuses a value the device cannot hold says why (TFDevSetup::
// ExplainStepFailure); that text follows the row's failure text, also on rows not reported.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "controls/device_server.h"
#include "controls/page_pattern.h"

namespace qv::controls {

class TFDevSetup;
class PageControl;
struct ServerWrappers;
class IUiServices;

// Device model codes and their classes.
inline constexpr int32_t kModelK21 = 21;
inline constexpr int32_t kModelK57 = 57;
inline constexpr int32_t kModelK63 = 63;
inline constexpr int32_t kModelK91 = 91;
inline constexpr int32_t kModelK92 = 92;
inline constexpr int32_t kModelK93 = 93;
inline constexpr int32_t kModelK94 = 94;
inline constexpr int32_t kModelK95 = 95;
enum class DeviceClass { kClock, kConsumption, kDoor, kOther };
DeviceClass ClassOfDevice(int32_t device_type);
inline bool IsClockClass(int32_t type) { return ClassOfDevice(type) == DeviceClass::kClock; }
inline bool IsConsumptionClass(int32_t type) { return ClassOfDevice(type) == DeviceClass::kConsumption; }
inline bool IsDoorClass(int32_t type) { return ClassOfDevice(type) == DeviceClass::kDoor; }

// The sheets of the page control PC1, in page order (position = index).
struct SheetInfo {
  const char* name;
  const char* caption;
};
const std::vector<SheetInfo>& SetupSheets();
// The position of a sheet, -1 for an unknown name.
int SheetPosition(const QString& sheet);

// Last-read values: alternately an upper-cased key and its value.
class SettingCache {
 public:
  // The key upper-cased; an existing key gets the new value, else key and value are appended.
  void Remember(const QString& key, const QString& value);
  // True when the cache holds the upper-cased key, a line follows it and that line equals the
  // value exactly (case-sensitive).
  bool IsUnchanged(const QString& key, const QString& value) const;
  void Clear() { lines_.clear(); }
  const QStringList& Lines() const { return lines_; }

 private:
  QStringList lines_;
};

// What a row needs before it runs.
enum class StepGate {
  kNone,
  kVersion405,   // the device version is at least 4.05
  kVersion412,   // the device version is at least 4.12
  kWifiVisible,  // the WiFi group grp2 is shown
};

// One row of a step table.
struct SetupRow {
  QString step;            // the step's name, under which its code is registered
  QString failure_text;    // appended when it fails (reported rows), is left out or refuses a value
  bool reported = true;    // whether the code of its call counts
  bool unread_is_quiet = false;  // write rows: left out without a failure when their reads did not succeed
  StepGate gate = StepGate::kNone;
  // Below the gate's version: when `gate_text` is set the row fails with it and `gate_code`;
  // otherwise the row is left out silently.
  QString gate_text;
  int32_t gate_code = 0;
  bool stops = false;      // a failure ends the page's remaining rows
  // Write rows: the read steps that must have succeeded for the write to be sent (empty: the
  // read step of the same name). A write row with no read step at all lists "-" (always sent).
  QStringList needs;
};

// A page's rows.
struct SetupTable {
  std::vector<SetupRow> rows;
};

// Whether the device server reaches an old-protocol device for a step's values (the device API
// sends them in the old protocol); every other step is answered 11 there, the device has no such
// values.
bool StepReachesOldProtocol(const QString& step);
// What a page whose steps reach none of an old-protocol device's values reports there, with
// code 11, at once and without a call.
QString NoSuchPageText();

// The read and write tables by sheet name; an unknown name has no rows.
const SetupTable& ReadTableOf(const QString& sheet);
const SetupTable& WriteTableOf(const QString& sheet);
// The read and write tables by the page numbers of ReadPageSetup/WritePageSetup (0-7; any other
// number is 6). Page 0's read depends on the device class.
const SetupTable& ReadTableOfPage(int page, int32_t device_type);
const SetupTable& WriteTableOfPage(int page);
// Every step name in any table, read and write.
QStringList AllStepNames(StepKind kind);

// How a registered step treats a raised server call.
struct StepOptions {
  int32_t failure_value = -1;
  bool raised_is_member_error = false;
};

// The step code of a control, by step name.
class SetupSteps {
 public:
  void Register(StepKind kind, const QString& step, StepBody body, StepOptions options = {});
  bool Has(StepKind kind, const QString& step) const;
  // Runs one step: its code (the call's code, or the failure value when raised); throws
  // RaisedError for raised_is_member_error. An unregistered step gives 0 and runs nothing.
  int32_t Run(StepKind kind, const QString& step) const;
  // The step names of the tables that nothing registered.
  QStringList Unregistered(StepKind kind) const;

 private:
  struct Entry {
    StepBody body;
    StepOptions options;
  };
  std::map<std::pair<QString, StepKind>, Entry> steps_;
};

// What a sheet's file gets at creation.
class SetupSheet {
 public:
  SetupSheet(TFDevSetup& control, QWidget* sheet) : control_(control), sheet_(sheet) {}
  TFDevSetup& control() const { return control_; }
  // The sheet's widget in PC1 (empty, without a layout, when the module is attached).
  QWidget* sheet() const { return sheet_; }
  // A sheet by name (for the few widgets one page places on another, e.g. grp2 on tsWorkMode).
  QWidget* OtherSheet(const QString& name) const;

  void RegisterRead(const QString& step, StepBody body, StepOptions options = {});
  void RegisterWrite(const QString& step, StepBody body, StepOptions options = {});
  // Run in reverse page order when the control is destroyed (before OnDestroy).
  void OnDestroy(std::function<void()> hook);
  // Run after CheckModel has chosen the page set, with the device type.
  void OnCheckModel(std::function<void(int32_t)> hook);

  int32_t DevId() const;
  double DeviceVersion() const;
  SettingCache& Cache() const;
  ServerWrappers& Server() const;
  IUiServices& Ui() const;

 private:
  TFDevSetup& control_;
  QWidget* sheet_;
};

// A sheet's file: the sheet it builds and its attach function.
struct SetupPageModule {
  const char* sheet;
  void (*attach)(SetupSheet&);
};
// setup_page_list.cpp: one line per sheet file; run in page order whatever the list's order.
const std::vector<SetupPageModule>& SetupPageModules();
// Attaches the modules to the control's sheets in page order (the control does so at creation
// with SetupPageModules()); a module of an unknown sheet is left out.
void AttachSetupModules(TFDevSetup& control, std::vector<SetupPageModule> modules);

}  // namespace qv::controls
