// The imports' shared reader on the committed fixtures: field splitting, GBK text lines, and the
// first worksheet of an .xls workbook as shown text and raw values.
#include "manage/import_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qv::controls {
namespace {

QString Fixture(const char* name) { return QStringLiteral(QV_IMPORT_FIXTURES "/") + QString::fromUtf8(name); }

TEST(ImportReader, SplitDropsEmptyFieldsAndKeepsQuotesTogether) {
  struct Row {
    const char* line;
    QStringList fields;
  };
  const Row rows[] = {
      {"1001\t\t张三\tX", {"1001", "张三", "X"}},
      {"1002\tE002", {"1002", "E002"}},
      {"\"a\tb\"\tc", {"\"a\tb\"", "c"}},
      {"", {}},
      {"\t\t", {}},
  };
  for (const Row& row : rows) EXPECT_EQ(SplitImportFields(QString::fromUtf8(row.line)), row.fields) << row.line;
}

TEST(ImportReader, GbkTextLinesAndAMissingFile) {
  QString error;
  const std::optional<QStringList> lines = ReadGbkTextLines(Fixture("import_names_gbk.txt"), &error);
  ASSERT_TRUE(lines.has_value()) << error.toStdString();
  ASSERT_EQ(lines->size(), 5);
  EXPECT_EQ(lines->at(0), QString::fromUtf8("1001\t\t张三\tX"));
  EXPECT_EQ(lines->at(2), QString::fromUtf8("1003\tE003\t王五\t8888\t3\t部门乙"));

  // Every line end counts: CR LF, LF, a lone CR; no empty line after the last end.
  QTemporaryDir dir;
  const QString mixed = dir.filePath(QStringLiteral("mixed.txt"));
  QFile file(mixed);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("a\r\nb\nc\rd\r\n");
  file.close();
  EXPECT_EQ(ReadGbkTextLines(mixed, nullptr), QStringList({"a", "b", "c", "d"}));

  error.clear();
  EXPECT_FALSE(ReadGbkTextLines(dir.filePath(QStringLiteral("none.txt")), &error).has_value());
  EXPECT_FALSE(error.isEmpty());
}

TEST(ImportReader, WorkbookFirstSheetAsShownAndRaw) {
  QString error;
  const std::optional<XlsSheet> sheet = XlsSheet::Open(Fixture("import_names.xls"), &error);
  ASSERT_TRUE(sheet.has_value()) << error.toStdString();
  EXPECT_EQ(sheet->RowCount(), 6);
  EXPECT_EQ(sheet->ColumnCount(), 7);

  struct Cell {
    int row, column;
    const char* shown;
    QVariant raw;
  };
  const Cell cells[] = {
      {1, 1, "1001", QVariant(qlonglong{1001})},
      {1, 2, "E001", QVariant(QStringLiteral("E001"))},
      {1, 3, "张三", QVariant(QString::fromUtf8("张三"))},
      {1, 5, "1", QVariant(qlonglong{1})},
      {1, 6, "0.5", QVariant(0.5)},
      {1, 7, "2024-03-05", QVariant(QDate(2024, 3, 5))},
      {2, 6, "部门甲", QVariant(QString::fromUtf8("部门甲"))},
      {2, 7, "2024-03-05 08:30:00", QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 30, 0)))},
      {3, 1, "1003", QVariant(QStringLiteral("1003"))},  // a text cell stays a text
      {3, 6, "12345678901", QVariant(12345678901.0)},    // a whole floating-point number
      {4, 2, "4004", QVariant(qlonglong{4004})},
      {4, 3, " 赵六 ", QVariant(QString::fromUtf8(" 赵六 "))},
      // Empty: a cell never written, a row's end, outside the sheet, the 0th row or column.
      {5, 2, "", QVariant()},
      {3, 4, "", QVariant()},
      {7, 1, "", QVariant()},
      {1, 8, "", QVariant()},
      {0, 1, "", QVariant()},
      {1, 0, "", QVariant()},
  };
  for (const Cell& cell : cells) {
    SCOPED_TRACE(testing::Message() << "row " << cell.row << " column " << cell.column);
    EXPECT_EQ(sheet->DisplayText(cell.row, cell.column), QString::fromUtf8(cell.shown));
    const QVariant raw = sheet->Value(cell.row, cell.column);
    EXPECT_EQ(raw.typeId(), cell.raw.typeId());
    EXPECT_EQ(raw, cell.raw);
  }
}

TEST(ImportReader, NoWorkbookGivesAReason) {
  QTemporaryDir dir;
  const QString text = dir.filePath(QStringLiteral("names.xls"));
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("1001\tE001\t张三\r\n");
  file.close();
  for (const QString& path : {text, dir.filePath(QStringLiteral("missing.xls"))}) {
    QString error;
    EXPECT_FALSE(XlsSheet::Open(path, &error).has_value()) << path.toStdString();
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
  }
}

}  // namespace
}  // namespace qv::controls
