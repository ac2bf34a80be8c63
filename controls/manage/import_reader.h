// What the managers' imports read: tab-separated GBK text files and the first worksheet of an
// .xls workbook. Texts come back as QString (UTF-8 in memory).
#pragma once
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <optional>
#include <vector>

namespace qv::controls {

// The fields of one import line, split at tabs by the shared split helper: empty fields are
// dropped (two tabs in a row count as one separator), a part in single or double quotes stays
// together (the quotes are kept), and CR or LF also split.
QStringList SplitImportFields(const QString& line);

// The lines of a GBK text file; a line ends at CR LF, LF or a lone CR. nullopt, with the reason in
// `error` (when given), when the file cannot be read or is no GBK text: a UTF-8 or UTF-16
// byte-order mark, a line holding a NUL or bytes GBK does not define, or text that is UTF-8 with
// characters beyond ASCII (the reason names the line).
std::optional<QStringList> ReadGbkTextLines(const QString& path, QString* error);
// The same for the file's bytes; the reason (naming the line) in `reason` when refused.
std::optional<QStringList> GbkTextLines(const QByteArray& bytes, QString* reason);

// The first worksheet of an .xls workbook (BIFF 5 and 8, as saved by the spreadsheet program and
// its look-alikes), read whole when it is opened; the file is closed again before Open returns.
// Rows and columns count from 1.
//
// The workbook library does not run in this process: Open starts the program qv_xls_cells (the
// [Controls] XlsReader setting, else the one beside the library or program holding this code,
// else the one in the host program's folder), which writes the sheet's cells as a stream
// (xls_cells_format.h) that Open checks and takes in. A damaged workbook that crashes the library
// ends that program only, and Open reports it.
class XlsSheet {
 public:
  // nullopt, with the reason in `error` (when given), when the file is missing, is no workbook,
  // is password-protected or has no worksheet, or when the reading program cannot be started,
  // crashes, fails, takes longer than a minute or writes no whole stream.
  static std::optional<XlsSheet> Open(const QString& path, QString* error);

  // The rows and columns the sheet declares (0 for an empty sheet).
  int RowCount() const { return rows_; }
  int ColumnCount() const { return columns_; }

  // The cell as the spreadsheet program shows it in the General format:
  //   - whole numbers without a decimal part ("1001", never "1001.0"), up to 15 digits;
  //   - other numbers in their shortest form of at most 15 significant digits ("0.5", "3.25",
  //     very large or small ones as "1.5e+20");
  //   - texts as they are;
  //   - dates "yyyy-MM-dd", dates with a time "yyyy-MM-dd hh:mm:ss", times "hh:mm:ss" (the cell's
  //     own date pattern is not applied).
  // "" for an empty cell or one outside the sheet.
  QString DisplayText(int row, int column) const;

  // The cell's raw value: qlonglong for a whole number stored as such, double for any other
  // number, QString for a text, QDate, QDateTime or QTime for the date kinds; an invalid QVariant
  // for an empty cell or one outside the sheet.
  QVariant Value(int row, int column) const;

 private:
  XlsSheet() = default;

  int rows_ = 0;
  int columns_ = 0;
  // Per row, the cells up to its last non-empty one.
  std::vector<std::vector<QVariant>> cells_;
};

}  // namespace qv::controls
