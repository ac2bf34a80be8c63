// The card-format setup dialog "卡格式设置": an editor of a card format in four tables and a
// few switches, saved to and loaded from ".dat" files that hold the card-format XML text (GBK).
// The window talks to no device. Message boxes and file dialogs go through CardFormatUi, so
// tests answer them from a script and run offscreen.
#pragma once
#include <QDialog>
#include <QString>
#include <array>
#include <memory>

#include "tables/dataset_model.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QTableView;
class QSortFilterProxyModel;

namespace qv::carddialog {

using tables::DatasetModel;
using tables::FieldSpec;
using tables::PickListDelegate;

class CardFormatUi {
 public:
  virtual ~CardFormatUi() = default;
  virtual void Message(QWidget* owner, const QString& text, const QString& caption) = 0;
  // File dialogs; an empty name when cancelled. `filter` in Qt's form.
  virtual QString OpenFileName(QWidget* owner, const QString& caption, const QString& filter) = 0;
  virtual QString SaveFileName(QWidget* owner, const QString& caption, const QString& suggested,
                               const QString& filter) = 0;
};

// Qt's message box and file dialogs.
std::unique_ptr<CardFormatUi> MakeQtCardFormatUi();

class CardFormatDialog final : public QDialog {
 public:
  enum class Table { kAID, kM1Card, kSection, kCardPwd };

  explicit CardFormatDialog(CardFormatUi& ui, QWidget* parent = nullptr);

  // The editor as card-format XML text (UTF-8 inside the QString; files carry it in GBK).
  QString BuildXml() const;
  // The editor from a text; false (and a message, the editor unchanged) when the text is not a
  // card format.
  bool ParseXml(const QString& text);
  void ExportFile();
  void ImportFile();

  // The buttons "添加", "保存" and "删除" of each table.
  void AppendRow(Table table);
  void PostRow(Table table);
  void DeleteRow(Table table);

  DatasetModel& model(Table table) const;
  QTableView& view(Table table) const;
  // Sections of the current M1 parameter set, as the section grid shows them.
  int ShownSections() const;
  int M1SwitchValue() const;
  int CPUSwitchValue() const;
  void SelectM1Set(int row);

 private:
  void BuildEditorPage(QWidget* page);
  void RecomputeSwitches();
  void SetSwitches(int m1, int cpu);
  void FilterSections();
  int CurrentSetRow() const;
  int NewIndex(const DatasetModel& model, const QString& field) const;
  void CountSections();
  void PageChanged(int page);

  CardFormatUi& ui_;
  QTabWidget* pages_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QLineEdit* customer_ = nullptr;
  QLineEdit* password_ = nullptr;
  QCheckBox* hardware_not_set_ = nullptr;
  std::array<QCheckBox*, 4> m1_bits_{};
  std::array<QCheckBox*, 3> cpu_bits_{};
  QSpinBox* m1_value_ = nullptr;
  QSpinBox* cpu_value_ = nullptr;
  int m1_other_bits_ = 0;   // bits of an imported value that no check box stands for
  int cpu_other_bits_ = 0;
  QCheckBox* aid_not_set_ = nullptr;
  QCheckBox* sets_not_set_ = nullptr;
  QCheckBox* sections_not_set_ = nullptr;
  QCheckBox* pwd_not_set_ = nullptr;
  DatasetModel* aids_ = nullptr;
  DatasetModel* sets_ = nullptr;
  DatasetModel* sections_ = nullptr;
  DatasetModel* passwords_ = nullptr;
  QSortFilterProxyModel* shown_sections_ = nullptr;
  std::array<QTableView*, 4> views_{};
  int last_page_ = 0;
};

}  // namespace qv::carddialog
