/*
 * Holds rows of typed values for Qt table views and refuses edits that do not fit their field.
 * Edits from views and calls to Set() both end in setData(), which stores only what Checked()
 * returns as valid. Every row has one value per field in field order, so a column number indexes
 * both fields_ and a row. The delegate shows pick lists as combo boxes that carry the number
 * behind each text and write it back through the model.
 */
#include "tables/dataset_model.h"

#include <QComboBox>
#include <QSortFilterProxyModel>

#include "text/gbk_text.h"

namespace qv::tables {
namespace {

// Follows the index down through stacked sort or filter proxies, since a proxy's column may differ
// from the source's. Null when the chain ends in another kind of model.
const DatasetModel* SourceModel(const QModelIndex& index, int* column) {
  const QAbstractItemModel* model = index.model();
  QModelIndex source = index;
  while (const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(model)) {
    source = proxy->mapToSource(source);
    model = proxy->sourceModel();
  }
  *column = source.column();
  return dynamic_cast<const DatasetModel*>(model);
}

}  // namespace

DatasetModel::DatasetModel(QString name, std::vector<FieldSpec> fields, QObject* parent)
    : QAbstractTableModel(parent), name_(std::move(name)), fields_(std::move(fields)) {}

// A valid parent is a cell, and cells of a flat table have no children.
int DatasetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int DatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(fields_.size()); }

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const QVariant& value = rows_[index.row()][index.column()];
  const FieldSpec& f = fields_[index.column()];
  if (role == Qt::EditRole) return value;
  if (role != Qt::DisplayRole) return {};
  // Only the display swaps a number for its pick text; EditRole returned the number itself above.
  // A value without a pick is shown as it is.
  for (const auto& [number, text] : f.picks)
    if (number == value.toInt()) return text;
  return value;
}

QVariant DatasetModel::Checked(const FieldSpec& f, const QVariant& value) const {
  if (f.kind == FieldSpec::Kind::kNumber) {
    bool ok = false;
    // Going through the text refuses fractions: "12.5" is no whole number, while " 12 " is 12.
    const qlonglong number = value.toString().trimmed().toLongLong(&ok);
    if (!ok || number < 0 || number > f.max) return {};
    // The bound is an int, so the narrowing loses nothing.
    return int(number);
  }
  QString text = value.toString();
  if (f.kind == FieldSpec::Kind::kHexCode) {
    // Blanks are dropped, so a code copied from a device's text (pairs and blanks) fits.
    text.remove(QChar(' '));
    text = text.toLower();
    for (QChar c : text)
      if (!c.isDigit() && (c < QChar('a') || c > QChar('f'))) return {};
    // Digits are counted after the blanks are gone: with max_bytes 4, "12 AB" becomes "12ab" and
    // fits. An empty code passes too, so the field can be cleared.
    if (f.max_bytes > 0 && text.size() > f.max_bytes) return {};
    return text;
  }
  if (f.max_bytes > 0 && !qv::text::GbkFits(text.toStdString(), size_t(f.max_bytes))) return {};
  return text;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount()) return false;
  const QVariant checked = Checked(fields_[index.column()], value);
  if (!checked.isValid()) return false;
  rows_[index.row()][index.column()] = checked;
  // Sent after the store, because views read the cell again on this signal.
  emit dataChanged(index, index);
  return true;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
  return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::UserRole && section >= 0 && section < columnCount())
    return fields_[section].name;
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal && section >= 0 && section < columnCount()) return fields_[section].label;
  if (orientation == Qt::Vertical) return section + 1;
  return {};
}

int DatasetModel::Column(const QString& field) const {
  for (size_t c = 0; c < fields_.size(); ++c)
    if (fields_[c].name == field) return int(c);
  return -1;
}

// An unknown field or row reads as 0, just like a stored zero; Column() and rowCount() tell them
// apart.
int DatasetModel::Int(int row, const QString& field) const {
  const int c = Column(field);
  return c < 0 || row < 0 || row >= rowCount() ? 0 : rows_[row][c].toInt();
}

QString DatasetModel::Text(int row, const QString& field) const {
  const int c = Column(field);
  return c < 0 || row < 0 || row >= rowCount() ? QString() : rows_[row][c].toString();
}

bool DatasetModel::Set(int row, const QString& field, const QVariant& value) {
  const int c = Column(field);
  // index() is invalid for a row outside the table, and setData() refuses it.
  return c >= 0 && setData(index(row, c), value, Qt::EditRole);
}

int DatasetModel::Append() {
  const int row = rowCount();
  beginInsertRows({}, row, row);
  std::vector<QVariant> values;
  // One valid value per field keeps the row as long as fields_, which access by column relies on.
  for (const FieldSpec& f : fields_) values.emplace_back(f.kind == FieldSpec::Kind::kNumber ? QVariant(0) : QVariant(QString()));
  rows_.push_back(std::move(values));
  endInsertRows();
  return row;
}

void DatasetModel::Remove(int row) {
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows({}, row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

void DatasetModel::Clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

QWidget* PickListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  int column = 0;
  const DatasetModel* model = SourceModel(index, &column);
  if (model == nullptr || model->field(column).picks.empty())
    return QStyledItemDelegate::createEditor(parent, option, index);
  auto* box = new QComboBox(parent);
  // The number travels as the item's data, where setEditorData() and setModelData() find it.
  for (const auto& [number, text] : model->field(column).picks) box->addItem(text, number);
  return box;
}

void PickListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* box = qobject_cast<QComboBox*>(editor)) {
    // A stored value that is not in the list gives -1, so nothing is selected.
    box->setCurrentIndex(box->findData(index.data(Qt::EditRole).toInt()));
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

void PickListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* box = qobject_cast<QComboBox*>(editor)) {
    // With nothing selected the stored value stays as it was.
    if (box->currentIndex() >= 0) model->setData(index, box->currentData(), Qt::EditRole);
    return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}

}  // namespace qv::tables
