/*
 * Runs the setup screen of one device: it reads the model, shows the sheets of its class, and
 * moves values between sheets and device by running tables of steps. Page reads and writes all end
 * in RunTable, which keeps the last code of each read step in read_codes_; a write row is sent
 * only when the reads it needs gave 0, unless it needs none. WriteSetup also goes by the per-sheet
 * marks that ReadPageByName sets. Closing sits in destructors of local structs, so early returns
 * and exceptions close the device too. While selecting_ is set, a tab change starts no read.
 */
#include "setup/fdevsetup.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/control_helpers.h"
#include "controls/server_wrappers.h"

namespace qv::controls {
namespace {

// OpenDevice's protocol kinds of the old protocol; 0 is unknown, 4 the current protocol.
constexpr int32_t kOldProtocolKind = 1;
constexpr int32_t kLastOldProtocolKind = 3;
// The code of a page the device does not have, as the device server answers a method it lacks.
constexpr int32_t kNotSupportedByDevice = 11;

// The sheets each device class shows.
QStringList PagesOfClass(DeviceClass device_class) {
  switch (device_class) {
    case DeviceClass::kDoor:
      return {"tsDoorSetup", "tsTimeGroup", "tsFonts", "tsInitSetup", "tsDoorWorkMode", "tsICCardSetup"};
    case DeviceClass::kConsumption:
      return {"tsDisplaySetup",    "tsDisplaySetupEx",   "tsRunMode",          "tsWorkMode",
              "tsConsumeSetup",    "tsMenuAIDSetup",     "tsConsumeCardFormat", "tsConsumeRecordFmt",
              "tsConsumeNameListFmt", "tsConsumeCardResult", "tsFonts",         "tsInitSetup",
              "tsICCardSetup"};
    // Both classes leave the switch for the list below, so a device of class kOther gets the
    // clock's sheets.
    case DeviceClass::kClock:
    case DeviceClass::kOther:
      break;
  }
  return {"tsDisplaySetup",     "tsDisplaySetupEx", "tsRunMode", "tsWorkMode", "tsClockRecordFmt",
          "tsClockListCardFmt", "tsICCardSetup",    "tsInitSetup", "tsFonts",  "tsInterfaceParam"};
}

}  // namespace

TFDevSetup::TFDevSetup(const ControlContext& context, QWidget* parent)
    : ControlFrame(*FindControlClass(QStringLiteral("FDevSetup")), context, parent) {
  LoadLanguageSetting();
  pc1_ = new PageControl(QStringLiteral("PC1"), form());
  auto* layout = new QVBoxLayout(form());
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(pc1_);
  // Adding the first tab already changes the current index. The flag stays set, and the change
  // handler is connected only after the sheets are complete, so building the screen reads nothing
  // from the device.
  selecting_ = true;
  for (const SheetInfo& info : SetupSheets())
    pc1_->AddSheet(QString::fromLatin1(info.name), QString::fromUtf8(info.caption));
  // The real-time message sheet is never shown.
  pc1_->setTabVisible(SheetPosition(QStringLiteral("tsSendMsg")), false);
  // Both groups must exist before AttachSetupModules, because the sheets' files fill and place
  // them.
  grp1_ = new QGroupBox(QString::fromUtf8("扇区目录"), pc1_->Sheet(QStringLiteral("tsICCardSetup")));
  grp1_->setObjectName(QStringLiteral("grp1"));
  grp2_ = new QGroupBox(QString::fromUtf8("WIFI设置"), pc1_->Sheet(QStringLiteral("tsWorkMode")));
  grp2_->setObjectName(QStringLiteral("grp2"));

  // The sheets' files, in page order.
  AttachSetupModules(*this, SetupPageModules());
  pc1_->setCurrentIndex(0);
  selecting_ = false;
  ConnectHandler(pc1_, &QTabWidget::currentChanged, this, QStringLiteral("PC1Change"),
                 [this] { PageChanged(pc1_->currentIndex()); });
  setMinimumSize(640, 420);
}

// The hooks run in the order they were added, while the members and child widgets still exist.
TFDevSetup::~TFDevSetup() {
  for (auto& hook : destroy_hooks_) RunHandler(QStringLiteral("FormDestroy"), hook);
}

void TFDevSetup::setDevId(int id) {
  if (id != dev_id_) {
    device_type_ = 0;
    old_protocol_ = false;
    // With the codes gone, a write row that needs a read gets kNotRead until that step has run for
    // the new device, so the former device's values are not sent to it.
    read_codes_.clear();
  }
  dev_id_ = id;
}

bool TFDevSetup::TabVisible(int position) const { return pc1_->isTabVisible(position); }
// Hiding the shown tab moves to another one: that is the control's own change, not the user's.
void TFDevSetup::SetTabVisible(int position, bool visible) {
  // The former value is put back instead of false, so a call made while the flag is already set
  // does not end the outer caller's protection.
  const bool before = selecting_;
  selecting_ = true;
  pc1_->setTabVisible(position, visible);
  selecting_ = before;
}

int TFDevSetup::PageReadMark(const QString& sheet) const {
  auto it = marks_.find(sheet);
  return it == marks_.end() ? 0 : it->second;
}

// A step that never ran counts the same as one that failed.
bool TFDevSetup::StepReadOk(const QString& step) const {
  auto it = read_codes_.find(step);
  return it != read_codes_.end() && it->second == 0;
}

void TFDevSetup::SelectSheet(int position) {
  const bool before = selecting_;
  selecting_ = true;
  pc1_->setCurrentIndex(position);
  selecting_ = before;
}

int32_t TFDevSetup::OpenDevice() {
  int32_t value1 = 0, protocol_kind = 0;
  double version = 0.0;
  QString text;
  const int32_t code = ThrowIfRaised(server().Dev.OpenDevice(dev_id_, value1, version, protocol_kind, text));
  // A failed open keeps the version and protocol of the last successful one. Kind 0, unknown, is
  // handled like the current protocol 4.
  if (code == 0) {
    device_version_ = version;
    old_protocol_ = protocol_kind >= kOldProtocolKind && protocol_kind <= kLastOldProtocolKind;
  }
  return code;
}

void TFDevSetup::CloseDevice() { server().Dev.CloseDevice(dev_id_); }

// Each row passes the protocol, the gate, the registered step and, for a write, its reads before
// it runs. A failure does not end the table unless the row has stops set, so one bad value does
// not hold back the rest.
void TFDevSetup::RunTable(const SetupTable& table, StepKind kind, Outcome& outcome) {
  // An old-protocol device has only some pages' values: the others fail at once, the rows of a
  // page it has in part that it lacks are left out.
  const auto reaches_old = [](const SetupRow& row) { return StepReachesOldProtocol(row.step); };
  // The test for an empty table is needed because none_of is true for no rows: without it a page
  // without steps would fail with code 11.
  if (old_protocol_ && !table.rows.empty() && std::none_of(table.rows.begin(), table.rows.end(), reaches_old)) {
    outcome.Fail(kNotSupportedByDevice, NoSuchPageText());
    return;
  }
  for (const SetupRow& row : table.rows) {
    if (old_protocol_ && !reaches_old(row)) continue;
    bool open = true;
    switch (row.gate) {
      case StepGate::kNone: break;
      case StepGate::kVersion405: open = VersionAtLeast(4.05, device_version_); break;
      case StepGate::kVersion412: open = VersionAtLeast(4.12, device_version_); break;
      case StepGate::kWifiVisible: open = grp2_shown_; break;
    }
    if (!open) {
      // A closed gate is a failure only on a read whose row has a text; otherwise the row is
      // passed over without a message.
      if (kind == StepKind::kRead && !row.gate_text.isEmpty()) outcome.Fail(row.gate_code, row.gate_text);
      continue;
    }
    // A read step without registered code leaves no entry in read_codes_, so a write that needs it
    // ends as kNotRead.
    if (!steps_.Has(kind, row.step)) continue;
    if (kind == StepKind::kWrite) {
      // Values that were not read are not sent: the form would overwrite the device with what it
      // showed before. That is a failure of the page, not a success.
      const int32_t unread = UnreadCode(row);
      if (unread != 0) {
        // A quiet row is still not sent; only its failure goes unrecorded.
        if (!row.unread_is_quiet) outcome.Fail(unread, row.failure_text);
        continue;
      }
    }
    // An explanation left by an earlier step must not be added to this row's failure.
    step_explanation_.clear();
    const int32_t code = steps_.Run(kind, row.step);
    // Failures are stored too, so a failed read after a good one blocks the write again.
    if (kind == StepKind::kRead) read_codes_[row.step] = code;
    if (code != 0 && !step_explanation_.isEmpty()) {
      outcome.Fail(code, row.failure_text + step_explanation_);
      step_explanation_.clear();
      if (row.stops) break;
      continue;
    }
    if (outcome.Step(code, row.failure_text, row.reported) && row.stops) break;
  }
}

int32_t TFDevSetup::UnreadCode(const SetupRow& row) const {
  // A row that names no needs depends on the read step of its own name; a single "-" means no read
  // is required. The first unmet need decides: with reads A = 0 and B = 5 the result is 5, and
  // with A never run it is -1, whatever B gave.
  const QStringList needs = row.needs.isEmpty() ? QStringList{row.step} : row.needs;
  if (needs == QStringList{QStringLiteral("-")}) return 0;
  for (const QString& step : needs) {
    auto it = read_codes_.find(step);
    if (it == read_codes_.end()) return kNotRead;
    if (it->second != 0) return it->second;
  }
  return 0;
}

int32_t TFDevSetup::ReadPageByName(const QString& sheet, QString& text) {
  text.clear();
  Outcome outcome;
  // The mark is set even when steps fail or throw, so returning to the tab does not repeat the
  // read. Writing stays guarded row by row through read_codes_.
  struct Finish {
    TFDevSetup* self;
    const QString& sheet;
    ~Finish() {
      self->CloseDevice();
      self->marks_[sheet] = 1;
    }
  } finish{this, sheet};
  RunTable(ReadTableOf(sheet), StepKind::kRead, outcome);
  text = outcome.text();
  return outcome.result();
}

// The caller must have opened the device: WriteSetup opens it once for all its pages and closes it
// at the end.
int32_t TFDevSetup::WritePageByName(const QString& sheet, QString& text) {
  text.clear();
  Outcome outcome;
  RunTable(WriteTableOf(sheet), StepKind::kWrite, outcome);
  text = outcome.text();
  return outcome.result();
}

void TFDevSetup::PageChanged(int index) {
  if (selecting_ || index < 0) return;
  const QString sheet = pc1_->widget(index)->objectName();
  // Only an unmarked sheet is read, so values edited on a sheet survive leaving it and coming
  // back.
  if (PageReadMark(sheet) != 0) return;
  QString text;
  if (ReadPageByName(sheet, text) != 0) emit OnPageChangeError(true, text);
}

MemberStatus TFDevSetup::ReadSetup(QString& ErrMsg, int& Result) {
  return Guard([&] {
    ErrMsg.clear();
    Result = 0;
    // Emptied before anything can fail, so an export after a failed read does not hold older
    // values.
    cache_.Clear();
    if (device_type_ == 0) {
      int model_result = 0;
      const MemberStatus checked = CheckModel(model_result);
      // CheckModel has its own Guard and hands back a status; it is thrown again here so that the
      // outer Guard reports it as this member's error.
      if (!checked.ok()) throw RaisedError(checked.hresult, checked.message);
    }
    const int32_t opened = OpenDevice();
    if (opened != 0) {
      ErrMsg = ConnectFailedText();
      Result = opened;
      return;
    }
    // Asked for only after CheckModel, which may have brought another sheet forward.
    const QString active = pc1_->ActiveSheetName();
    marks_[active] = 0;
    Result = ReadPageByName(active, ErrMsg);
  });
}

MemberStatus TFDevSetup::WriteSetup(QString& ErrMsg, int& Result) {
  return Guard([&] {
    struct Close {
      TFDevSetup* self;
      ~Close() { self->CloseDevice(); }
    } close{this};
    if (TabVisible(SheetPosition(QStringLiteral("tsRunMode")))) {
      if (auto* edit = qobject_cast<QLineEdit*>(FindWidget(pc1_, QStringLiteral("edBrushSpace")))) {
        bool number = false;
        const double seconds = edit->text().trimmed().toDouble(&number);
        // Exactly 2 passes, 2.5 is refused before the device is opened, so no page is written. A
        // text that is no number passes this check.
        if (number && seconds > 2) {
          ErrMsg = QString::fromUtf8("两次刷卡时间间隔不能超过2秒");
          Result = 1;
          return;
        }
      }
    }
    const int32_t opened = OpenDevice();
    if (opened != 0) {
      ErrMsg = ConnectFailedText();
      Result = opened;
      return;
    }
    Result = 0;
    for (int position = 0; position < pc1_->count(); ++position) {
      const QString sheet = pc1_->widget(position)->objectName();
      // Hidden sheets and sheets without a read mark are left out. The loop goes on after a
      // failure: page codes 0, 5, 0, 7 give Result 7 and the texts of both failing pages.
      if (!TabVisible(position) || PageReadMark(sheet) != 1) continue;
      QString text;
      const int32_t code = WritePageByName(sheet, text);
      if (code != 0) {
        ErrMsg += text;
        Result = code;
      }
    }
  });
}

// One page member: the device opened first when `open` is set (its failure is the member's
// result), the page's steps run, the device closed again. `close_always` closes also when the open
// failed or was not asked for, as the write members do.
void TFDevSetup::RunPageMember(const SetupTable& table, StepKind kind, bool open, bool close_always, QString& ErrMsg,
                               int& Result) {
  Result = 0;
  ErrMsg.clear();
  struct Close {
    TFDevSetup* self;
    bool armed;
    ~Close() {
      if (armed) self->CloseDevice();
    }
  } close{this, close_always};
  if (open) {
    const int32_t opened = OpenDevice();
    if (opened != 0) {
      ErrMsg = ConnectFailedText();
      Result = opened;
      return;
    }
    // From here on a step that throws closes the device as well.
    close.armed = true;
  }
  Outcome outcome;
  // Fills read_codes_ but sets no read mark, so a page read only this way can be written by the
  // page members, while WriteSetup still leaves it out.
  RunTable(table, kind, outcome);
  ErrMsg = outcome.text();
  Result = outcome.result();
}

MemberStatus TFDevSetup::ReadPageSetup(int PageIndex, QString& ErrMsg, int& Result) {
  return Guard([&] {
    // The table depends on device_type_ as it stands; CheckModel is not run from here.
    RunPageMember(ReadTableOfPage(PageIndex, device_type_), StepKind::kRead, true, false, ErrMsg, Result);
  });
}

MemberStatus TFDevSetup::WritePageSetup(int PageIndex, QString& ErrMsg, int& Result) {
  return Guard(
      [&] { RunPageMember(WriteTableOfPage(PageIndex), StepKind::kWrite, PageIndex == 0, true, ErrMsg, Result); });
}

MemberStatus TFDevSetup::ReadCurPageSetup(QString& ErrMsg, int& Result) {
  return Guard(
      [&] { RunPageMember(ReadTableOf(pc1_->ActiveSheetName()), StepKind::kRead, true, false, ErrMsg, Result); });
}

MemberStatus TFDevSetup::WriteCurPageSetup(QString& ErrMsg, int& Result) {
  return Guard(
      [&] { RunPageMember(WriteTableOf(pc1_->ActiveSheetName()), StepKind::kWrite, true, true, ErrMsg, Result); });
}

MemberStatus TFDevSetup::SetPageVisible(bool, bool, bool, bool, bool, bool, bool, bool, bool, int& Result) {
  return Guard([&] { Result = 0; });
}

MemberStatus TFDevSetup::CloseIQuorvanex() {
  server().Dev.CloseDriver();  // a wrapper never throws; whatever the server answers is dropped
  return {};
}

MemberStatus TFDevSetup::CheckModel(int& Result) {
  return Guard([&] {
    // Runs on an exception too, so the page control does not stay hidden. The first visible sheet
    // comes forward through SelectSheet, which starts no page read.
    struct Show {
      TFDevSetup* self;
      ~Show() {
        self->pc1_->setVisible(true);
        for (int i = 0; i < self->pc1_->count(); ++i)
          if (self->TabVisible(i)) {
            self->SelectSheet(i);
            break;
          }
      }
    } show{this};
    pc1_->setVisible(false);
    int32_t type = 0, value1 = 0, value2 = 0;
    Result = ThrowIfRaised(server().Dev.ReadDeviceModel(dev_id_, type, value1, value2));
    // A failed model read leaves 0, so the next ReadSetup checks the model again.
    device_type_ = Result == 0 ? type : 0;
    // All sheets are hidden first, so the class list replaces whatever tabs the host had shown or
    // hidden before.
    for (int i = 0; i < pc1_->count(); ++i) SetTabVisible(i, false);
    const DeviceClass device_class = ClassOfDevice(device_type_);
    for (const QString& sheet : PagesOfClass(device_class)) SetTabVisible(SheetPosition(sheet), true);
    // A flag not named in a case keeps its earlier value: kDoor leaves grp1_shown_ alone and
    // kOther leaves both.
    switch (device_class) {
      case DeviceClass::kClock: grp1_shown_ = false; grp2_shown_ = true; break;
      case DeviceClass::kDoor: grp2_shown_ = false; break;
      case DeviceClass::kConsumption: grp1_shown_ = false; grp2_shown_ = false; break;
      case DeviceClass::kOther: break;
    }
    grp1_->setVisible(grp1_shown_);
    // RunTable's WiFi gate uses the flag, since a widget on a sheet that is not in front does not
    // count as visible.
    grp2_->setVisible(grp2_shown_);
    // Must follow the class list, which hides this sheet for every class.
    if (device_type_ == kModelK91) SetTabVisible(SheetPosition(QStringLiteral("tsTakePhoto")), true);
    // The hooks see the final tabs and groups, and get 0 when the model could not be read.
    for (auto& hook : check_model_hooks_) hook(device_type_);
  });
}

}  // namespace qv::controls
