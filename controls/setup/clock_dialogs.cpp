/*
 * Builds and runs the modal dialogs that edit a clock's rows and passwords. Each dialog class lays
 * out its widgets in the frame of ClockDialog and registers an OK handler, which either accepts
 * the dialog or shows a message and leaves it open. The free functions at the end create a dialog
 * on the stack, run it through ExecDialog and pass the outcome on. Row edits work on a copy that
 * is stored only after acceptance. Card keys are written to the device while their dialog is still
 * open, door passwords only after theirs has closed.
 */
#include "setup/clock_dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <functional>
#include <optional>

#include "controls/control_helpers.h"
#include "controls/forms.h"
#include "controls/server_wrappers.h"
#include "setup/dialog_frame.h"

namespace qv::controls {
namespace {

// A filter running a function on its watched object's events; true from the function eats the
// event.
class EventHook final : public QObject {
 public:
  // The watched object becomes the parent, so the hook is deleted together with it and nobody has
  // to keep the pointer.
  EventHook(QObject* watched, std::function<bool(QEvent*)> hook) : QObject(watched), hook_(std::move(hook)) {
    watched->installEventFilter(this);
  }
  // Runs before the watched object handles the event; on false the object handles it as usual.
  bool eventFilter(QObject*, QEvent* event) override { return hook_(event); }

 private:
  std::function<bool(QEvent*)> hook_;
};

// A max_length of 0 keeps Qt's own limit. Masking changes only what is displayed; text() still
// returns what was typed.
QLineEdit* NamedEdit(const QString& name, QWidget* parent, int max_length = 0, bool masked = false) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  if (max_length > 0) edit->setMaxLength(max_length);
  if (masked) edit->setEchoMode(QLineEdit::Password);
  return edit;
}

QLabel* NamedLabel(const QString& name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

// A modal dialog of the setup control: object name, caption, and the OK/cancel buttons at the
// bottom right; OK runs `on_ok` (through RunHandler), which accepts the dialog or keeps it open.
class ClockDialog : public QDialog {
 public:
  // The frame is laid out before the derived constructor has set its handler, so the callback
  // looks on_ok_ up at the moment of the press. Until OnOk is called, OK does nothing.
  ClockDialog(const QString& name, const QString& caption, QWidget* owner, const QString& ok_text = QStringLiteral("确定"))
      : QDialog(owner), body_(LayOutDialogFrame(*this, name, caption, ok_text, [this] {
          if (on_ok_) on_ok_();
        })) {}
  QGridLayout* body() const { return body_; }
  void OnOk(std::function<void()> on_ok) { on_ok_ = std::move(on_ok); }

 private:
  std::function<void()> on_ok_;
  QGridLayout* body_;
};

// The key filter of the number edits: digits and backspace; any other typed character beeps and
// is dropped (keys that type nothing, and the dialog's own keys, pass).
void AcceptDigitsOnly(QLineEdit* edit, IUiServices& ui) {
  // The hook keeps a reference to ui, which must therefore outlive the edit. It sees key presses
  // only: text that arrives another way, such as from the context menu's paste, is not filtered,
  // so the dialog still parses the edit on OK.
  new EventHook(edit, [&ui](QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // These keys carry a control character as their text and would be dropped by the digit test
    // below, leaving the user unable to delete, move on or close the dialog from this edit.
    switch (key->key()) {
      case Qt::Key_Backspace:
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Escape:
        return false;
      default:
        break;
    }
    const QString text = key->text();
    // Arrows, Shift and function keys have no text and go through to the edit.
    if (text.isEmpty()) return false;
    // Only the ASCII digits pass; digits of other scripts beep like letters.
    if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9')) return false;
    ui.SystemBeep();
    return true;
  });
}

// An integer typed into an edit; nullopt for any other text.
std::optional<int32_t> IntegerOf(const QString& text) {
  bool ok = false;
  // toInt takes a leading sign and fails on an empty text or a number beyond 32 bits, so callers
  // must check the range themselves.
  const int32_t value = text.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}

constexpr int kMaxRingSeconds = 255;
constexpr int kMaxBrightness = 255;
constexpr int kDeviceKeys = 8;
constexpr int kDeviceKeyLength = 12;
constexpr int kWeekdays = 7;

// The index is the bit number in the row's week field, so Sunday has to stay first.
const char* const kWeekdayBoxes[kWeekdays] = {"日", "一", "二", "三", "四", "五", "六"};

// TFEditRing: the time, the duration and the weekday boxes of one ring.
class TFEditRing final : public ClockDialog {
 public:
  // Keeps a reference to row for the OK handler, so the row must live as long as the dialog. The
  // handler writes to it only after the duration has passed its check.
  TFEditRing(IUiServices& ui, QWidget* owner, RingRow& row) : ClockDialog(QStringLiteral("TFEditRing"), QStringLiteral("打铃时间"), owner) {
    QGridLayout* grid = body();
    grid->addWidget(NamedLabel(QStringLiteral("lblRingTime"), QStringLiteral("打铃时间:"), this), 0, 0);
    time_ = new QTimeEdit(this);
    time_->setObjectName(QStringLiteral("edRingTime"));
    time_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    grid->addWidget(time_, 0, 1, 1, kWeekdays);
    grid->addWidget(NamedLabel(QStringLiteral("lblDuration"), QStringLiteral("持续时间(1-255-秒)"), this), 1, 0);
    duration_ = NamedEdit(QStringLiteral("meDuration"), this, 3);
    grid->addWidget(duration_, 1, 1, 1, kWeekdays);
    for (int day = 0; day < kWeekdays; ++day) {
      week_[day] = new QCheckBox(QString::fromUtf8(kWeekdayBoxes[day]), this);
      week_[day]->setObjectName(QStringLiteral("CBweek%1").arg(day));
      grid->addWidget(week_[day], 2, 1 + day);
    }
    // Load: the row's time as "hh:mm:ss", its duration and its weekday bits.
    time_->setTime(QTime::fromString(
        QString::asprintf("%.2d:%.2d:%.2d", row.hour, row.minute, row.second), QStringLiteral("HH:mm:ss")));
    duration_->setText(QString::number(row.duration));
    // A week of 65 (binary 1000001) checks boxes 0 and 6, Sunday and Saturday.
    for (int day = 0; day < kWeekdays; ++day) week_[day]->setChecked((row.week >> day) & 1);

    OnOk([this, &ui, &row] {
      // The edit's limit of three characters still lets through texts such as "-1" or "999", so
      // both the parse and the range are checked here.
      const std::optional<int32_t> seconds = IntegerOf(duration_->text());
      // The device keeps the duration in one byte: a negative one would ring for its low byte
      // (-1 as 255 s), so only 0-255 pass.
      if (!seconds || *seconds < 0 || *seconds > kMaxRingSeconds) {
        ShowMsg(ui, QStringLiteral("打铃时间输入不合法!"), QStringLiteral("OK"));
        return;
      }
      const QTime time = time_->time();
      row.hour = time.hour();
      row.minute = time.minute();
      row.second = time.second();
      row.duration = *seconds;
      // The mask is rebuilt from zero, so cleared boxes lose their bits and any bit above 6 in the
      // old value is dropped.
      row.week = 0;
      for (int day = 0; day < kWeekdays; ++day)
        if (week_[day]->isChecked()) row.week |= 1 << day;
      accept();
    });
  }

 private:
  QTimeEdit* time_;
  QLineEdit* duration_;
  QCheckBox* week_[kWeekdays];
};

// TFEditLight: one backlight period and its brightness.
class TFEditLight final : public ClockDialog {
 public:
  // Both pickers start at the same time, now, which the caller supplies, so the dialog does not
  // read a clock itself.
  TFEditLight(IUiServices& ui, QWidget* owner, const QTime& now)
      : ClockDialog(QStringLiteral("TFEditLight"), QStringLiteral("背光设置"), owner) {
    QGridLayout* grid = body();
    start_ = TimePicker(QStringLiteral("dtpStart"), now);
    end_ = TimePicker(QStringLiteral("dtpEnd"), now);
    grid->addWidget(NamedLabel(QStringLiteral("lblStart"), QStringLiteral("开始时间:"), this), 0, 0);
    grid->addWidget(start_, 0, 1, 1, 2);
    grid->addWidget(NamedLabel(QStringLiteral("lblEnd"), QStringLiteral("结束时间:"), this), 1, 0);
    grid->addWidget(end_, 1, 1, 1, 2);
    grid->addWidget(NamedLabel(QStringLiteral("lblBrightness"), QStringLiteral("亮度(1-255):"), this), 2, 0);
    brightness_ = NamedEdit(QStringLiteral("edBrightness"), this, 3);
    brightness_->setText(QStringLiteral("100"));
    AcceptDigitsOnly(brightness_, ui);
    grid->addWidget(brightness_, 2, 1);
    // The up-down beside the edit: steps the number within 1-255.
    auto* steps = new QVBoxLayout;
    steps->setSpacing(0);
    for (int step : {1, -1}) {
      auto* button = new QToolButton(this);
      button->setObjectName(step > 0 ? QStringLiteral("udBrightnessUp") : QStringLiteral("udBrightnessDown"));
      button->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
      button->setFixedSize(18, 12);
      connect(button, &QToolButton::clicked, this, [this, step] {
        // An edit that holds no number steps from 100, the initial value: one press of the up
        // button then gives 101.
        const int32_t value = IntegerOf(brightness_->text()).value_or(100);
        // Clamping after the step also pulls in typed values: 255 stays at 255 on the way up, and
        // 999 becomes 255 with either button.
        brightness_->setText(QString::number(std::clamp(value + step, 1, kMaxBrightness)));
      });
      steps->addWidget(button);
    }
    grid->addLayout(steps, 2, 2, Qt::AlignLeft);

    // Two separate refusals, so that the user learns whether the text is no number or the number
    // is too large. Both leave the dialog open with the text as typed.
    OnOk([this, &ui] {
      const std::optional<int32_t> value = IntegerOf(brightness_->text());
      if (!value) {
        ShowMsg(ui, QStringLiteral("背光亮度输入不合法!"), QStringLiteral("OK"));
        return;
      }
      if (*value > kMaxBrightness) {
        ShowMsg(ui, QStringLiteral("背光亮度最大不超过255！"), QStringLiteral("OK"));
        return;
      }
      accept();
    });
  }
  // Reads the widgets directly, so it must be called while the dialog still exists. After an
  // accepted OK the brightness is known to parse, and the fallback of 0 is not reached.
  LightRow Row() const {
    return {start_->time().toString(QStringLiteral("HH:mm")), end_->time().toString(QStringLiteral("HH:mm")),
            IntegerOf(brightness_->text()).value_or(0)};
  }

 private:
  QTimeEdit* TimePicker(const QString& name, const QTime& now) {
    auto* picker = new QTimeEdit(this);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("HH:mm"));
    picker->setTime(now);
    return picker;
  }
  QTimeEdit* start_;
  QTimeEdit* end_;
  QLineEdit* brightness_;
};

// TFEditWorkTime: the start and end of one work period, snapped to the half hour.
class TFEditWorkTime final : public ClockDialog {
 public:
  // The row is read here to fill the edits and written again on OK through the same reference, so
  // it must outlive the dialog.
  TFEditWorkTime(QWidget* owner, WorkTimeRow& row)
      : ClockDialog(QStringLiteral("TFEditWorkTime"), QStringLiteral("设备工作时间"), owner) {
    QGridLayout* grid = body();
    start_ = TimeEdit(QStringLiteral("edStartTime"), row.start_time);
    end_ = TimeEdit(QStringLiteral("edEndTime"), row.end_time);
    grid->addWidget(NamedLabel(QStringLiteral("lblStartTime"), QStringLiteral("开始时间:"), this), 0, 0);
    grid->addWidget(start_, 0, 1);
    grid->addWidget(NamedLabel(QStringLiteral("lblEndTime"), QStringLiteral("结束时间:"), this), 1, 0);
    grid->addWidget(end_, 1, 1);
    grid->addWidget(NamedLabel(QStringLiteral("lblNote"), QStringLiteral("注意：输入时间只能以半个小时为单位"), this),
                    2, 0, 1, 2);
    OnOk([this, &row] {
      // Pressing OK leaves the edit that had the focus.
      CheckHalfHour(*start_);
      // Both edits are checked because OK can be triggered by the keyboard without a focus change,
      // in which case the FocusOut hook has not run. This has to come before the texts are read,
      // or the row would get the unchecked ones.
      CheckHalfHour(*end_);
      row.start_time = start_->text();
      row.end_time = end_->text();
      accept();
    });
  }

 private:
  QLineEdit* TimeEdit(const QString& name, const QString& text) {
    QLineEdit* edit = NamedEdit(name, this);
    // In a Qt mask 0 is an optional digit and 9 a required one, so the first hour digit may stay
    // blank; the underscore marks unfilled places.
    edit->setInputMask(QStringLiteral("09:99;_"));
    edit->setText(text);
    // The hook returns false for each event, so the edit still does its own work on losing the
    // focus.
    new EventHook(edit, [edit](QEvent* event) {
      if (event->type() == QEvent::FocusOut) CheckHalfHour(*edit);
      return false;
    });
    return edit;
  }
  QLineEdit* start_;
  QLineEdit* end_;
};

// TFSetDevicePwd: the eight card-reading keys.
class TFSetDevicePwd final : public ClockDialog {
 public:
  // Holds references to ui and server for the OK handler, which does the device writes itself;
  // that is how a failed write can keep the dialog and its texts in place.
  TFSetDevicePwd(IUiServices& ui, QWidget* owner, ServerWrappers& server, int32_t dev_id)
      : ClockDialog(QStringLiteral("TFSetDevicePwd"), QStringLiteral("设置机器密码"), owner) {
    QGridLayout* grid = body();
    for (int index = 0; index < kDeviceKeys; ++index) {
      // Labels and edits are named from 1 to 8, while the caption and the device call use the
      // index from 0 to 7.
      grid->addWidget(NamedLabel(QStringLiteral("Label%1").arg(index + 1), QStringLiteral("密钥（索引%1）:").arg(index), this),
                      index, 0);
      keys_[index] = NamedEdit(QStringLiteral("Edit%1").arg(index + 1), this, kDeviceKeyLength, true);
      grid->addWidget(keys_[index], index, 1);
    }
    // Two boxes of the form that do nothing; kept hidden.
    for (int box = 1; box <= 2; ++box) {
      auto* hidden = new QCheckBox(this);
      hidden->setObjectName(QStringLiteral("CheckBox%1").arg(box));
      hidden->hide();
    }
    OnOk([this, &ui, &server, dev_id] {
      // Only the keys typed in go out: an empty edit leaves its key on the device as it is.
      // The codes are added up; only whether the sum is zero counts.
      int64_t sum = 0;
      // A failed key does not end the loop. The keys after it are still sent, and pressing OK
      // again sends each non-empty edit once more, including those already written.
      for (int index = 0; index < kDeviceKeys; ++index) {
        const QString key = keys_[index]->text();
        if (key.isEmpty()) continue;
        sum += StepCode(server.Card.SetReadCardKey(dev_id, index, key), -1);
      }
      // The sum is clamped because a plain cast could turn a failure into success: two codes of
      // INT32_MIN add up to -4294967296, whose low 32 bits are all zero. Clamped, it stays
      // negative. Eight 32-bit codes cannot overflow the 64-bit sum.
      const int32_t code = sum == 0 ? 0 : static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
      if (BeepResult(ui, code) != 0) {
        ShowMsg(ui, QStringLiteral("设备密码设置失败!"), QStringLiteral("ERR"));
        return;
      }
      accept();
    });
  }
  // The typed keys go with the dialog.
  void ClearKeys() {
    for (QLineEdit* edit : keys_) edit->clear();
  }

 private:
  QLineEdit* keys_[kDeviceKeys];
};

// The texts are plain UTF-8 literals so that the table can be constexpr; they are turned into
// QString where they are used.
struct DoorKind {
  const char* box;  // the check box's text, and the kind's name in the write's failure message
  int length;
  const char* empty;
  const char* mismatch;
};
constexpr int kDoorKinds = 5;
// The order is fixed by the device calls: row k is read and written as kind k + 1, and the
// dialog's box and edits for that kind also sit at index k.
constexpr DoorKind kDoorKindRows[kDoorKinds] = {
    {"胁迫密码", 4, "胁迫密码不得为空!", "胁迫密码输入不一致!"},
    {"超级开门密码", 6, "超级密码不得为空!", "超级密码输入不一致!"},
    {"普通开门密码", 6, "普通密码不得为空!", "普通密码输入不一致!"},
    {"布防密码", 4, "布防密码不得为空!", "布防密码输入不一致!"},
    {"撤防密码", 4, "撤防密码不得为空!", "撤防密码输入不一致!"},
};
constexpr int kPaddedDoorPassword = 6;
// These two count from 1, like the kind numbers of the device calls; subtract 1 to index the
// arrays.
constexpr int kSuperKind = 2;
constexpr int kNormalKind = 3;

// TFSetDoorPwd: the five door passwords, each with its box and its confirmation.
class TFSetDoorPwd final : public ClockDialog {
 public:
  TFSetDoorPwd(IUiServices& ui, QWidget* owner)
      : ClockDialog(QStringLiteral("TFSetDoorPwd"), QStringLiteral("设置门禁密码"), owner, QStringLiteral("更改密码")) {
    QGridLayout* grid = body();
    grid->addWidget(NamedLabel(QStringLiteral("lblConfirm"), QStringLiteral("确认密码"), this), 0, 2);
    for (int k = 0; k < kDoorKinds; ++k) {
      const DoorKind& kind = kDoorKindRows[k];
      box_[k] = new QCheckBox(QString::fromUtf8(kind.box), this);
      box_[k]->setObjectName(QStringLiteral("CheckBox%1").arg(k + 1));
      password_[k] = NamedEdit(QStringLiteral("Edit%1").arg(k + 1), this, 0, true);
      // Passwords are named Edit1 to Edit5 and their confirmations Edit6 to Edit10, so row 0 pairs
      // Edit1 with Edit6.
      confirm_[k] = NamedEdit(QStringLiteral("Edit%1").arg(k + 6), this, 0, true);
      grid->addWidget(box_[k], k + 1, 0);
      grid->addWidget(password_[k], k + 1, 1);
      grid->addWidget(confirm_[k], k + 1, 2);
      grid->addWidget(NamedLabel(QStringLiteral("lblLength%1").arg(k + 1), QStringLiteral("(%1位密码)").arg(kind.length), this),
                      k + 1, 3);
    }
    OnOk([this, &ui] {
      // Only checked kinds are examined, and the first refusal ends the handler. Blanks alone
      // count as empty, but the comparison with the confirmation uses the text exactly as typed.
      for (int k = 0; k < kDoorKinds; ++k) {
        if (!box_[k]->isChecked()) continue;
        const char* refusal = nullptr;
        if (password_[k]->text().trimmed().isEmpty())
          refusal = kDoorKindRows[k].empty;
        else if (password_[k]->text() != confirm_[k]->text())
          refusal = kDoorKindRows[k].mismatch;
        if (refusal != nullptr) {
          ShowMsg(ui, QString::fromUtf8(refusal), QStringLiteral("OK"));
          return;
        }
      }
      const int super = kSuperKind - 1;
      const int normal = kNormalKind - 1;
      // Equal texts matter only when both kinds are checked; an unchecked one may hold the same
      // password.
      if (box_[super]->isChecked() && box_[normal]->isChecked() && password_[super]->text() == password_[normal]->text()) {
        ShowMsg(ui, QStringLiteral("普通密码与超级密码有冲突，请重新设置!"), QStringLiteral("OK"));
        return;
      }
      accept();
    });
  }
  void Load(int k, bool enabled, const QString& password) {
    box_[k]->setChecked(enabled);
    password_[k]->setText(password);
    // The confirmation is left empty on purpose of the check above: a kind loaded as checked with
    // a password must have it typed again before OK passes, even if it has not changed.
    confirm_[k]->clear();
  }
  bool Enabled(int k) const { return box_[k]->isChecked(); }
  QString Password(int k) const { return password_[k]->text(); }
  void ClearPasswords() {
    for (int k = 0; k < kDoorKinds; ++k) {
      password_[k]->clear();
      confirm_[k]->clear();
    }
  }

 private:
  QCheckBox* box_[kDoorKinds];
  QLineEdit* password_[kDoorKinds];
  QLineEdit* confirm_[kDoorKinds];
};

}  // namespace

bool EditRingRow(IUiServices& ui, QWidget* owner, RingRow& row) {
  // The dialog works on a copy, so the caller's row changes only on acceptance. The copy is
  // declared before the dialog because the dialog refers to it and must be destroyed first.
  RingRow edited = row;
  TFEditRing dialog(ui, owner, edited);
  if (ui.ExecDialog(dialog) != QDialog::Accepted) return false;
  row = edited;
  return true;
}

std::optional<LightRow> ActAddLight(IUiServices& ui, QWidget* owner, int rows_held) {
  // A full table is refused without a message, and the caller gets the same nullopt as for a
  // cancelled dialog.
  if (rows_held >= kMaxLightRows) return std::nullopt;
  TFEditLight dialog(ui, owner, ui.Now().time());
  if (ui.ExecDialog(dialog) != QDialog::Accepted) return std::nullopt;
  // The row is built from the widgets before the dialog goes out of scope.
  return dialog.Row();
}

bool EditWorkTimeRow(IUiServices& ui, QWidget* owner, WorkTimeRow& row) {
  // Same pattern as EditRingRow: the dialog writes into the copy, which has to outlive it.
  WorkTimeRow edited = row;
  TFEditWorkTime dialog(owner, edited);
  if (ui.ExecDialog(dialog) != QDialog::Accepted) return false;
  row = edited;
  return true;
}

void ActSetDevicePwd(IUiServices& ui, QWidget* owner, ServerWrappers& server, int32_t dev_id) {
  TFSetDevicePwd dialog(ui, owner, server, dev_id);
  // The result is not needed, because the OK handler has already sent the keys and reported any
  // failure. The edits are cleared after a cancel as well.
  ui.ExecDialog(dialog);
  dialog.ClearKeys();
}

void ActSetDoorPwd(IUiServices& ui, QWidget* owner, ServerWrappers& server, int32_t dev_id) {
  TFSetDoorPwd dialog(ui, owner);
  for (int k = 0; k < kDoorKinds; ++k) {
    int32_t enabled = 0;
    QString password;
    // All five kinds are read before the dialog appears. One failed read ends the action, so that
    // a kind which could not be read is not later overwritten from an empty edit.
    if (StepCode(server.Door.ReadDoorPassword(dev_id, k + 1, enabled, password), -1) != 0) {
      ShowMsg(ui, QStringLiteral("连接设备失败"), QStringLiteral("ERR"));
      return;
    }
    // Any state other than 1 is shown as unchecked.
    dialog.Load(k, enabled == 1, password);
  }
  const bool accepted = ui.ExecDialog(dialog) == QDialog::Accepted;
  if (accepted) {
    for (int k = 0; k < kDoorKinds; ++k) {
      // Short passwords are filled up at the end: "1234" goes out as "1234FF" and an empty one as
      // "FFFFFF". Six or more characters stay as they are.
      QString padded = dialog.Password(k);
      while (padded.size() < kPaddedDoorPassword) padded += QLatin1Char('F');
      // Unchecked kinds are written too, with a state of 0 and whatever their edit holds, without
      // having passed the dialog's checks.
      const CallResult call = server.Door.SetDoorPassword(dev_id, k + 1, BoolToInt(dialog.Enabled(k)), padded);
      if (BeepResult(ui, StepCode(call, -1)) != 0) {
        ShowMsg(ui, QString::fromUtf8(kDoorKindRows[k].box) + QStringLiteral("设置失败!"), QStringLiteral("ERR"));
        // Kinds written before the failure keep their new values on the device. The break, unlike
        // a return, still reaches the clearing of the edits.
        break;
      }
    }
  }
  dialog.ClearPasswords();
}

}  // namespace qv::controls
