/*
 * Shows one page of management-card settings for each group and reads them from or writes them to
 * the device dev_id_. GroupPage describes a page, and the constructor builds it and registers
 * ReadGroup and WriteGroup as its steps. ReadSetup runs the read steps of all pages; WriteSetup
 * checks every group first and then runs the write steps of the touched ones. marks_ records by
 * sheet name which pages were read or edited.
 */
#include "manage/fmanagecard.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "controls/control_helpers.h"
#include "controls/server_wrappers.h"

namespace qv::controls {

// The keys are the values exchanged with the device as the group's menu entry mode. 0 is a real
// choice, so it cannot stand for "nothing chosen".
const PickList& TFManageCard::MenuEntries() {
  static const PickList list = {
      {16, QStringLiteral("无管理卡号")},
      {0, QStringLiteral("只能刷卡进管理菜单")},
      {144, QStringLiteral("只能按Enter进管理菜单")},
      {128, QStringLiteral("刷卡或按Enter进管理菜单")},
      {kMenuDisabled, QStringLiteral("管理卡禁用")},
  };
  return list;
}

namespace {

constexpr int kPasswordLength = 6;
// What the device takes for an empty password.
const char* const kEmptyPassword = "FFFFFF";

QString Numbered(const char* pattern, int group) { return QString::fromUtf8(pattern).arg(group); }

}  // namespace

// Widget names are built from prefix, group and suffix, and Widget() puts them together the same
// way: edPwd21 is the first password field of group 2. A change of name here must be made in those
// lookups too.
PageSpec TFManageCard::GroupPage(int group) {
  const QString n = QString::number(group);
  PageSpec page;
  page.sheet = QStringLiteral("TabSheet") + n;
  page.caption = Numbered("第%1组管理卡", group);
  const QString password = QStringLiteral("edPwd") + n;
  page.widgets = {
      WidgetSpec(QStringLiteral("cbMenuType") + n, WidgetKind::kComboKey, QStringLiteral("进入菜单方式:"))
          .Picks(MenuEntries()),
      WidgetSpec(QStringLiteral("edManageCard") + n, WidgetKind::kEdit, QStringLiteral("管理卡卡号:")),
      WidgetSpec(password + QStringLiteral("1"), WidgetKind::kEdit, QStringLiteral("管理卡密码:"))
          .Max(kPasswordLength)
          .Masked()
          .Note(QStringLiteral("(限定6位)")),
      WidgetSpec(password + QStringLiteral("2"), WidgetKind::kEdit, QStringLiteral("重复输入密码:"))
          .Max(kPasswordLength)
          .Masked()
          .Note(QStringLiteral("(限定6位)")),
  };
  // A raised server call is the member's error: a server that cannot be reached fails the call.
  page.read_steps = {StepSpec(QStringLiteral("ReadManagerCard"), Numbered("第%1组管理卡读取失败.", group))
                         .RaisedIsMemberError()};
  page.write_steps = {StepSpec(QStringLiteral("SetManagerCard"), Numbered("第%1组管理卡设置失败.", group))
                          .RaisedIsMemberError()};
  return page;
}

TFManageCard::TFManageCard(const ControlContext& context, QWidget* parent)
    : ControlFrame(*FindControlClass(QStringLiteral("FManageCard")), context, parent) {
  pages_ = new PageControl(QStringLiteral("PageControl1"), form());
  auto* layout = new QVBoxLayout(form());
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(pages_);
  for (int group = 1; group <= kGroups; ++group) {
    specs_.push_back(GroupPage(group));
    const PageSpec& page = specs_.back();
    QWidget* sheet = BuildPage(*pages_, page);
    // The callback keeps its own copy of the sheet name, so it does not depend on the reference
    // into specs_.
    WatchEdits(sheet, page, [this, name = page.sheet] { marks_.MarkEdited(name); });
    // One factory serves both kinds of step. The group is captured by value because the steps run
    // long after the loop has ended.
    steps_.RegisterPage(page, [this, group](StepKind kind, const StepSpec&) -> StepBody {
      if (kind == StepKind::kRead) return [this, group] { return ReadGroup(group); };
      return [this, group] { return WriteGroup(group); };
    });
  }
  pages_->setCurrentIndex(0);
  setMinimumSize(420, 260);
}

// Another device resets the marks, so edits made for the old one do not count for the new one.
// Setting the same id again keeps them.
void TFManageCard::setDevId(int id) {
  if (id != dev_id_) marks_.Reset();
  dev_id_ = id;
}

QWidget* TFManageCard::Widget(int group, const char* prefix, const char* suffix) const {
  return FindWidget(pages_, QString::fromLatin1(prefix) + QString::number(group) + QString::fromLatin1(suffix));
}

QString TFManageCard::Text(int group, const char* prefix, const char* suffix) const {
  return WidgetValue(Widget(group, prefix, suffix), WidgetKind::kEdit).toString();
}

CallResult TFManageCard::ReadGroup(int group) {
  int32_t entry = 0;
  QString card;
  const CallResult call = server().Dev.ReadManagerCard(dev_id_, group, entry, card);
  // A failed call leaves the page and its mark as they were.
  if (!call.ok()) return call;
  const PageSpec& page = specs_[static_cast<size_t>(group - 1)];
  // Held to the end of the function, while the code and not the user changes fields that
  // WatchEdits watches.
  FillGuard filling(pages_->Sheet(page.sheet));
  SetWidgetValue(Widget(group, "cbMenuType"), WidgetKind::kComboKey, entry);
  SetWidgetValue(Widget(group, "edManageCard"), WidgetKind::kEdit, card);
  // The call hands back no password, so both fields are emptied and never show a stale one.
  SetWidgetValue(Widget(group, "edPwd", "1"), WidgetKind::kEdit, QString());
  SetWidgetValue(Widget(group, "edPwd", "2"), WidgetKind::kEdit, QString());
  marks_.MarkRead(page.sheet);
  return call;
}

// Sends only the first password field; the second exists for the comparison in WriteSetup, which
// must run before this.
CallResult TFManageCard::WriteGroup(int group) {
  const int32_t entry = WidgetValue(Widget(group, "cbMenuType"), WidgetKind::kComboKey).toInt();
  return server().Dev.SetManagerCard(dev_id_, group, entry, Text(group, "edManageCard"), Text(group, "edPwd", "1"));
}

MemberStatus TFManageCard::ReadSetup(QString& ErrMsg, int& Result) {
  return Guard([&] {
    ErrMsg.clear();
    Result = 0;
    const int32_t connected = ThrowIfRaised(server().Dev.TestConnect(dev_id_));
    // A nonzero connection result becomes Result, and no group is read.
    if (connected != 0) {
      Result = connected;
      return;
    }
    Outcome outcome;
    for (const PageSpec& page : specs_) steps_.Run(page.sheet, StepKind::kRead, outcome, ui());
    outcome.ReplaceErrMsg(ErrMsg);
    Result = outcome.result();
  });
}

MemberStatus TFManageCard::WriteSetup(QString& ErrMsg, int& Result) {
  return Guard([&] {
    // Set first, so each early return below reports 1 with its message.
    Result = 1;
    // All groups are checked before anything is written, untouched ones included. A mismatch in
    // the last group thus also holds back the first.
    for (int group = 1; group <= kGroups; ++group) {
      if (Text(group, "edPwd", "1") != Text(group, "edPwd", "2")) {
        ErrMsg = QStringLiteral("密码不一致,请重新输入!");
        return;
      }
    }
    for (int group = 1; group <= kGroups; ++group) {
      if (!marks_.Touched(specs_[static_cast<size_t>(group - 1)].sheet)) continue;
      const int32_t entry = WidgetValue(Widget(group, "cbMenuType"), WidgetKind::kComboKey).toInt();
      // The question is asked only for a touched group with an empty password whose card is not
      // disabled.
      if (entry == kMenuDisabled || !Text(group, "edPwd", "1").isEmpty()) continue;
      // Declining ends the whole call, so groups confirmed before it are not written either.
      if (!ui().AskOkCancel(this, Numbered("是否确认第%1组管理卡密码为空？", group), QString(), MsgIcon::kQuestion)) {
        ErrMsg = Numbered("第%1组管理卡密码为空！", group);
        return;
      }
      SetWidgetValue(Widget(group, "edPwd", "1"), WidgetKind::kEdit, QString::fromLatin1(kEmptyPassword));
    }
    Outcome outcome;
    for (const PageSpec& page : specs_)
      if (marks_.Touched(page.sheet)) steps_.Run(page.sheet, StepKind::kWrite, outcome, ui());
    outcome.AppendToErrMsg(ErrMsg);
    Result = outcome.result();
  });
}

}  // namespace qv::controls
