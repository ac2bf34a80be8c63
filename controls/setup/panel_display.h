// The display layout designer of the setup control: four line panels whose elements (fixed text,
// time, device and card fields, LOGO icons) each carry a column or alignment code and an effect,
// built into one display template line per panel and parsed back from one (the rules are in
// display_line.h).
//
// The designer's vocabulary is its preset text (DefaultPreset()); the time list comes from
// options.ini (section [TimeString], "description=value" lines) in the preset folder when that
// file exists.
//
// Elements are buttons on their line panel, ordered by their left edge. A tool button (marked 99
// in its "toolButton" property) dragged onto a line panel drops a new element there (DropItem);
// an element dragged sideways changes its place in the line.
#pragma once
#include <QDialog>
#include <QFrame>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "setup/display_line.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QLabel;

namespace qv::controls {

class TFAddBtn;

// One entry of options.ini's [TimeString] list: the text the list shows and the token it stands for.
struct TimeStringEntry {
  QString description;
  QString value;
};
// The [TimeString] entries of options.ini's lines: "description=value" lines (a line without '='
// is a description with an empty value) from the section header up to the first blank line;
// comment lines are skipped. None without the section.
std::vector<TimeStringEntry> TimeStringEntries(const std::vector<std::string>& lines);

class TPanelDisplay final : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kLines = 4;
  static constexpr int kToolMarker = 99;  // the "toolButton" property of a tool button
  static constexpr int kDragMarker = 45;  // the "dragTag" property while a button is dragged

  // The designer's preset text, one entry per line.
  static const QStringList& DefaultPreset();

  using TokenEntry = DisplayToken;

  explicit TPanelDisplay(QWidget* parent = nullptr);
  ~TPanelDisplay() override;

  // Remembers the preset folder (options.ini is looked for there, with a trailing separator or
  // without), fills the three lists from the preset and selects their first entries.
  void InitDesigner(const QString& preset_folder);
  // First entries of the lists, the field list disabled.
  void ResetEditors();
  // Builds the token table from the preset text.
  void BuildTokenTable();
  // A token of the table, found ignoring letter case.
  std::optional<TokenEntry> FindToken(const QString& token) const;

  // Line 1-4. SetLineText parses onto that line (after ClearItems, run once for all four);
  // GetLineText builds the line from its elements in the order of their left edges. Other line
  // numbers do nothing and give an empty text.
  void SetLineText(int line, const QString& text);
  QString GetLineText(int line) const;
  // Frees every element of the four lines; the counter restarts at 0 and nothing is selected.
  void ClearItems();

  // Fills an element from the editors and builds its ItemString.
  void FillFromEditors(TItemProperty& item) const;

  // Drops a new element of the tool button's kind onto line 1-4 at `left` (relative to the
  // panel), as a tool button let go there does; the new element is selected. nullptr for another
  // line number or tool kind.
  QPushButton* DropItem(int line, int kind, int left);
  // Lets go a tool button whose top-left corner is at `pos` (designer coordinates): the first line
  // panel strictly holding it receives the element; nullptr when none does.
  QPushButton* DropToolAt(int kind, QPoint pos);
  // Selects an element (blue) as its click does; nullptr selects nothing.
  void SelectItem(QPushButton* element);
  QPushButton* SelectedItem() const { return selected_; }
  // Applies the editors to the selected element (leaving an editor or Enter in it).
  void ApplyEditors();
  // Deletes the selected element; nothing happens without a selection.
  void DeleteSelected();
  // The device tool button's click (the field list shows the device fields).
  void DeviceToolClicked();
  // A tool button's enter or click, by kind.
  void ToolClicked(int kind);
  // Lays out a line: elements by left edge, the first at 3, each next 3 pixels after the last.
  void LayoutLine(int line);

  // The elements of line 1-4 in the order of their left edges.
  std::vector<QPushButton*> LineButtons(int line) const;
  const TItemProperty* ItemOf(const QPushButton* element) const;
  QWidget* PanelLine(int line) const;
  int ItemCounter() const { return item_counter_; }
  QString PresetFolder() const { return preset_folder_; }
  // The list kind now in the field list: "文本", "时间", "设备", "刷卡" or "LOGO".
  QString ListKind() const;

  QLineEdit* edCaption() const { return ed_caption_; }
  QComboBox* cbBtnProperty() const { return cb_btn_property_; }
  QComboBox* cbColCtrl() const { return cb_col_ctrl_; }
  QComboBox* cbEffect() const { return cb_effect_; }
  QPushButton* toolButton(int kind) const;
  QPushButton* btnDevice() const { return toolButton(TItemProperty::kDevice); }
  QAction* ActDel() const { return act_del_; }
  QAction* ActAddBtn(int n) const;
  // How ActAddBtn1 shows its dialog (modally by default; tests close it themselves).
  void SetAddDialogRunner(std::function<void(TFAddBtn&)> run) { run_add_dialog_ = std::move(run); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillListFromPreset(QComboBox* list, const QString& section);
  // The time list from options.ini when that file exists.
  void FillTimeListFromOptions(QComboBox* list);
  // The field list of a kind: its preset section; the time list replaced by options.ini's.
  void LoadKindList(int kind);
  // A new element button on the panel, entered in the item table.
  QPushButton* MakeElement(QWidget* panel, const TItemProperty& item, const QString& caption, int width, int left);
  QString ElementName(QWidget* panel, int kind);
  int LineOfPanel(const QWidget* panel) const;
  void SetListKind(const QString& kind);
  int TextWidth(const QString& text, int point_size) const;
  void OpenAddDialog();

  QString preset_folder_;
  DisplayTokenTable token_table_;
  std::map<QPushButton*, TItemProperty> item_table_;
  int item_counter_ = 0;
  QPushButton* selected_ = nullptr;
  QWidget* panels_[kLines] = {};
  QPushButton* tools_[5] = {};
  QLineEdit* ed_caption_ = nullptr;
  QComboBox* cb_btn_property_ = nullptr;
  QComboBox* cb_col_ctrl_ = nullptr;
  QComboBox* cb_effect_ = nullptr;
  QAction* act_del_ = nullptr;
  QAction* act_add_[kLines] = {};
  QPoint tool_home_;  // where a dragged tool button goes back to
  std::function<void(TFAddBtn&)> run_add_dialog_;
};

// The dialog "添加标签": OK keeps it open, cancel closes it; it adds nothing.
class TFAddBtn final : public QDialog {
  Q_OBJECT
 public:
  explicit TFAddBtn(QWidget* parent = nullptr);
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace qv::controls
