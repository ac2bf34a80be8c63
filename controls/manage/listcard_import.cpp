// The card-list manager's import from a tab-separated GBK text file or an .xls workbook.
#include <QPointer>

#include "controls/control_helpers.h"
#include "manage/flistcardmgr.h"
#include "manage/held_actions.h"
#include "manage/import_reader.h"
#include "text/text_file.h"

namespace qv::controls {

namespace {

// The workbook import's bar runs from 1 to this many rows.
constexpr int kWorkbookBarMax = 10000;
// The columns a workbook row is read from.
constexpr int kWorkbookColumns = 7;

// Positions count from 1, as workbook columns do. One past the end gives an empty text, so short
// lines need no check by the caller.
QString Position(const QStringList& values, int position) {
  return position <= values.size() ? values[position - 1] : QString();
}

}  // namespace

// The count is taken before trimming, so blank fields count too. A line with fewer than three
// fields gives nullopt and the import passes over it.
std::optional<QStringList> CardListImportFields(const QString& line) {
  QStringList fields = SplitImportFields(line);
  if (fields.size() < 3) return std::nullopt;
  for (QString& field : fields) field = field.trimmed();
  return fields;
}

// An empty or absent fifth field is accepted and leaves the right unset. "16" gives 16, while
// "abc" or a number too large for int fails with the error text. The value is not limited to the
// rights the entry dialog offers.
bool ImportedRight(const QStringList& values, std::optional<int32_t>* right, QString* error) {
  right->reset();
  const QString text = Position(values, 5);
  if (text.isEmpty()) return true;
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  if (!ok) {
    *error = QStringLiteral("'%1' 不是有效的整数").arg(text);
    return false;
  }
  *right = value;
  return true;
}

void TFListCardMgr::WireFileImport() { Connect("ActInputListCard", &TFListCardMgr::ImportList); }

bool TFListCardMgr::AppendImported(const QStringList& values, QString* error) {
  const bool door = cb_enable_door_->isChecked();
  std::optional<int32_t> right;
  // Parsed before the row is appended, so a bad right leaves no half-filled row behind. With the
  // door option off the fifth field is not looked at.
  if (door && !ImportedRight(values, &right, error)) return false;
  const int row = list_->Append();
  SetListText(row, QStringLiteral("CardNo"), Position(values, 1));
  SetListText(row, QStringLiteral("EmpNo"), Position(values, 2));
  SetListText(row, QStringLiteral("Name"), Position(values, 3));
  if (door) SetListText(row, QStringLiteral("Password"), Position(values, 4));
  if (right) list_->Set(row, QStringLiteral("Right"), *right);
  // Custom text n comes from position 3 + n, so 4 to 7, the last being the last workbook column
  // read. Columns hidden in the grid are not filled.
  for (int n = 1; n <= 4; ++n) {
    const QString field = QStringLiteral("CustomInfo%1").arg(n);
    if (!dbg_list_->isColumnHidden(list_->Column(field))) SetListText(row, field, Position(values, 3 + n));
  }
  return true;
}

void TFListCardMgr::ImportList() {
  if (list_->rowCount() > 0) {
    if (!ShowMsg(ui(), QStringLiteral("导入名单将清空原名单列表数据,确定清空名单列表?"), QStringLiteral("YN"))) return;
    list_->Clear();
  }
  const QString file =
      ui().OpenFileName(this, QString(), working_folder_,
                        QStringLiteral("Excel或文本文件 (*.xls *.txt);;文本文件(tab键分隔) (*.txt);;所有文件 (*.*)"));
  if (file.isEmpty() || !text::FileExists(file.toStdString())) return;

  const HeldActions downloads{Action(QStringLiteral("ActStartDownLoad"))};
  QPointer<TFListCardMgr> alive(this);
  // Keeps the grid from repainting for each appended row. Every path on which the control survives
  // has to reach the line that turns updates on again.
  dbg_list_->setUpdatesEnabled(false);
  // "LIST.XLS" gives "xls", but "list.xlsx" gives "lsx" and matches neither branch; nothing is
  // imported then, and the steps after the branches still run.
  const QString kind = file.right(3).toLower();
  if (kind == QLatin1String("txt"))
    ImportTextFile(file);
  else if (kind == QLatin1String("xls"))
    ImportWorkbook(file);
  if (!alive) return;  // the host closed the control meanwhile
  // Also after an error: the rows imported before it stay, in the grid and in ListCard.cds.
  dbg_list_->setUpdatesEnabled(true);
  label1_->setText(QStringLiteral("%1/%2").arg(0).arg(list_->rowCount()));
  WriteListCardFile();
}

bool TFListCardMgr::ImportTextFile(const QString& path) {
  QString error;
  const std::optional<QStringList> lines = ReadGbkTextLines(path, &error);
  if (!lines) {
    ui().MessageBox(this, error, QString(), MsgIcon::kError);
    return false;
  }
  // The bar takes one step per line of the file, skipped lines included.
  pb1_->setMinimum(0);
  pb1_->setMaximum(static_cast<int>(lines->size()));
  pb1_->setValue(0);
  QPointer<TFListCardMgr> alive(this);
  for (const QString& line : *lines) {
    pb1_->setValue(pb1_->value() + 1);
    // Events let through here can destroy the control, so alive must be checked before any member
    // is touched. The lines and the error text are locals and stay valid.
    ui().ProcessEvents();
    if (!alive) return false;
    const std::optional<QStringList> fields = CardListImportFields(line);
    if (!fields) continue;
    if (!AppendImported(*fields, &error)) {
      ui().MessageBox(this, error, QString(), MsgIcon::kError);
      return false;
    }
  }
  return true;
}

bool TFListCardMgr::ImportWorkbook(const QString& path) {
  QString error;
  const std::optional<XlsSheet> sheet = XlsSheet::Open(path, &error);
  if (!sheet) {
    ui().MessageBox(this, error, QString(), MsgIcon::kError);
    return false;
  }
  pb1_->setMaximum(kWorkbookBarMax);
  pb1_->setMinimum(1);
  pb1_->setValue(1);
  QPointer<TFListCardMgr> alive(this);
  bool ok = true;
  // Rows count from 1, and row 1 is imported like the others. The first row with an empty first or
  // second cell ends the import, even when filled rows follow it.
  for (int r = 1; !sheet->DisplayText(r, 1).isEmpty() && !sheet->DisplayText(r, 2).isEmpty(); ++r) {
    ui().ProcessEvents();
    if (!alive) return false;
    QStringList values;
    for (int c = 1; c <= kWorkbookColumns; ++c) values << sheet->DisplayText(r, c).trimmed();
    if (!AppendImported(values, &error)) {
      ui().MessageBox(this, error, QString(), MsgIcon::kError);
      ok = false;
      break;
    }
    // The bar starts at 1, so row r moves it to r + 1: row 9999 reaches 10000, and later rows
    // leave it there.
    if (r + 1 <= pb1_->maximum()) pb1_->setValue(r + 1);
  }
  pb1_->setValue(pb1_->maximum());
  return ok;
}

}  // namespace qv::controls
