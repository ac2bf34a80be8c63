/*
 * Holds the column tables, the mapping model and the two dialogs with which a user pairs file
 * columns with list fields for import, or picks columns for export. For import, Fill turns the
 * first line into default mapping rows; each later change to the model emits Posted, and the
 * dialog rebuilds its preview from the mapping and the kept lines. For export, the checked column
 * names become a bracketed template that is expanded once per row. Column names are compared
 * without regard to case, because the two tables spell some of them differently.
 */
#include "manage/namelist_import_dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "controls/forms.h"
#include "manage/import_reader.h"

namespace qv::controls {
namespace {

constexpr int kPreviewLines = 5;
// Counted in GBK bytes, where a Chinese character takes two: 20 bytes hold twenty ASCII characters
// or ten Chinese ones.
constexpr int kPreviewFieldBytes = 20;
constexpr int kPreviewColumnWidth = 100;
// DefaultMapping writes this prefix and MappingColumnNumber strips it again, so the two must keep
// sharing it.
const QString kColPrefix = QStringLiteral("列");

// The second column of the mapping grid: a drop-down of the captions, the first entry empty.
class FieldDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Each entry shows the caption but carries the column name as its data. The leading empty entry
  // lets the user unmap a file column.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("cbFieldName"));
    combo->addItem(QString(), QString());
    for (const ImportColumn& c : ImportColumns())
      combo->addItem(QString::fromUtf8(c.caption), QString::fromLatin1(c.column));
    return combo;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* combo = static_cast<QComboBox*>(editor);
    // MatchFixedString ignores case, so a differently spelled column name still finds its entry.
    // No match gives -1, which is raised to 0, the empty entry.
    const int at = combo->findData(index.data(Qt::EditRole).toString(), Qt::UserRole, Qt::MatchFixedString);
    combo->setCurrentIndex(std::max(at, 0));
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    // Writes the column name, not the visible caption; the model's setData passes it to SetField,
    // which knows only column names.
    model->setData(index, static_cast<QComboBox*>(editor)->currentData(), Qt::EditRole);
  }
};

QPushButton* Button(const char* name, const char* text, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

// The order here is the order of the drop-down. SetField accepts no column outside this table, so
// a new importable field has to be added here first.
const std::vector<ImportColumn>& ImportColumns() {
  static const std::vector<ImportColumn> columns = {
      {"卡号", "CardNO"},           {"工号", "Emp_No"},           {"姓名", "Emp_Name"},
      {"星期", "Week"},             {"有效开始时间", "BeginPass"}, {"有效结束时间", "EndPass"},
      {"自定义信息1", "CustomInfo1"}, {"自定义信息2", "CustomInfo2"}, {"自定义信息3", "CustomInfo3"},
      {"自定义信息4", "CustomInfo4"}, {"个人密码", "sPassword"},     {"名单权限", "iRight"},
      {"补贴金额", "Allowance"},    {"补贴批次", "Allowance_time"}, {"补贴类型", "AllowanceType"},
      {"黑名单次数", "Blacknametimes"}, {"补贴开始日期", "AllowanceStart"}, {"补贴结束日期", "AllowanceEnd"},
  };
  return columns;
}

// A name outside the import table, the empty one included, gives an empty caption.
QString ImportCaptionOf(const QString& column) {
  for (const ImportColumn& c : ImportColumns())
    if (column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0) return QString::fromUtf8(c.caption);
  return {};
}

// Returns the file column counted from 1: "列3" gives 3. Zero stands for no column, as for "列0",
// "列x" or a missing prefix, and the preview and ImportEntry leave such a number without a value.
int MappingColumnNumber(const QString& col_name) {
  if (!col_name.startsWith(kColPrefix)) return 0;
  bool ok = false;
  const int n = col_name.mid(kColPrefix.size()).toInt(&ok);
  return ok && n >= 1 ? n : 0;
}

QStringList ImportLineFields(const QString& line) { return SplitImportFields(line); }

// One row per field of the first line, with the first three preset. A line of five fields gives 列1
// to 列5 mapped to CardNO, Emp_No, Emp_Name and two unmapped rows; later lines with more fields get
// no extra rows.
std::vector<MappingRow> DefaultMapping(const QString& first_line) {
  const char* const preset[] = {"CardNO", "Emp_No", "Emp_Name"};
  std::vector<MappingRow> rows;
  const qsizetype fields = ImportLineFields(first_line).size();
  for (qsizetype k = 1; k <= fields; ++k)
    rows.push_back({kColPrefix + QString::number(k), k <= 3 ? QString::fromLatin1(preset[k - 1]) : QString()});
  return rows;
}

// Has the import columns plus listType and Dev_id, which can be written out but not mapped on
// import. The order fixes the column order of the exported file.
const std::vector<ExportColumn>& ExportColumns() {
  static const std::vector<ExportColumn> columns = {
      {"名单类型", "listType"},       {"卡号", "CardNo"},           {"工号", "Emp_No"},
      {"姓名", "Emp_Name"},           {"机号", "Dev_id"},           {"星期", "Week"},
      {"自定义信息1", "CustomInfo1"}, {"自定义信息2", "CustomInfo2"}, {"自定义信息3", "CustomInfo3"},
      {"自定义信息4", "CustomInfo4"}, {"个人密码", "sPassword"},     {"权限", "iRight"},
      {"有效开始时间", "BeginPass"},  {"有效结束时间", "EndPass"},   {"补贴金额", "allowance"},
      {"补贴版本", "Allowance_time"}, {"补贴类型", "AllowanceType"}, {"黑名单次数", "Blacknametimes"},
      {"补贴开始日期", "AllowanceStart"}, {"补贴结束日期", "AllowanceEnd"},
  };
  return columns;
}

// CardNo and Emp_No give "[CardNo][TAB][Emp_No][TAB]", so a tab also follows the last column of
// each line. No columns give an empty template.
QString ExportTemplate(const QStringList& columns) {
  QString line;
  for (const QString& column : columns) line += QLatin1Char('[') + column + QStringLiteral("][TAB]");
  return line;
}

// Copies literal text, replaces [TAB] and known column names, and leaves other brackets as they
// are. With card number 1001, "[CardNo][TAB][x]" becomes 1001, a tab and "[x]". Inserted values
// are not scanned again, so brackets inside a field's text stay literal.
QString ExpandExportTemplate(const QString& line_template, const NameListEntry& row) {
  QString line;
  qsizetype at = 0;
  while (at < line_template.size()) {
    const qsizetype open = line_template.indexOf(QLatin1Char('['), at);
    if (open < 0) break;
    line += line_template.mid(at, open - at);
    const qsizetype close = line_template.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0) {
      // The text before the bracket is already copied; stepping to the bracket itself lets the
      // tail after the loop add the rest once, unclosed bracket included.
      at = open;
      break;
    }
    const QString name = line_template.mid(open + 1, close - open - 1);
    if (name.compare(QLatin1String("TAB"), Qt::CaseInsensitive) == 0) {
      line += QLatin1Char('\t');
    } else if (const std::optional<NameListField> field = FieldOfColumn(name)) {
      line += row.Text(*field);
    } else {
      // No column: the bracket stays and the text after it is read on.
      line += QLatin1Char('[');
      // Resumes just behind the "[" and not behind the "]", so a valid name nested in unknown
      // text, as in "[a[CardNo]", is still replaced.
      at = open + 1;
      continue;
    }
    at = close + 1;
  }
  line += line_template.mid(at);
  return line;
}

// ---- cdsSetCol ----

int MappingModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(rows_.size()); }
// A valid parent means a cell, and cells of a table have no children, hence zero for both counts.
int MappingModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant MappingModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const MappingRow& row = rows_[static_cast<size_t>(index.row())];
  // The file column reads the same in both roles. The field column shows the caption but gives the
  // delegate the column name for editing.
  if (index.column() == 0) return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(row.col_name) : QVariant();
  if (role == Qt::DisplayRole) return ImportCaptionOf(row.field_name);
  if (role == Qt::EditRole) return row.field_name;
  return {};
}

// Only the field column can be written; the file column's label is the key back to the file and
// must not change.
bool MappingModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != 1 || role != Qt::EditRole) return false;
  return SetField(index.row(), value.toString());
}

Qt::ItemFlags MappingModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (index.isValid() && index.column() == 1) flags |= Qt::ItemIsEditable;
  return flags;
}

QVariant MappingModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == 0) return QStringLiteral("列号");
  if (section == 1) return QStringLiteral("对应字段");
  return {};
}

// Posted follows the end of the reset, so a listener reading Rows() sees the new rows. It is sent
// for an empty list too, which empties the preview.
void MappingModel::SetRows(std::vector<MappingRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
  emit Posted();
}

// Blank text unmaps the row. A known name is stored in the table's spelling ("cardno" becomes
// "CardNO"), and an unknown one returns false with the row unchanged. Two rows may name the same
// column; ImportEntry then keeps the later value if the line reaches both.
bool MappingModel::SetField(int row, const QString& column) {
  if (row < 0 || row >= rowCount()) return false;
  QString name = column.trimmed();
  if (!name.isEmpty()) {
    const auto known = std::find_if(ImportColumns().begin(), ImportColumns().end(), [&](const ImportColumn& c) {
      return name.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0;
    });
    if (known == ImportColumns().end()) return false;
    name = QString::fromLatin1(known->column);
  }
  rows_[static_cast<size_t>(row)].field_name = name;
  // The model signal refreshes the mapping grid, while Posted makes the dialog rebuild its
  // preview; a change needs both.
  emit dataChanged(index(row, 1), index(row, 1));
  emit Posted();
  return true;
}

// The remaining rows keep their labels: once 列2 is removed, 列3 still reads the third field of each
// line. Dropping a row thus skips that file column without shifting the others.
void MappingModel::RemoveRow(int row) {
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows({}, row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
  emit Posted();
}

// ---- TFImportNL ----

TFImportNL::TFImportNL(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FImportNL"));
  setWindowTitle(QStringLiteral("导入名单"));

  mapping_ = new MappingModel(this);
  mapping_->setObjectName(QStringLiteral("cdsSetCol"));
  preview_ = new QStandardItemModel(this);
  preview_->setObjectName(QStringLiteral("cdsPreview"));

  auto* set_group = new QGroupBox(QStringLiteral("设定列"), this);
  set_group->setObjectName(QStringLiteral("GroupBox1"));
  set_group->setFixedWidth(250);
  set_grid_ = new QTableView(set_group);
  set_grid_->setObjectName(QStringLiteral("dbgSetCol"));
  set_grid_->setModel(mapping_);
  // The delegate belongs to the grid because setItemDelegateForColumn does not take ownership.
  set_grid_->setItemDelegateForColumn(1, new FieldDelegate(set_grid_));
  set_grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  set_grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  set_grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  set_grid_->verticalHeader()->setVisible(false);
  set_grid_->setColumnWidth(0, 70);
  set_grid_->horizontalHeader()->setStretchLastSection(true);
  (new QVBoxLayout(set_group))->addWidget(set_grid_);

  delete_ = new QAction(QStringLiteral("删除"), set_grid_);
  delete_->setObjectName(QStringLiteral("ActDelete"));
  delete_->setShortcut(QKeySequence::Delete);
  // Limits the Delete key to times when the grid or one of its children has the focus; elsewhere
  // in the dialog it does not remove a mapping row.
  delete_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  set_grid_->addAction(delete_);
  set_grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(delete_, &QAction::triggered, this, [this] { RunHandler(QStringLiteral("ActDeleteExecute"), [this] { DeleteCurrentRow(); }); });

  auto* preview_group = new QGroupBox(QStringLiteral("预览"), this);
  preview_group->setObjectName(QStringLiteral("GroupBox2"));
  preview_grid_ = new QTableView(preview_group);
  preview_grid_->setObjectName(QStringLiteral("dbgPreview"));
  preview_grid_->setModel(preview_);
  preview_grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  preview_grid_->verticalHeader()->setVisible(false);
  preview_grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  (new QVBoxLayout(preview_group))->addWidget(preview_grid_);

  auto* ok = Button("btnOK", "确定", this);
  ok->setDefault(true);
  auto* cancel = Button("btnCancel", "取消", this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* groups = new QHBoxLayout;
  groups->addWidget(set_group);
  groups->addWidget(preview_group, 1);
  auto* buttons = RightAlignedRow({ok, cancel});
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups, 1);
  layout->addLayout(buttons);
  setFixedSize(760, 400);

  // Connected before Fill can be called, so the first SetRows already builds the preview.
  connect(mapping_, &MappingModel::Posted, this, [this] { RebuildPreview(); });
}

void TFImportNL::Fill(const QStringList& lines) {
  // Must come before SetRows: its Posted signal runs RebuildPreview at once, and that reads
  // lines_.
  lines_ = lines;
  mapping_->SetRows(lines.isEmpty() ? std::vector<MappingRow>{} : DefaultMapping(lines.first()));
}

void TFImportNL::DeleteCurrentRow() {
  // With no current cell the index is invalid and its row is -1, so the action does nothing.
  const int row = set_grid_->currentIndex().row();
  if (row < 0) return;
  mapping_->RemoveRow(row);
}

void TFImportNL::RebuildPreview() {
  // Also drops the columns and header labels, so a field unmapped since the last build leaves no
  // stale column behind.
  preview_->clear();
  struct Source {
    int number;
  };
  // Sources and titles grow together, one per mapped row, so position c in both describes preview
  // column c. Unmapped rows appear in neither.
  std::vector<Source> sources;
  QStringList titles;
  for (const MappingRow& m : mapping_->Rows()) {
    if (m.field_name.trimmed().isEmpty()) continue;
    sources.push_back({MappingColumnNumber(m.col_name)});
    titles << ImportCaptionOf(m.field_name);
  }
  preview_->setColumnCount(static_cast<int>(sources.size()));
  preview_->setHorizontalHeaderLabels(titles);
  // At most five lines are shown, so a rebuild after each mapping change stays cheap however long
  // the file is.
  const qsizetype shown = std::min<qsizetype>(lines_.size(), kPreviewLines);
  for (qsizetype i = 0; i < shown; ++i) {
    const QStringList fields = ImportLineFields(lines_[i]);
    QList<QStandardItem*> row;
    for (const Source& s : sources) {
      // A line with too few fields gets an empty cell, which keeps the later columns aligned. The
      // model takes ownership of the items in appendRow.
      auto* item = new QStandardItem(s.number >= 1 && s.number <= fields.size()
                                         ? GbkPrefixOf(fields[s.number - 1], kPreviewFieldBytes)
                                         : QString());
      item->setTextAlignment(Qt::AlignCenter);
      row << item;
    }
    preview_->appendRow(row);
  }
  // Set anew on each rebuild, because clearing the model removed the columns along with their
  // widths.
  for (int c = 0; c < preview_->columnCount(); ++c) preview_grid_->setColumnWidth(c, kPreviewColumnWidth);
}

// ---- TFExportNL ----

TFExportNL::TFExportNL(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FExportNL"));
  setWindowTitle(QStringLiteral("导出名单"));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("clbColumns"));
  for (const ExportColumn& c : ExportColumns()) {
    auto* item = new QListWidgetItem(QString::fromUtf8(c.caption), list_);
    // The caption is for display only; the column name kept here is what CheckColumns compares and
    // CheckedColumns returns.
    item->setData(Qt::UserRole, QString::fromLatin1(c.column));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  auto* ok = Button("btnOK", "确定", this);
  ok->setDefault(true);
  auto* cancel = Button("btnCancel", "取消", this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = RightAlignedRow({ok, cancel});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  setFixedSize(260, 420);
}

// Only adds checks and leaves the others as they are. Names that are not in the list are ignored,
// and case does not matter.
void TFExportNL::CheckColumns(const QStringList& columns) {
  for (int i = 0; i < list_->count(); ++i) {
    QListWidgetItem* item = list_->item(i);
    if (columns.contains(item->data(Qt::UserRole).toString(), Qt::CaseInsensitive)) item->setCheckState(Qt::Checked);
  }
}

// Follows the list from top to bottom, not the order of clicking. With nothing checked the result
// is empty, and so is the template made from it.
QStringList TFExportNL::CheckedColumns() const {
  QStringList columns;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->checkState() == Qt::Checked) columns << list_->item(i)->data(Qt::UserRole).toString();
  return columns;
}

}  // namespace qv::controls
