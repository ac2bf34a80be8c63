// In-memory tables of the Qt screens (the card-format dialog, the controls): rows of typed fields
// with display labels and pick lists, shown in table views. An integer field holds a number in
// 0..max; a text field a bounded text. The header's UserRole gives a column's field name.
#pragma once
#include <QAbstractTableModel>
#include <QString>
#include <QStyledItemDelegate>
#include <QVariant>
#include <climits>
#include <utility>
#include <vector>

namespace qv::tables {

struct FieldSpec {
  enum class Kind { kNumber, kText, kHexCode };
  QString name;
  QString label;
  Kind kind = Kind::kNumber;
  int max = INT_MAX;   // numbers: largest value
  int max_bytes = 0;   // texts: most bytes in GBK (0: no bound); hex codes: most digits
  std::vector<std::pair<int, QString>> picks;  // value and its text
};

class DatasetModel final : public QAbstractTableModel {
 public:
  DatasetModel(QString name, std::vector<FieldSpec> fields, QObject* parent = nullptr);

  const QString& name() const { return name_; }
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  const FieldSpec& field(int column) const { return fields_[column]; }
  int Column(const QString& field) const;  // -1 when the table has no such field
  int Int(int row, const QString& field) const;
  QString Text(int row, const QString& field) const;
  // Sets a field through the same checks as an edit; false when the value is refused.
  bool Set(int row, const QString& field, const QVariant& value);

  int Append();  // a row of zeros and empty texts; its number
  void Remove(int row);
  void Clear();

 private:
  QVariant Checked(const FieldSpec& field, const QVariant& value) const;  // invalid when refused

  QString name_;
  std::vector<FieldSpec> fields_;
  std::vector<std::vector<QVariant>> rows_;
};

// Edits a pick-list field with a combo box of its texts; other fields as Qt edits them.
class PickListDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

}  // namespace qv::tables
