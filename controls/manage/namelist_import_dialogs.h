// The name-list manager's import and export dialogs and the rules they share with the actions.
//
// TFImportNL ("导入名单") maps the columns of an import file to the download list's columns: one
// mapping row per file column ("列1", "列2", ... with the column it goes to, empty = not imported),
// and a preview of the file's first five lines as the mapping takes them. Every change of a mapping
// row rebuilds the preview; Del deletes the current mapping row.
//
// TFExportNL ("导出名单") chooses the columns an export writes, in a fixed order.
#pragma once
#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "manage/namelist_db.h"

class QAction;
class QListWidget;
class QStandardItemModel;
class QTableView;

namespace qv::controls {

// An import column: its caption in the mapping dialog and its column in the download list.
struct ImportColumn {
  const char* caption;
  const char* column;
};
// The mapping dialog's choices, in the order offered.
const std::vector<ImportColumn>& ImportColumns();
// The caption of an import column name (without regard to case); empty for none.
QString ImportCaptionOf(const QString& column);

// A mapping row: "列" followed by the file column's number from 1, and the download-list column
// it goes to (empty: not imported).
struct MappingRow {
  QString col_name;
  QString field_name;
};
// The file column number a mapping row names; 0 when the name is not "列" and a number from 1.
int MappingColumnNumber(const QString& col_name);
// The mapping rows of a first line: one per field, the first three going to card number,
// employee number and name.
std::vector<MappingRow> DefaultMapping(const QString& first_line);

// The fields of an import line (split at tabs; empty fields dropped, quotes kept together).
QStringList ImportLineFields(const QString& line);

// The list type an import on a page gives its rows: the type the page shows; nullopt on the page
// of all lists, where importing is refused.
inline std::optional<int32_t> ImportListType(int page) { return PageListType(page); }

// An export column: its caption in the export dialog and its column of the shown list.
struct ExportColumn {
  const char* caption;
  const char* column;
};
// The export dialog's entries, in the order they are listed and written.
const std::vector<ExportColumn>& ExportColumns();
// The line template of the checked columns: "[" + column + "][TAB]" each.
QString ExportTemplate(const QStringList& columns);
// One line of the template for a row: "[TAB]" becomes a tab and "[" + a column name + "]" (any
// case) the row's text of that column. The template is read once from left to right: a value put
// in is never read again, so a name holding "[Week]" stays as it is. A bracketed text that names
// no column stays.
QString ExpandExportTemplate(const QString& line_template, const NameListEntry& row);

// cdsSetCol: the mapping rows, titled "列号" and "对应字段"; the second column shows the caption
// and edits the column (EditRole: the column name).
class MappingModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  const std::vector<MappingRow>& Rows() const { return rows_; }
  void SetRows(std::vector<MappingRow> rows);
  // Sets a row's column by name (empty: not imported); false for a name that is no import column.
  bool SetField(int row, const QString& column);
  void RemoveRow(int row);

 signals:
  // A mapping row was changed or deleted.
  void Posted();

 private:
  std::vector<MappingRow> rows_;
};

class TFImportNL final : public QDialog {
  Q_OBJECT
 public:
  explicit TFImportNL(QWidget* parent = nullptr);

  // The file's lines: the mapping rows of its first line, and the preview.
  void Fill(const QStringList& lines);
  // The confirmed mapping rows (those deleted gone).
  const std::vector<MappingRow>& Mapping() const { return mapping_->Rows(); }

  MappingModel* cdsSetCol() const { return mapping_; }
  QStandardItemModel* cdsPreview() const { return preview_; }
  QTableView* dbgSetCol() const { return set_grid_; }
  QTableView* dbgPreview() const { return preview_grid_; }
  QAction* ActDelete() const { return delete_; }

  // Deletes the current mapping row (Del).
  void DeleteCurrentRow();
  // Builds the preview again from the mapping rows and the first five lines.
  void RebuildPreview();

 private:
  QStringList lines_;
  MappingModel* mapping_;
  QStandardItemModel* preview_;
  QTableView* set_grid_;
  QTableView* preview_grid_;
  QAction* delete_;
};

class TFExportNL final : public QDialog {
  Q_OBJECT
 public:
  explicit TFExportNL(QWidget* parent = nullptr);

  // Checks every entry whose column is one of `columns` (without regard to case).
  void CheckColumns(const QStringList& columns);
  // The checked entries' columns, in the list's order.
  QStringList CheckedColumns() const;
  QListWidget* clbColumns() const { return list_; }

 private:
  QListWidget* list_;
};

}  // namespace qv::controls
