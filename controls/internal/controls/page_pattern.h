// The pattern every page of the controls follows.
//
// A page is data: a table of named widgets (object name, kind, label, setting key or none, pick
// list) and two step tables, read and write (step name, failure text, reported or not). A page
// registers its steps by sheet name in a StepDispatcher, binding each row of its tables to a
// body. A member then runs a sheet's steps in order into an Outcome and hands that to the host
// as Result and ErrMsg.
//
// One step is always the same chain:
//   body: the member's own values -> one wrapper call -> on success the widgets are filled
//   -> StepCode (a raised call gives the step's failure value) or ThrowIfRaised (a raised call
//      becomes the member's error), as the row says
//   -> BeepResult, for the rows that beep
//   -> Outcome (the failure text appended and the code kept, for reported rows)
//   -> the member: Outcome -> Result / ErrMsg.
//
// The widgets of a page are built from its table by the form makers (forms.h), which also read
// and set a widget's value by its kind and tell when the user edited a sheet.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "controls/control_helpers.h"
#include "controls/device_server.h"
#include "uiservices/ui_services.h"

namespace qv::controls {

enum class WidgetKind {
  kEdit,        // text; `max` characters at most (0: no bound); `masked` shows '*'
  kGbkEdit,     // text whose GBK form is at most `max` bytes; a character is never cut
  kCheck,       // Boolean
  kRadioGroup,  // index of the chosen button (-1: none); buttons from `picks`' texts
  kComboIndex,  // index of the chosen item (-1: none); items from `picks`' texts
  kComboKey,    // key value of the chosen item; items and keys from `picks`
  kSpin,        // integer in `min`..`max`
};

struct PickItem {
  int32_t key = 0;  // by-key combos: the value the device exchanges; otherwise unused
  QString text;
};
using PickList = std::vector<PickItem>;

// One widget of a page's table; the optional parts are set by chaining:
//   WidgetSpec("edPwd11", WidgetKind::kEdit, "管理卡密码:").Max(6).Masked().Note("(限定6位)")
struct WidgetSpec {
  WidgetSpec(QString object_name, WidgetKind widget_kind, QString label_text = {})
      : name(std::move(object_name)), kind(widget_kind), label(std::move(label_text)) {}
  WidgetSpec& Key(QString key) { setting_key = std::move(key); return *this; }
  WidgetSpec& Picks(PickList list) { picks = std::move(list); return *this; }
  WidgetSpec& Max(int value) { max = value; return *this; }
  WidgetSpec& Range(int low, int high) { min = low; max = high; return *this; }
  WidgetSpec& Masked() { masked = true; return *this; }
  WidgetSpec& Note(QString text) { note = std::move(text); return *this; }

  QString name;         // the widget's object name
  WidgetKind kind = WidgetKind::kEdit;
  QString label;        // shown before the widget (a check box or radio group shows it on itself)
  QString setting_key;  // the value's key in a setting cache; empty: none
  PickList picks;
  int max = 0;
  int min = 0;
  bool masked = false;
  QString note;         // shown after the widget ("(限定6位)")
};

// How a step treats a raised server call.
enum class RaisedCall {
  kFailureValue,  // the step reports its own failure value (StepCode)
  kMemberError,   // the member fails with the call's HRESULT (ThrowIfRaised)
};

// One row of a step table; the optional parts are set by chaining:
//   StepSpec("ReadManagerCard", "第1组管理卡读取失败.").RaisedIsMemberError()
struct StepSpec {
  StepSpec(QString step_name, QString failure) : name(std::move(step_name)), failure_text(std::move(failure)) {}
  StepSpec& NotReported() { reported = false; return *this; }
  StepSpec& RaisedIsMemberError() { raised = RaisedCall::kMemberError; return *this; }
  StepSpec& FailureValue(int32_t value) { raised = RaisedCall::kFailureValue; failure_value = value; return *this; }
  StepSpec& Beeps() { beeps = true; return *this; }
  StepSpec& Stops() { stops = true; return *this; }

  QString name;
  QString failure_text;   // appended to the outcome when the step fails
  bool reported = true;   // false: a failure changes neither the text nor the result
  RaisedCall raised = RaisedCall::kFailureValue;
  int32_t failure_value = -1;  // the code of a raised call under kFailureValue
  bool beeps = false;     // BeepResult with the step's code
  bool stops = false;     // a failure ends the sheet's remaining steps
};

struct PageSpec {
  QString sheet;    // the sheet's object name
  QString caption;  // its tab text
  std::vector<WidgetSpec> widgets;
  std::vector<StepSpec> read_steps;
  std::vector<StepSpec> write_steps;
};

enum class StepKind { kRead, kWrite };

// A step's body: gathers the member's values, makes its one server call (or a local check that
// gives a code), fills the widgets when it succeeded, and gives the call's result.
using StepBody = std::function<CallResult()>;

class StepDispatcher {
 public:
  // Steps of a sheet run in the order they were registered.
  void Register(const QString& sheet, StepKind kind, StepSpec spec, StepBody body);
  // Registers every row of the page's two tables; `bind` gives each row's body.
  void RegisterPage(const PageSpec& page, const std::function<StepBody(StepKind, const StepSpec&)>& bind);

  bool Has(const QString& sheet, StepKind kind) const;
  // The sheets with steps, in the order they were first registered.
  QStringList Sheets() const { return order_; }
  // The rows registered for a sheet (empty when none).
  std::vector<StepSpec> Steps(const QString& sheet, StepKind kind) const;

  // Runs the sheet's steps in order into `outcome`, each through the chain above. False when the
  // sheet has no steps of that kind (nothing ran). A step of kMemberError whose call was raised
  // throws RaisedError out of here, to the member's Guard.
  bool Run(const QString& sheet, StepKind kind, Outcome& outcome, IUiServices& ui) const;

 private:
  struct Registered {
    StepSpec spec;
    StepBody body;
  };
  using Key = std::pair<QString, StepKind>;
  std::map<Key, std::vector<Registered>> steps_;
  QStringList order_;
};

// The code a step's call gives under its row: StepCode or ThrowIfRaised, then BeepResult.
int32_t FinishStep(const StepSpec& spec, const CallResult& call, IUiServices& ui);

// Read marks and edit marks of a control's sheets. A sheet counts as touched once it has been read
// from the device or edited by the user since creation or the last Reset (a new Dev_id).
class SheetMarks {
 public:
  void MarkRead(const QString& sheet) { read_[sheet] = true; }
  void MarkEdited(const QString& sheet) { edited_[sheet] = true; }
  bool Read(const QString& sheet) const { return Get(read_, sheet); }
  bool Edited(const QString& sheet) const { return Get(edited_, sheet); }
  bool Touched(const QString& sheet) const { return Read(sheet) || Edited(sheet); }
  void Reset() {
    read_.clear();
    edited_.clear();
  }

 private:
  static bool Get(const std::map<QString, bool>& m, const QString& sheet) {
    auto it = m.find(sheet);
    return it != m.end() && it->second;
  }
  std::map<QString, bool> read_;
  std::map<QString, bool> edited_;
};

}  // namespace qv::controls
