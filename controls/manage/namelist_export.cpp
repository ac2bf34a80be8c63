// The name-list manager's export: the shown rows appended to a GBK text file, one line per row
// with the columns chosen in the export dialog.
#include <QHeaderView>
#include <QPointer>
#include <string>
#include <vector>

#include "controls/control_helpers.h"
#include "manage/fnamelistmgr.h"
#include "manage/namelist_import_dialogs.h"
#include "text/text_file.h"

namespace qv::controls {

void TFNameListMgr::ExportList() {
  const NameListViewModel* model = PageModel(PageIndex());
  QString line_template;
  {
    // Gone before the loop: a control closed from the loop takes its children with it.
    TFExportNL dialog(this);
    // The current page's grid columns are checked to begin with.
    QStringList shown;
    for (int c = 0; c < model->columnCount(); ++c)
      shown << model->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
    dialog.CheckColumns(shown);
    if (ui().ExecDialog(dialog) != QDialog::Accepted) return;
    line_template = ExportTemplate(dialog.CheckedColumns());
  }

  QString file = ui().AppendFileName(this, QString(), CurrentFolder(context()), QStringLiteral("文本文件 (*.txt);;所有文件 (*.*)"));
  if (file.isEmpty()) return;
  // The default extension when the name has none.
  const qsizetype slash = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
  if (file.indexOf(QLatin1Char('.'), slash + 1) < 0) file += QStringLiteral(".txt");

  // The rows as the view shows them: the download list or the device's rows, under the page's filter.
  const std::vector<NameListEntry> rows = ShownRows();
  QTableView* grid = CurrentGrid();
  QPointer<TFNameListMgr> alive(this);
  grid->setUpdatesEnabled(false);
  pb1_->setRange(0, std::max<int>(1, static_cast<int>(rows.size())));
  pb1_->setValue(0);
  std::vector<std::string> lines;
  lines.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    ui().ProcessEvents();
    if (!alive) return;  // the host closed the control meanwhile
    lines.push_back(ExpandExportTemplate(line_template, rows[i]).toStdString());
    pb1_->setValue(static_cast<int>(i + 1));
  }
  grid->setUpdatesEnabled(true);
  if (!rows.empty()) grid->setCurrentIndex(model->index(0, 0));
  if (!text::AppendGbkLines(file.toStdString(), lines))
    ShowMsg(ui(), QStringLiteral("无法写入文件%1").arg(file), QStringLiteral("ERR"));
}

}  // namespace qv::controls
