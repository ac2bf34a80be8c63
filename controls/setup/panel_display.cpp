/*
 * A small designer for the text lines of a display: tool buttons are dragged onto line panels and
 * become label buttons there. Each label is a QPushButton whose TItemProperty is kept in
 * item_table_, and its horizontal position is its place in the line, so GetLineText joins the
 * ItemStrings from left to right. SetLineText goes the other way and makes labels from a parsed
 * text; it relies on the table that BuildTokenTable fills, so that call comes first. The editors
 * show the label in selected_ and write back to it when they lose focus or on Enter. InitDesigner
 * fills the editor lists before use.
 */
#include "setup/panel_display.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "text/gbk_text.h"
#include "text/text_file.h"

namespace qv::controls {
namespace {

// The tables here run parallel and are indexed by the item kind. These words become part of the
// label names, and ApplyEditors recognises a text label by finding "text" there, so the first word
// must stay as it is.
const char* const kKindWords[] = {"text", "time", "device", "card", "logo"};
// These words are stored with the property list to tell which kind it holds, and are compared, not
// shown. The captions of the tools are kept apart although they read the same.
const char* const kListKinds[] = {"文本", "时间", "设备", "刷卡", "LOGO"};
const char* const kToolCaptions[] = {"文本", "时间", "设备", "刷卡", "LOGO"};
const char* const kToolNames[] = {"btnText", "btnTime", "btnDevice", "btnCard", "btnLogo"};
// The preset section of each field kind's list (LOGO is found ignoring letter case).
const char* const kKindSections[] = {"", "TimeString", "DeviceString", "CardString", "LOGOString"};

// A panel starts at x 54 and so ends at 576, just before its add button at 584 in the 630 wide
// frame. Labels 40 high placed at 5 fit its height of 52.
constexpr int kPanelWidth = 522;
constexpr int kPanelHeight = 52;
constexpr int kElementHeight = 40;
constexpr int kElementWidth = 75;
constexpr int kElementTop = 5;

// Only the very start of the line counts: a line with blanks before the marker is not a comment.
bool IsComment(const QString& line) {
  return line.startsWith(QLatin1String("//")) || line.startsWith(QLatin1Char(';'));
}

// A key/value list: the description shown, the value held as the item's data. A value that is
// not in the list shows no item and is kept as the list's value.
QString ListValue(const QComboBox* list) {
  if (list->currentIndex() >= 0) return list->currentData().toString();
  return list->property("heldValue").toString();
}

// A value missing from the list, say "X9", deselects the list and is kept aside, and ListValue
// hands back "X9". Applying the editors to a label thus keeps a code that the list does not know.
// When the value is found, the kept one is cleared so that it cannot turn up again later.
void SetListValue(QComboBox* list, const QString& value) {
  const int index = list->findData(value, Qt::UserRole, Qt::MatchExactly);
  list->setCurrentIndex(index);
  list->setProperty("heldValue", index < 0 ? value : QString());
}

void SetBlue(QPushButton* button, bool blue) {
  QPalette palette = button->palette();
  palette.setColor(QPalette::ButtonText, blue ? Qt::blue : Qt::black);
  button->setPalette(palette);
}

}  // namespace

const QStringList& TPanelDisplay::DefaultPreset() { return DisplayPreset(); }

// Places everything at fixed coordinates without layouts. The three lists stay empty until
// InitDesigner fills them.
TPanelDisplay::TPanelDisplay(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("PanelDisplay1"));
  setFixedSize(630, 330);
  for (int k = 0; k < 5; ++k) {
    auto* tool = new QPushButton(QString::fromUtf8(kToolCaptions[k]), this);
    tool->setObjectName(QString::fromLatin1(kToolNames[k]));
    // The marker lets eventFilter tell a tool from a label; labels are recognised by their entry
    // in item_table_ instead.
    tool->setProperty("toolButton", kToolMarker);
    tool->setToolTip(QStringLiteral("拖到标签到设计栏"));
    tool->setGeometry(8 + k * 72, 8, 66, 28);
    tool->installEventFilter(this);
    connect(tool, &QPushButton::clicked, this, [this, k] { ToolClicked(k); });
    tools_[k] = tool;
  }
  auto* caption_label = new QLabel(QStringLiteral("内容"), this);
  caption_label->setGeometry(8, 48, 34, 24);
  ed_caption_ = new QLineEdit(QStringLiteral("文本内容"), this);
  ed_caption_->setObjectName(QStringLiteral("edCaption"));
  ed_caption_->setGeometry(44, 48, 110, 24);
  cb_btn_property_ = new QComboBox(this);
  cb_btn_property_->setObjectName(QStringLiteral("cbBtnProperty"));
  cb_btn_property_->setGeometry(160, 48, 130, 24);
  auto* col_label = new QLabel(QStringLiteral("列控制符"), this);
  col_label->setGeometry(298, 48, 60, 24);
  cb_col_ctrl_ = new QComboBox(this);
  cb_col_ctrl_->setObjectName(QStringLiteral("cbColCtrl"));
  cb_col_ctrl_->setGeometry(358, 48, 110, 24);
  auto* effect_label = new QLabel(QStringLiteral("特效"), this);
  effect_label->setGeometry(476, 48, 34, 24);
  cb_effect_ = new QComboBox(this);
  cb_effect_->setObjectName(QStringLiteral("cbEffect"));
  cb_effect_->setGeometry(510, 48, 112, 24);
  // The filter applies the editors when one of them loses focus, and on Enter in the three lists.
  // Enter in the caption edit arrives through returnPressed instead.
  for (QWidget* editor : {static_cast<QWidget*>(ed_caption_), static_cast<QWidget*>(cb_btn_property_),
                          static_cast<QWidget*>(cb_col_ctrl_), static_cast<QWidget*>(cb_effect_)})
    editor->installEventFilter(this);
  connect(ed_caption_, &QLineEdit::returnPressed, this, &TPanelDisplay::ApplyEditors);

  act_del_ = new QAction(QStringLiteral("删除"), this);
  act_del_->setObjectName(QStringLiteral("ActDel"));
  act_del_->setShortcut(QKeySequence::Delete);
  // The Delete key works while the focus is in the designer or a child of it and is left to the
  // rest of the window otherwise. Adding the action to this widget is what gives the shortcut its
  // place.
  act_del_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(act_del_);
  connect(act_del_, &QAction::triggered, this, &TPanelDisplay::DeleteSelected);

  for (int i = 0; i < kLines; ++i) {
    const int top = 84 + i * 60;
    auto* label = new QLabel(QStringLiteral("第%1行").arg(i + 1), this);
    label->setGeometry(8, top + 14, 44, 24);
    auto* panel = new QFrame(this);
    // ElementName takes the last character of this name as the line number, so the number has to
    // stay a single digit at the end.
    panel->setObjectName(QStringLiteral("PanelLine%1").arg(i + 1));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setGeometry(54, top, kPanelWidth, kPanelHeight);
    panels_[i] = panel;
    auto* act = new QAction(QStringLiteral("+"), this);
    act->setObjectName(QStringLiteral("ActAddBtn%1").arg(i + 1));
    act_add_[i] = act;
    auto* add = new QPushButton(QStringLiteral("+"), this);
    add->setObjectName(QStringLiteral("BitBtn%1").arg(i + 1));
    add->setGeometry(584, top + 12, 28, 28);
    if (i == 0) {
      connect(act, &QAction::triggered, this, &TPanelDisplay::OpenAddDialog);
      connect(add, &QPushButton::clicked, act, &QAction::trigger);
    } else {
      // Only the first line's action has a handler; the others' buttons stay disabled.
      act->setEnabled(false);
      add->setEnabled(false);
    }
  }
  // OpenAddDialog runs the dialog through this function object; by default it is shown modally.
  run_add_dialog_ = [](TFAddBtn& dialog) { dialog.exec(); };
}

TPanelDisplay::~TPanelDisplay() = default;

void TPanelDisplay::InitDesigner(const QString& preset_folder) {
  preset_folder_ = preset_folder;
  // The separator is added so that "cfg" leads to "cfg/options.ini". An empty folder stays empty,
  // and the file name is then relative to the current directory.
  if (!preset_folder_.isEmpty() && !preset_folder_.endsWith(QLatin1Char('/'))) preset_folder_ += QLatin1Char('/');
  FillListFromPreset(cb_btn_property_, QStringLiteral("TimeString"));
  FillListFromPreset(cb_col_ctrl_, QStringLiteral("ColCtrl"));
  FillListFromPreset(cb_effect_, QStringLiteral("EffectString"));
  // Records which kind the list now holds, so that choosing the time tool next does not fill it
  // again.
  SetListKind(QString::fromUtf8(kListKinds[TItemProperty::kTime]));
  for (QComboBox* list : {cb_btn_property_, cb_col_ctrl_, cb_effect_}) list->setCurrentIndex(list->count() > 0 ? 0 : -1);
}

void TPanelDisplay::ResetEditors() {
  for (QComboBox* list : {cb_btn_property_, cb_col_ctrl_, cb_effect_}) {
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
    // Without this a list with no selection would still return the unknown value of an earlier
    // label.
    list->setProperty("heldValue", QString());
  }
  cb_btn_property_->setEnabled(false);
}

void TPanelDisplay::BuildTokenTable() { token_table_ = DisplayTokenTable::FromPreset(DefaultPreset()); }

std::optional<TPanelDisplay::TokenEntry> TPanelDisplay::FindToken(const QString& token) const {
  return token_table_.Find(token);
}

// A section runs from the line after its header to the first line without an equals sign. A line
// "a=b" becomes an item that shows b and holds a. If the header is missing, the index is past the
// end and the list stays empty.
void TPanelDisplay::FillListFromPreset(QComboBox* list, const QString& section) {
  list->clear();
  list->setProperty("heldValue", QString());
  const QStringList& preset = DefaultPreset();
  const QString header = QLatin1Char('[') + section + QLatin1Char(']');
  qsizetype i = 0;
  while (i < preset.size() && preset[i].compare(header, Qt::CaseInsensitive) != 0) ++i;
  for (++i; i < preset.size(); ++i) {
    const QString& line = preset[i];
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // This test precedes the comment test, so a comment without an equals sign ends the section
    // too.
    if (eq < 0) break;
    if (IsComment(line)) continue;
    list->addItem(line.mid(eq + 1), line.left(eq));
  }
}

// Unlike a preset section, this one ends at a blank line, and lines without an equals sign count
// as entries with an empty second part. Only the first equals sign splits: "a=b=c" gives "a" and
// "b=c".
std::vector<TimeStringEntry> TimeStringEntries(const std::vector<std::string>& lines) {
  std::vector<TimeStringEntry> entries;
  size_t i = 0;
  while (i < lines.size() &&
         QString::fromStdString(lines[i]).trimmed().compare(QLatin1String("[TimeString]"), Qt::CaseInsensitive) != 0)
    ++i;
  for (++i; i < lines.size(); ++i) {
    const QString line = QString::fromStdString(lines[i]);
    if (line.trimmed().isEmpty()) break;
    if (IsComment(line)) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) {
      entries.push_back({line, QString()});
    } else {
      entries.push_back({line.left(eq), line.mid(eq + 1)});
    }
  }
  return entries;
}

void TPanelDisplay::FillTimeListFromOptions(QComboBox* list) {
  const std::string path = (preset_folder_ + QStringLiteral("options.ini")).toStdString();
  // Without the file the list keeps the preset entries it was given before. Once the file exists
  // its entries replace them, since the list is cleared ahead of reading.
  if (!text::FileExists(path)) return;
  list->clear();
  list->setProperty("heldValue", QString());
  const auto lines = text::ReadGbkLines(path);
  if (!lines) return;
  for (const TimeStringEntry& entry : TimeStringEntries(*lines)) list->addItem(entry.description, entry.value);
}

// The time kind is filled from the preset first so that it has entries when there is no
// options.ini. No item is chosen on purpose here; the callers do that, either the first one or the
// one matching a label.
void TPanelDisplay::LoadKindList(int kind) {
  FillListFromPreset(cb_btn_property_, QString::fromLatin1(kKindSections[kind]));
  if (kind == TItemProperty::kTime) FillTimeListFromOptions(cb_btn_property_);
  SetListKind(QString::fromUtf8(kListKinds[kind]));
}

QString TPanelDisplay::ListKind() const { return cb_btn_property_->property("listKind").toString(); }
void TPanelDisplay::SetListKind(const QString& kind) { cb_btn_property_->setProperty("listKind", kind); }

// Measures in the frame's own font at the given size: 9 points for text typed in the editor and 14
// for text parsed from a line.
int TPanelDisplay::TextWidth(const QString& text, int point_size) const {
  QFont f = font();
  f.setPointSize(point_size);
  return QFontMetrics(f).horizontalAdvance(text);
}

// Kind must be set beforehand, as it decides whether the caption edit or the property list
// supplies the text. A text item gets no token.
void TPanelDisplay::FillFromEditors(TItemProperty& item) const {
  if (item.Kind == TItemProperty::kText) {
    item.Text = ed_caption_->text();
    item.Token.clear();
  } else {
    item.Text = ListValue(cb_btn_property_);
    item.Token = item.Text;
  }
  item.ColCtrl = ListValue(cb_col_ctrl_);
  item.Effect = ListValue(cb_effect_);
  // Composed last from the three values just set. GetLineText uses this string alone, so any
  // change to the others needs it rebuilt.
  item.ItemString = ItemString(item.Text, item.ColCtrl, item.Effect);
}

// Lines count from 1. The 0 for an unknown panel can be passed on to LayoutLine, which finds no
// buttons for it and does nothing.
int TPanelDisplay::LineOfPanel(const QWidget* panel) const {
  for (int i = 0; i < kLines; ++i)
    if (panels_[i] == panel) return i + 1;
  return 0;
}

QString TPanelDisplay::ElementName(QWidget* panel, int kind) {
  ++item_counter_;
  return QStringLiteral("btn") + panel->objectName().right(1) + QString::fromLatin1(kKindWords[kind]) +
         QString::number(item_counter_);
}

QPushButton* TPanelDisplay::MakeElement(QWidget* panel, const TItemProperty& item, const QString& caption,
                                        int width, int left) {
  auto* button = new QPushButton(caption, panel);
  button->setObjectName(ElementName(panel, item.Kind));
  QFont f = button->font();
  f.setPointSize(10);
  button->setFont(f);
  // A field's caption that does not fit the usual width widens its button.
  if (item.Kind != TItemProperty::kText) width = std::max(width, QFontMetrics(f).horizontalAdvance(caption) + 12);
  button->setGeometry(left, kElementTop, width, kElementHeight);
  button->setContextMenuPolicy(Qt::ActionsContextMenu);
  button->addAction(act_del_);
  button->installEventFilter(this);
  connect(button, &QPushButton::clicked, this, [this, button] { SelectItem(button); });
  // A child created after its parent has been shown stays hidden until it is shown itself.
  button->show();
  // This entry makes the button a label: dragging, selecting and laying out ignore buttons that
  // are not in the table.
  item_table_[button] = item;
  return button;
}

// The given left edge only decides the place among the neighbours, because LayoutLine packs the
// line afterwards. An unknown line or kind creates nothing and returns null.
QPushButton* TPanelDisplay::DropItem(int line, int kind, int left) {
  QWidget* panel = PanelLine(line);
  if (panel == nullptr || kind < TItemProperty::kText || kind > TItemProperty::kLogo) return nullptr;
  TItemProperty item;
  item.Kind = kind;
  QString caption;
  int width = kElementWidth;
  if (kind == TItemProperty::kText) {
    caption = ed_caption_->text();
    width = TextWidth(caption, 9) + 6;
  } else {
    caption = cb_btn_property_->currentText();
  }
  // The editors are read before SelectItem runs, since that call loads them from the new label.
  FillFromEditors(item);
  QPushButton* button = MakeElement(panel, item, caption, width, left);
  button->setToolTip(kind == TItemProperty::kText ? QStringLiteral("文本") : caption);
  SelectItem(button);
  LayoutLine(line);
  return button;
}

QPushButton* TPanelDisplay::DropToolAt(int kind, QPoint pos) {
  for (int line = 1; line <= kLines; ++line) {
    const QRect inside = panels_[line - 1]->geometry();
    if (pos.x() > inside.left() && pos.x() < inside.right() && pos.y() > inside.top() && pos.y() < inside.bottom())
      return DropItem(line, kind, pos.x() - inside.left());
  }
  return nullptr;
}

void TPanelDisplay::SelectItem(QPushButton* element) {
  if (selected_ != nullptr) SetBlue(selected_, false);
  const auto found = item_table_.find(element);
  // A button without an entry clears the selection and leaves the editors as they are.
  selected_ = found == item_table_.end() ? nullptr : element;
  if (selected_ == nullptr) return;
  SetBlue(selected_, true);
  const TItemProperty& item = found->second;
  if (item.Kind != TItemProperty::kText) {
    // The list has to hold the label's kind before its token is looked up in it, or the token
    // would be treated as unknown. It is reloaded only when the kind differs.
    if (ListKind() != QString::fromUtf8(kListKinds[item.Kind])) LoadKindList(item.Kind);
    cb_btn_property_->setEnabled(true);
    SetListValue(cb_btn_property_, item.Token);
    ed_caption_->clear();
    ed_caption_->setEnabled(false);
  } else {
    ed_caption_->setText(item.Text);
    ed_caption_->setEnabled(true);
    cb_btn_property_->setEnabled(false);
  }
  SetListValue(cb_col_ctrl_, item.ColCtrl);
  SetListValue(cb_effect_, item.Effect);
}

void TPanelDisplay::ApplyEditors() {
  if (selected_ == nullptr) return;
  // The entry exists because only buttons found in the table are selected, and the functions that
  // remove an entry also clear the selection.
  TItemProperty& item = item_table_[selected_];
  // The kind is read from the name: in btn1text3 the four characters from index 4 are "text".
  if (selected_->objectName().mid(4, 4) != QLatin1String("text")) {
    selected_->setText(cb_btn_property_->currentText());
    selected_->resize(std::max(kElementWidth, selected_->fontMetrics().horizontalAdvance(selected_->text()) + 12),
                      selected_->height());
  } else {
    selected_->setText(ed_caption_->text());
    selected_->resize(TextWidth(ed_caption_->text(), 9) + 6, selected_->height());
  }
  FillFromEditors(item);
  // The width may have changed, so the neighbours to the right must move.
  LayoutLine(LineOfPanel(selected_->parentWidget()));
}

void TPanelDisplay::DeleteSelected() {
  if (selected_ == nullptr) return;
  QPushButton* gone = selected_;
  // The line is found through the parent and so must be read while the button still exists. The
  // selection and the table entry go before the button is deleted, so nothing refers to it
  // afterwards.
  const int line = LineOfPanel(gone->parentWidget());
  selected_ = nullptr;
  item_table_.erase(gone);
  delete gone;
  LayoutLine(line);
}

void TPanelDisplay::DeviceToolClicked() { ToolClicked(TItemProperty::kDevice); }

// Readies the editors for a new label of this kind and drops the selection, so that what is typed
// or picked next does not alter an existing label.
void TPanelDisplay::ToolClicked(int kind) {
  if (kind < TItemProperty::kText || kind > TItemProperty::kLogo) return;
  if (selected_ != nullptr) SetBlue(selected_, false);
  selected_ = nullptr;
  if (kind == TItemProperty::kText) {
    // The sample text appears only on coming from another kind; text already typed for this tool
    // is kept.
    if (ListKind() != QString::fromUtf8(kListKinds[kind])) {
      ed_caption_->setText(QStringLiteral("文本内容"));
      SetListKind(QString::fromUtf8(kListKinds[kind]));
    }
    cb_btn_property_->setCurrentIndex(cb_btn_property_->count() > 0 ? 0 : -1);
    cb_btn_property_->setEnabled(false);
    ed_caption_->setEnabled(true);
    return;
  }
  // For the same kind the list and its chosen entry are left alone. A user can point at a tool,
  // pick an entry and return to the tool to drag it without losing the choice.
  if (ListKind() != QString::fromUtf8(kListKinds[kind])) {
    LoadKindList(kind);
    cb_btn_property_->setCurrentIndex(cb_btn_property_->count() > 0 ? 0 : -1);
  }
  cb_btn_property_->setEnabled(true);
  ed_caption_->setEnabled(false);
  if (kind == TItemProperty::kLogo) ed_caption_->clear();
}

std::vector<QPushButton*> TPanelDisplay::LineButtons(int line) const {
  std::vector<QPushButton*> buttons;
  QWidget* panel = PanelLine(line);
  if (panel == nullptr) return buttons;
  for (QPushButton* button : panel->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
    if (item_table_.count(button) != 0) buttons.push_back(button);
  // The order on screen is the order of the line. The stable sort leaves buttons with equal left
  // edges in the order in which they were found.
  std::stable_sort(buttons.begin(), buttons.end(),
                   [](const QPushButton* a, const QPushButton* b) { return a->x() < b->x(); });
  return buttons;
}

// Packs the labels from the left with gaps of 3: widths 75 and 80 put them at 3 and 81, and a
// third would start at 164. Positions left by a drag matter only through their order.
void TPanelDisplay::LayoutLine(int line) {
  int left = 3;
  for (QPushButton* button : LineButtons(line)) {
    button->move(left, button->y());
    left += button->width() + 3;
  }
}

// Input still pending in an editor is not included until ApplyEditors has run.
QString TPanelDisplay::GetLineText(int line) const {
  QString text;
  for (QPushButton* button : LineButtons(line)) text += item_table_.at(button).ItemString;
  return text;
}

void TPanelDisplay::ClearItems() {
  // The buttons are deleted while the table still lists them; after that the table is emptied in
  // one go.
  for (auto& [button, item] : item_table_) delete button;
  item_table_.clear();
  item_counter_ = 0;
  selected_ = nullptr;
}

const TItemProperty* TPanelDisplay::ItemOf(const QPushButton* element) const {
  const auto found = item_table_.find(const_cast<QPushButton*>(element));
  return found == item_table_.end() ? nullptr : &found->second;
}

// Lines and add actions are numbered from 1 and tools from 0; a number out of range gives null.
QWidget* TPanelDisplay::PanelLine(int line) const { return line >= 1 && line <= kLines ? panels_[line - 1] : nullptr; }
QPushButton* TPanelDisplay::toolButton(int kind) const { return kind >= 0 && kind < 5 ? tools_[kind] : nullptr; }
QAction* TPanelDisplay::ActAddBtn(int n) const { return n >= 1 && n <= kLines ? act_add_[n - 1] : nullptr; }

void TPanelDisplay::OpenAddDialog() {
  // The dialog lives only for this call, so the function run on the next line must not keep a
  // reference to it.
  TFAddBtn dialog(this);
  run_add_dialog_(dialog);
}

// Labels already on the line are not removed and would mix with the new ones, so ClearItems has to
// come first when the text is to replace them. The new labels are left unselected.
void TPanelDisplay::SetLineText(int line, const QString& text) {
  QWidget* panel = PanelLine(line);
  if (panel == nullptr) return;
  int position = 0;
  for (const TItemProperty& item : ParseDisplayLine(text, token_table_)) {
    QString caption;
    int width = kElementWidth;
    if (item.Kind == TItemProperty::kText) {
      caption = item.Text;
      width = TextWidth(caption, 14) + 6;
    } else {
      const auto entry = FindToken(item.Token);
      // A token without an entry in the table is shown as it stands, so it remains visible and
      // keeps its place.
      caption = entry ? entry->description : item.Token;
    }
    // Left edges 1, 2, 3, ... keep the parsed order through the layout.
    QPushButton* button = MakeElement(panel, item, caption, width, ++position);
    button->setToolTip(item.Kind == TItemProperty::kText ? QStringLiteral("文本") : caption);
  }
  LayoutLine(line);
  if (selected_ != nullptr) SetBlue(selected_, false);
  selected_ = nullptr;
}

// Dragging is kept in two places between events: the dragTag property on the pressed button and
// tool_home_ for a tool's resting position. Apart from a completed tool drop, events are passed
// on, so buttons and editors behave as usual.
bool TPanelDisplay::eventFilter(QObject* watched, QEvent* event) {
  auto* button = qobject_cast<QPushButton*>(watched);
  const bool tool = button != nullptr && button->property("toolButton").toInt() == kToolMarker;
  const bool element = button != nullptr && item_table_.count(button) != 0;
  if (tool || element) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
          button->setProperty("dragTag", kDragMarker);
          if (tool) {
            tool_home_ = button->pos();
            // Brings the tool to the front, so it is not hidden by the panels it is dragged
            // across.
            button->raise();
          }
        }
        break;
      }
      case QEvent::MouseMove: {
        if (button->property("dragTag").toInt() != kDragMarker) break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The event's position is relative to the button, which itself moves during the drag, so
        // it is converted to the parent's coordinates.
        const QPoint in_parent = button->mapToParent(mouse->position().toPoint());
        if (tool) {
          // Centres the tool under the pointer: one of 66 by 28 is placed 33 to the left and 14
          // above it.
          button->move(in_parent - QPoint(button->width() / 2, button->height() / 2));
        } else {
          // A label keeps its height position and slides along its own line; it cannot be moved to
          // another one.
          button->move(in_parent.x() - button->width() / 2, button->y());
        }
        break;
      }
      case QEvent::MouseButtonRelease: {
        if (button->property("dragTag").toInt() != kDragMarker) break;
        button->setProperty("dragTag", 0);
        if (element) {
          // The place where the label was let go decides its new order, and the layout then closes
          // the gaps.
          LayoutLine(LineOfPanel(button->parentWidget()));
        } else {
          const QPoint corner = button->pos();
          // A press and release without movement is not a drop and falls through to the button as
          // an ordinary click.
          const bool moved = corner != tool_home_;
          button->move(tool_home_);
          if (moved) {
            // A drop is no click: the new element stays selected.
            button->setDown(false);
            for (int k = 0; k < 5; ++k)
              if (tools_[k] == button) DropToolAt(k, corner);
            // The button never sees this release, which is why its pressed state is reset by hand
            // above.
            return true;
          }
        }
        break;
      }
      case QEvent::Enter:
        // Pointing at a tool already counts as choosing it, so the editors fit the kind before a
        // drag begins.
        if (tool)
          for (int k = 0; k < 5; ++k)
            if (tools_[k] == button) ToolClicked(k);
        break;
      default:
        break;
    }
  }
  if (event->type() == QEvent::FocusOut &&
      (watched == ed_caption_ || watched == cb_btn_property_ || watched == cb_col_ctrl_ || watched == cb_effect_))
    ApplyEditors();
  if (event->type() == QEvent::KeyPress && (watched == cb_btn_property_ || watched == cb_col_ctrl_ || watched == cb_effect_)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) ApplyEditors();
  }
  // Losing focus and key presses are passed on after the editors were applied, so the widgets
  // still handle them normally.
  return QFrame::eventFilter(watched, event);
}

// Holds nothing but its two buttons. They are kept in members, and cancel is connected directly
// instead of through the button box's signals.
TFAddBtn::TFAddBtn(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FAddBtn"));
  setWindowTitle(QStringLiteral("添加标签"));
  auto* layout = new QVBoxLayout(this);
  auto* box = new QDialogButtonBox(this);
  ok_ = box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
  cancel_ = box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  layout->addWidget(box);
  // OK adds nothing and leaves the dialog open; cancel closes it.
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace qv::controls
