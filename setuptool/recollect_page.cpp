// The page "补采记录": deleted records read back from one device into table `Record`, the grid
// filtered by days, and the rows saved as text.
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <array>

#include "device_operation.h"
#include "main_window.h"
#include "text/gbk_text.h"

namespace qv::setuptool {

std::filesystem::path TFrmClockMain::RecordFile() const { return conf_folder_ / "records.sqlite"; }

void TFrmClockMain::WireRecordAndSerialPages() {
  // A failed open is reported but does not stop the wiring: the buttons are still connected, and
  // the record actions then refuse through RefuseWithoutTable.
  if (!records_.Open(RecordFile()))
    ui_->MessageBox(this, QStringLiteral("数据库连接错误"), QStringLiteral("警告"), controls::MsgIcon::kError);
  record_grid->setModel(&records_.model());
  // Column 0 is the table's id. It is hidden rather than left out of the query, so the other
  // columns keep their positions in the model.
  record_grid->hideColumn(0);
  record_grid->verticalHeader()->hide();
  record_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  record_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  record_grid->setWordWrap(false);
  record_grid->verticalHeader()->setDefaultSectionSize(record_grid->fontMetrics().height() + 8);
  record_grid->resizeColumnsToContents();
  // Columns fit their texts whenever the grid shows other rows.
  connect(&records_.model(), &QAbstractItemModel::modelReset, record_grid, &QTableView::resizeColumnsToContents);
  connect(read_deleted_button, &QPushButton::clicked, this, [this] { ReadDeletedRecords(); });
  connect(filter_button, &QPushButton::clicked, this, [this] { FilterRecords(); });
  connect(save_as_button, &QPushButton::clicked, this, [this] { SaveRecordsAs(); });

  connect(serial_read_button, &QPushButton::clicked, this, [this] { ReadSerialNumber(); });
  connect(serial_set_button, &QPushButton::clicked, this, [this] { SetSerialNumber(); });
  connect(type_read_button, &QPushButton::clicked, this, [this] { ReadDeviceType(); });
  connect(type_set_button, &QPushButton::clicked, this, [this] { SetDeviceType(); });
  connect(init_button, &QPushButton::clicked, this, [this] { InitialiseDevices(); });
  connect(clear_records_button, &QPushButton::clicked, this, [this] { ClearDeviceRecords(); });
  connect(clear_lists_button, &QPushButton::clicked, this, [this] { ClearDeviceNameLists(); });
  connect(status_edit, &QLineEdit::returnPressed, this, [this] { StatusEditEntered(); });
}

namespace {

// The table could not be opened at start: its actions say so instead.
bool RefuseWithoutTable(const RecordTable& records, controls::IUiServices& ui, QWidget* owner) {
  // True tells the caller to return at once; the message has been shown by then.
  if (records.is_open()) return false;
  ui.MessageBox(owner, QStringLiteral("数据库连接错误"), QStringLiteral("警告"), controls::MsgIcon::kError);
  return true;
}

}  // namespace

void TFrmClockMain::ReadDeletedRecords() {
  DeviceItem* item = GetSelectedDevice();
  // The device is checked first, so with nothing ticked only the status text appears and no box
  // about the table.
  if (!item || RefuseWithoutTable(records_, *ui_, this)) return;
  // The rows of an earlier read are replaced: only after a Yes when there are any.
  const int held = records_.RowCount();
  // Zero rows, or the -1 of a count that failed, go on without a question.
  if (held > 0 && !ui_->AskYesNo(this, QStringLiteral("表中已有%1条记录，读取前将全部删除，是否继续？").arg(held),
                                 QStringLiteral("提示"), controls::MsgIcon::kQuestion))
    return;
  TClockInfo& info = item->info;
  // Lives until the method returns, so it spans the connection attempt and every exit below.
  DeviceOperation operation(api_, *ui_, info);
  if (!OpenDeviceLink(api_, info)) {
    ShowStatus(QStringLiteral("连接失败！"), 1);
    return;
  }
  // The old rows go only once the link is open; a failed connection leaves them untouched. Clear
  // changes the table alone, so ShowAll must follow to empty the grid.
  records_.Clear();
  records_.ShowAll();

  int32_t rows = 0;
  int32_t count = QV_DEVICE_RECORDS_PER_BLOCK;
  std::array<char, 1024> format{};
  int32_t format_length = 0;
  api_.ReadRecordReturnFormat(info.handle, &format_length, format.data());
  // Guarantees a terminated string for the calls below, whatever the device call wrote into the
  // buffer.
  format.back() = '\0';
  TDeviceRecordBlock block{};
  // The first call passes mode 1 and every later one mode 2. The loop has no limit of its own: it
  // ends on an error or on a block with no records.
  for (int32_t mode = 1;; mode = 2) {
    if (api_.BatchReadDelRecordEx(info.handle, format.data(), mode, &count, &block) != 0) {
      // Rows stored from earlier blocks stay in the table, and ShowAll makes them visible.
      ShowStatus(QStringLiteral("读已删除记录失败！"), 1);
      record_progress->setValue(0);
      records_.ShowAll();
      return;
    }
    if (count <= 0) break;
    // A block holds 16 records whatever count the device reports.
    const int32_t delivered = std::min<int32_t>(count, QV_DEVICE_RECORDS_PER_BLOCK);
    // The total is not known in advance, so the bar starts again for each block.
    record_progress->setRange(0, delivered);
    for (int32_t i = 0; i < delivered; ++i) {
      // A record without a valid time is skipped. The number advances only after a successful
      // insert, so list numbers have no gaps: if the third record is rejected, the fourth becomes
      // number 3.
      if (auto row = RowFromDeviceRecord(block.Records[i])) {
        row->list_no = rows + 1;
        if (records_.Insert(*row)) ++rows;
      }
      record_progress->setValue(i + 1);
    }
  }
  records_.ShowAll();
  // Counts the rows stored, which can be fewer than the device delivered.
  ShowStatus(QStringLiteral("读出记录数:%1条").arg(rows), 0);
  record_progress->setValue(0);
}

void TFrmClockMain::FilterRecords() {
  if (RefuseWithoutTable(records_, *ui_, this)) return;
  ui_->SetBusy(true);
  // Both days are included; a start after the end shows no rows.
  records_.ShowDays(record_start->date(), record_end->date());
  ui_->SetBusy(false);
}

void TFrmClockMain::SaveRecordsAs() {
  const QString chosen = ui_->SaveFileName(this, QStringLiteral("另存为"), QString::fromStdString(conf_folder_.string()),
                                           QStringLiteral("*.txt"));
  // An empty name means the dialog was cancelled.
  if (chosen.isEmpty() || RefuseWithoutTable(records_, *ui_, this)) return;
  ui_->SetBusy(true);
  const std::filesystem::path file = WithTxtExtension(chosen).toStdString();
  // Takes the rows the grid's current query returns, so a day filter also limits the export.
  const std::vector<RecordRow> rows = records_.ShownRows();
  if (!rows.empty()) {
    // Each row counts 100 steps. The cap keeps the maximum within an int: 20,000,000 × 100 =
    // 2,000,000,000, below 2,147,483,647.
    record_progress->setRange(0, static_cast<int>(std::min<size_t>(rows.size(), 20000000)) * 100);
    int position = 0;
    for (const RecordRow& row : rows) {
      position += 100;
      record_progress->setValue(position);
      AppendLineToFile(RecordExportLine(row), file);
    }
  }
  ShowStatus(QStringLiteral("保存文本成功！"), 0);
  ui_->SetBusy(false);
}

}  // namespace qv::setuptool
