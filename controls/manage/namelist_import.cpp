// The name-list manager's import: a tab-separated text file or a workbook into the download list
// through the mapping dialog, and the wiring of the import and export actions.
#include "manage/namelist_import.h"

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <cmath>

#include "controls/control_helpers.h"
#include "manage/fnamelistmgr.h"
#include "manage/held_actions.h"
#include "manage/import_reader.h"
#include "manage/namelist_import_dialogs.h"
#include "text/text_file.h"

namespace qv::controls {
namespace {

constexpr int kWriteStep = 1000;

QString ProgressText(int done) { return QStringLiteral("当前下载%1/%2").arg(0).arg(done); }

}  // namespace

QString WorkbookValueText(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  switch (value.typeId()) {
    case QMetaType::Double: {
      const double d = value.toDouble();
      if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(static_cast<qlonglong>(d));
      return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate:
      return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
      const QDateTime t = value.toDateTime();
      if (t.time() == QTime(0, 0)) return t.date().toString(QStringLiteral("yyyy-MM-dd"));
      return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    default:
      return value.toString();
  }
}

QStringList WorkbookLines(const XlsSheet& sheet) {
  QStringList lines;
  for (int r = 1; r <= sheet.RowCount(); ++r) {
    if (WorkbookValueText(sheet.Value(r, 1)).isEmpty()) break;
    QString line;
    for (int c = 1; c <= sheet.ColumnCount(); ++c) {
      const QString text = WorkbookValueText(sheet.Value(r, c));
      if (text.isEmpty()) break;
      line += QLatin1Char('\t') + text;
    }
    lines << line;
  }
  return lines;
}

std::vector<ImportTarget> ImportTargets(const std::vector<MappingRow>& mapping) {
  std::vector<ImportTarget> targets;
  for (const MappingRow& m : mapping) {
    if (m.field_name.trimmed().isEmpty()) continue;
    if (const std::optional<NameListField> field = FieldOfColumn(m.field_name))
      targets.push_back({MappingColumnNumber(m.col_name), *field});
  }
  return targets;
}

std::optional<NameListEntry> ImportEntry(const QString& line, const std::vector<ImportTarget>& targets,
                                         std::optional<int32_t> list_type, QString* refused) {
  const QStringList fields = ImportLineFields(line);
  NameListEntry entry;
  if (list_type) entry[NameListField::kListType] = *list_type;
  for (const ImportTarget& t : targets) {
    if (t.number < 1 || t.number > fields.size()) continue;
    const QString& value = fields[t.number - 1];
    if (!FieldIsInteger(t.field)) {
      entry[t.field] = value;
      continue;
    }
    bool ok = false;
    const int32_t n = value.trimmed().toInt(&ok);
    if (!ok) {
      if (refused != nullptr) *refused = value;
      return std::nullopt;
    }
    entry[t.field] = n;
  }
  return entry;
}

void TFNameListMgr::WireImportExport() {
  Connect("ActInputListCard", &TFNameListMgr::ImportList);
  Connect("ActExportListCard", &TFNameListMgr::ExportList);
}

void TFNameListMgr::ImportList() {
  const int page = PageIndex();
  // Rows of no list type would show on no page but the page of all lists.
  if (!ImportListType(page)) {
    ShowMsg(ui(), QStringLiteral("请先选择要导入的名单类型的页(所有名单页不能导入)"), QStringLiteral("ERR"));
    return;
  }
  ShowDownloadView();
  // The page's rows are deleted in the import's own transaction (ImportLines): an import that
  // is cancelled, refused or killed leaves them as they are.
  if (!ShownRows().empty() &&
      !ShowMsg(ui(), QStringLiteral("导入名单将清空原名单列表数据,确定清空名单列表?"), QStringLiteral("YN")))
    return;
  const QString file = ui().OpenFileName(
      this, QString(), CurrentFolder(context()),
      QStringLiteral("Excel或文本文件 (*.xls *.txt);;文本文件(tab键分隔) (*.txt);;所有文件 (*.*)"));
  if (file.isEmpty()) return;

  const HeldActions downloads{Action(QStringLiteral("ActStartDownLoad")), Action(QStringLiteral("ActUDiskDownLoad"))};
  QPointer<TFNameListMgr> alive(this);
  if (text::FileExists(file.toStdString())) {
    QTableView* grid = CurrentGrid();
    grid->setUpdatesEnabled(false);
    const QString kind = file.right(3).toLower();
    QString error;
    if (kind == QLatin1String("txt")) {
      if (const std::optional<QStringList> lines = ReadGbkTextLines(file, &error)) ImportLines(*lines);
      else ShowMsg(ui(), error, QStringLiteral("ERR"));
    } else if (kind == QLatin1String("xls")) {
      if (const std::optional<XlsSheet> sheet = XlsSheet::Open(file, &error)) {
        const QStringList lines = WorkbookLines(*sheet);
        if (!lines.isEmpty()) ImportLines(lines);
      } else {
        ShowMsg(ui(), error, QStringLiteral("ERR"));
      }
    }
    if (!alive) return;  // the host closed the control meanwhile
    grid->setUpdatesEnabled(true);
  }
  RefreshView();
  label1_->setText(ProgressText(static_cast<int>(ShownRows().size())));
}

void TFNameListMgr::ImportLines(const QStringList& lines) {
  if (lines.isEmpty()) return;
  std::vector<MappingRow> mapping;
  {
    // Gone before the loop: a control closed from the loop takes its children with it.
    TFImportNL dialog(this);
    dialog.Fill(lines);
    if (ui().ExecDialog(dialog) != QDialog::Accepted) return;
    mapping = dialog.Mapping();
  }

  const std::vector<ImportTarget> targets = ImportTargets(mapping);
  const int page = PageIndex();
  const std::optional<int32_t> type = ImportListType(page);
  // One transaction from the clear to the last row: the rows go into the file in steps of 1000
  // and become the list only when all are in.
  if (!db_.BeginImport(page)) {
    ShowDbError();
    return;
  }
  std::vector<NameListEntry> pending;
  QPointer<TFNameListMgr> alive(this);
  pb1_->setRange(0, static_cast<int>(lines.size()));
  pb1_->setValue(0);
  for (qsizetype position = 0; position < lines.size(); ++position) {
    ui().ProcessEvents();
    if (!alive) return;  // the host closed the control meanwhile: closing the file undid the import
    QString refused;
    std::optional<NameListEntry> entry = ImportEntry(lines[position], targets, type, &refused);
    if (!entry) {
      db_.EndImport(false);
      ShowMsg(ui(), QStringLiteral("第%1行: '%2'不是有效的整数值,导入未进行,原名单未改变.").arg(position + 1).arg(refused),
              QStringLiteral("ERR"));
      return;
    }
    pending.push_back(std::move(*entry));
    if (position % kWriteStep == 0) {
      if (!db_.ImportRows(pending)) {
        const QString error = db_.LastError();
        db_.EndImport(false);
        ShowMsg(ui(), error, QStringLiteral("ERR"));
        return;
      }
      pending.clear();
    }
    pb1_->setValue(static_cast<int>(position + 1));
    label1_->setText(ProgressText(static_cast<int>(position + 1)));
  }
  if (!db_.ImportRows(pending) || !db_.EndImport(true)) {
    const QString error = db_.LastError();
    db_.EndImport(false);
    ShowMsg(ui(), error, QStringLiteral("ERR"));
  }
}

}  // namespace qv::controls
