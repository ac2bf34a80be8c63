#include "setup/panel_display.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

namespace qv::controls {

QString ItemString(const QString& text, const QString& col_ctrl, const QString& effect) {
  QString s = text;
  if (!effect.trimmed().isEmpty()) {
    if (effect.startsWith(QLatin1Char('2'))) {
      const QString code = effect.mid(1);
      s = code + s + code;
    } else {
      s += effect;
    }
  }
  return col_ctrl + s;
}

const QStringList& TPanelDisplay::DefaultPreset() {
  static const QStringList preset;
  return preset;
}

TPanelDisplay::TPanelDisplay(QWidget* parent) : QFrame(parent) {
  ed_caption_ = new QLineEdit(this);
  cb_btn_property_ = new QComboBox(this);
  cb_col_ctrl_ = new QComboBox(this);
  cb_effect_ = new QComboBox(this);
  act_del_ = new QAction(QStringLiteral("删除"), this);
  for (auto*& panel : panels_) panel = new QFrame(this);
  for (auto*& tool : tools_) tool = new QPushButton(this);
  for (auto*& act : act_add_) act = new QAction(this);
}

TPanelDisplay::~TPanelDisplay() = default;

void TPanelDisplay::InitDesigner(const QString& preset_folder) { preset_folder_ = preset_folder; }
void TPanelDisplay::ResetEditors() {}
void TPanelDisplay::BuildTokenTable() {}
std::optional<TPanelDisplay::TokenEntry> TPanelDisplay::FindToken(const QString&) const { return std::nullopt; }
void TPanelDisplay::SetLineText(int, const QString&) {}
QString TPanelDisplay::GetLineText(int) const { return {}; }
void TPanelDisplay::ClearItems() {
  item_table_.clear();
  item_counter_ = 0;
  selected_ = nullptr;
}
void TPanelDisplay::FillFromEditors(TItemProperty&) const {}
QPushButton* TPanelDisplay::DropItem(int, int, int) { return nullptr; }
QPushButton* TPanelDisplay::DropToolAt(int, QPoint) { return nullptr; }
void TPanelDisplay::SelectItem(QPushButton* element) { selected_ = element; }
void TPanelDisplay::ApplyEditors() {}
void TPanelDisplay::DeleteSelected() {}
void TPanelDisplay::DeviceToolClicked() {}
void TPanelDisplay::ToolClicked(int) {}
void TPanelDisplay::LayoutLine(int) {}
std::vector<QPushButton*> TPanelDisplay::LineButtons(int) const { return {}; }
const TItemProperty* TPanelDisplay::ItemOf(const QPushButton*) const { return nullptr; }
QWidget* TPanelDisplay::PanelLine(int line) const { return line >= 1 && line <= kLines ? panels_[line - 1] : nullptr; }
QString TPanelDisplay::ListKind() const { return {}; }
QPushButton* TPanelDisplay::toolButton(int kind) const { return kind >= 0 && kind < 5 ? tools_[kind] : nullptr; }
QAction* TPanelDisplay::ActAddBtn(int n) const { return n >= 1 && n <= kLines ? act_add_[n - 1] : nullptr; }
bool TPanelDisplay::eventFilter(QObject* watched, QEvent* event) { return QFrame::eventFilter(watched, event); }

TFAddBtn::TFAddBtn(QWidget* parent) : QDialog(parent) {
  ok_ = new QPushButton(this);
  cancel_ = new QPushButton(this);
}

}  // namespace qv::controls
