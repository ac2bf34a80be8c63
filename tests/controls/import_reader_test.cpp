// The imports' shared reader on the committed fixtures: field splitting, GBK text lines, and the
// first worksheet of an .xls workbook as shown text and raw values.
#include "manage/import_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "manage/xls_cells_stream.h"
#include "platform/settings.h"

namespace qv::controls {
namespace {

// Feeds the import readers three kinds of input (committed fixtures, files written to temporary
// folders and streams spelled out in the code) and compares both the results and the wording of
// the refusals. The text path goes through ReadGbkTextLines and SplitImportFields. The workbook
// path goes through XlsSheet::Open, which runs a reading program, and its output format is checked
// directly through ParseXlsCells. The tests with a scripted reading program share one piece of
// outside state, the settings folder override, which has to be in place before Open and is given
// up after each test.
QString Fixture(const char* name) { return QStringLiteral(QV_IMPORT_FIXTURES "/") + QString::fromUtf8(name); }

TEST(ImportReader, SplitDropsEmptyFieldsAndKeepsQuotesTogether) {
  struct Row {
    const char* line;
    QStringList fields;
  };
  // A field's position shifts when an empty one is dropped: in "1001, tab, tab, 张三, tab, X" the
  // name is the second field, not the third. A tab between quotes does not split, and the quotes
  // stay in the result.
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
  // A null error pointer is accepted when the caller does not want the reason.
  EXPECT_EQ(ReadGbkTextLines(mixed, nullptr), QStringList({"a", "b", "c", "d"}));

  // Emptied first, so that the text found below must come from the failed call.
  error.clear();
  EXPECT_FALSE(ReadGbkTextLines(dir.filePath(QStringLiteral("none.txt")), &error).has_value());
  EXPECT_FALSE(error.isEmpty());
}

// Text that is not GBK is refused with a reason naming the line (or the byte-order mark).
TEST(ImportReader, TextNotInGbkIsRefusedNamingTheLine) {
  QTemporaryDir dir;
  const QString chinese = QString::fromUtf8("1001\t张三\r\n");
  QByteArray utf16le("\xFF\xFE"), utf16be("\xFE\xFF"), utf16_no_mark;
  // Splits each UTF-16 unit into two bytes by hand, so the result does not depend on the machine's
  // byte order. 张 is U+5F20 and gives 20 5F in utf16le and 5F 20 in utf16be.
  for (const QChar c : chinese) {
    utf16le.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
    utf16be.append(static_cast<char>(c.unicode() >> 8)).append(static_cast<char>(c.unicode() & 0xFF));
  }
  utf16_no_mark = utf16le.mid(2);
  QByteArray random;
  // A fixed seed makes the same 4096 bytes on each run, so a failure can be repeated. The
  // arithmetic wraps at 32 bits, and the top byte is taken because the low bits of such a
  // generator repeat after short cycles.
  uint32_t state = 12345;
  for (int i = 0; i < 4096; ++i) {
    state = state * 1103515245u + 12345u;
    random.append(static_cast<char>(state >> 24));
  }
  const struct {
    const char* name;
    QByteArray bytes;
    const char* reason;
  } files[] = {
      {"utf8_mark.txt", "\xEF\xBB\xBF" + chinese.toUtf8(), "第1行以UTF-8的字节顺序标记开始"},
      {"utf16le.txt", utf16le, "第1行以UTF-16的字节顺序标记开始"},
      {"utf16be.txt", utf16be, "第1行以UTF-16的字节顺序标记开始"},
      {"utf16.txt", utf16_no_mark, "第1行含有空字符"},
      {"utf8.txt", "1000\tA\r\n" + chinese.toUtf8(), "第2行是UTF-8编码的文字"},
      {"bad_byte.txt", QByteArray("a\r\nb\r\n\xD5\xC5\xC8\r\n"), "第3行含有GBK中没有的字节"},
      {"random.bin", random, "行"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const QString path = dir.filePath(QString::fromLatin1(f.name));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(f.bytes);
    file.close();
    QString error;
    EXPECT_FALSE(ReadGbkTextLines(path, &error).has_value());
    EXPECT_TRUE(error.contains(QString::fromUtf8(f.reason))) << error.toStdString();
    // The message has to name the file as well as the line, since the user sees nothing else about
    // which file was refused.
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
  }
  // GBK with characters beyond ASCII reads.
  const QString gbk = dir.filePath(QStringLiteral("gbk.txt"));
  QFile file(gbk);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The same C8 that is refused above is valid here, because FD follows it and completes 三.
  file.write("1001\t\xD5\xC5\xC8\xFD\r\n");
  file.close();
  EXPECT_EQ(ReadGbkTextLines(gbk, nullptr), QStringList{QString::fromUtf8("1001\t张三")});
}

TEST(ImportReader, WorkbookFirstSheetAsShownAndRaw) {
  QString error;
  const std::optional<XlsSheet> sheet = XlsSheet::Open(Fixture("import_names.xls"), &error);
  ASSERT_TRUE(sheet.has_value()) << error.toStdString();
  EXPECT_EQ(sheet->RowCount(), 6);
  EXPECT_EQ(sheet->ColumnCount(), 7);

  // Rows and columns count from 1. The raw value also fixes the type a cell must come back with,
  // which the shown text alone cannot tell: "1001" may be an integer or a text.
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
    // The types are compared on their own because QVariant's equality converts between number
    // types, so an integer 1 would equal a double 1.0.
    EXPECT_EQ(raw.typeId(), cell.raw.typeId());
    EXPECT_EQ(raw, cell.raw);
  }
}

TEST(ImportReader, NoWorkbookGivesAReason) {
  QTemporaryDir dir;
  // The name ends in .xls but the content is plain text, so the refusal has to come from the
  // content.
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

// Workbooks damaged by a fuzzer, on which the workbook library reads past a heap buffer, writes
// below a stack buffer, and follows a wild pointer: each is refused with a reason, and this
// process goes on reading workbooks.
TEST(ImportReader, DamagedWorkbooksAreRefusedWithAReason) {
  for (const char* name : {"import_damaged_overread.xls", "import_damaged_underwrite.xls", "import_damaged_wild_read.xls"}) {
    QString error;
    EXPECT_FALSE(XlsSheet::Open(Fixture(name), &error).has_value()) << name;
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法读取工作簿 ") + Fixture(name) + QStringLiteral(": ")))
        << error.toStdString();
    // The 2 stands for the colon and the blank after the path. A longer message proves that some
    // reason follows the prefix.
    EXPECT_GT(error.size(), QStringLiteral("无法读取工作簿 ").size() + Fixture(name).size() + 2) << name;
  }
  QString error;
  // Opened in the same process after the three refusals, to show that they left nothing behind
  // that stops a good workbook.
  const std::optional<XlsSheet> sheet = XlsSheet::Open(Fixture("import_names.xls"), &error);
  ASSERT_TRUE(sheet.has_value()) << error.toStdString();
  EXPECT_EQ(sheet->DisplayText(1, 3), QString::fromUtf8("张三"));
}

// The reading program named by the settings ([Controls] XlsReader): a script of the test's own,
// so every way the program can end is shown to the reader.
class XlsReaderProgramTest : public ::testing::Test {
 protected:
  // The override must be set before a test opens a workbook, since the ini file naming the script
  // lies in this folder.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    platform::SetSettingsDirOverride(dir_.path().toStdString());
  }
  // Runs before dir_ is destroyed, so the settings do not go on pointing at a deleted folder.
  void TearDown() override { platform::SetSettingsDirOverride({}); }

  // Names `program` as the reading program.
  void UseProgram(const QString& program) {
    // Truncate replaces the program named by an earlier call. The file is closed, and so written
    // out, when the function returns, which is before the caller opens a workbook.
    QFile ini(dir_.filePath(QStringLiteral("qvsuite.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(("[Controls]\nXlsReader=" + program.toStdString() + "\n").c_str());
  }
  // A shell script as the reading program.
  void UseScript(const std::string& body) {
    const QString path = dir_.filePath(QStringLiteral("reader.sh"));
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write(("#!/bin/sh\n" + body + "\n").c_str());
    // Closed before it is run: the written bytes must be on disk, and Linux refuses to execute a
    // file that is still open for writing.
    script.close();
    // A new file has no execute permission, and without it the script could not be started.
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    UseProgram(path);
  }

  QTemporaryDir dir_;
};

TEST_F(XlsReaderProgramTest, TheSettingNamesTheProgram) {
  // The script prints its first argument as the value of cell (2, 2), which shows that the
  // workbook path is handed over as that argument. The length 6 is the byte count of "ab.xls", so
  // another path would need another number here. No such workbook has to exist, as the script
  // never opens it.
  UseScript("printf 'qv-xls-cells 1\\nsheet 2 2\\ncell 2 2 text 6:%s\\nend 1\\n' \"$1\"");
  QString error;
  const std::optional<XlsSheet> sheet = XlsSheet::Open(QStringLiteral("ab.xls"), &error);
  ASSERT_TRUE(sheet.has_value()) << error.toStdString();
  EXPECT_EQ(sheet->RowCount(), 2);
  EXPECT_EQ(sheet->DisplayText(2, 2), QStringLiteral("ab.xls"));
  // A cell inside the sheet that the stream does not mention reads as empty text.
  EXPECT_EQ(sheet->DisplayText(1, 1), QString());
}

TEST_F(XlsReaderProgramTest, EveryFailedRunIsRefusedWithItsReason) {
  struct Row {
    const char* script;
    const char* reason;
  };
  // A stream counts only together with a good end of the program. The first row dies by a signal
  // it sends to itself, the second prints a complete stream but exits with 1, and the last exits
  // normally without an end mark. The two error records show that a reason sent by the program is
  // preferred to its bare exit code 2.
  const Row rows[] = {
      {"printf 'qv-xls-cells 1\\nsheet 1 1\\n'; kill -SEGV $$", "(信号 11)"},
      {"printf 'qv-xls-cells 1\\nsheet 1 1\\nend 0\\n'; exit 1", "(退出码 1)"},
      {"printf 'qv-xls-cells 1\\nerror password 3003\\n'; exit 2", "工作簿有密码保护"},
      {"printf 'qv-xls-cells 1\\nerror format -25\\n'; exit 2", "不是可读的Excel工作簿 (-25)"},
      {"printf 'qv-xls-cells 1\\nsheet 1 1\\ncell 1 1 int 1:7\\n'", "读取程序的输出无效 (stream ends without an end mark)"},
  };
  for (const Row& row : rows) {
    UseScript(row.script);
    QString error;
    EXPECT_FALSE(XlsSheet::Open(QStringLiteral("book.xls"), &error).has_value()) << row.script;
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法读取工作簿 book.xls: "))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QString::fromUtf8(row.reason))) << error.toStdString();
  }
  // Changes the setting in the middle of the test, so this case also relies on the program's name
  // being looked up again for a later Open.
  UseProgram(dir_.filePath(QStringLiteral("no_such_reader")));
  QString error;
  EXPECT_FALSE(XlsSheet::Open(QStringLiteral("book.xls"), &error).has_value());
  EXPECT_TRUE(error.contains(QStringLiteral("无法启动读取程序"))) << error.toStdString();
}

TEST(XlsCellsStream, WholeStreamsAndErrorRecords) {
  QString problem;
  // A value is written as its length in bytes, a colon and the bytes, so a text may hold line ends
  // and colons: "a, line end, b c:d" is 7 bytes. The end mark counts the cell records sent, here
  // 4, including the date that is dropped.
  const std::optional<XlsCells> cells = ParseXlsCells(
      "qv-xls-cells 1\nsheet 3 4\ncell 1 1 int 4:1001\ncell 1 4 text 7:a\nb c:d\ncell 2 2 date 10:2024-13-01\n"
      "cell 3 2 double 6:1.5e20\nend 4\n",
      &problem);
  ASSERT_TRUE(cells.has_value()) << problem.toStdString();
  EXPECT_FALSE(cells->IsError());
  EXPECT_EQ(cells->rows, 3);
  EXPECT_EQ(cells->columns, 4);
  ASSERT_EQ(cells->cells.size(), 3u);
  // Columns skipped between two cells are filled with empty values: column 4 was sent right after
  // column 1, so columns 2 and 3 are null.
  EXPECT_EQ(cells->cells[0], (std::vector<QVariant>{QVariant(qlonglong{1001}), {}, {}, QVariant(QStringLiteral("a\nb c:d"))}));
  EXPECT_TRUE(cells->cells[1].empty());  // a date that is no date leaves its cell empty
  // A row is stored up to its last filled column, so this one has two entries although the sheet
  // has four columns. Code reading a row must check its length first.
  EXPECT_EQ(cells->cells[2], (std::vector<QVariant>{{}, QVariant(1.5e20)}));

  // An error record is a valid stream and needs no end mark. Parsing succeeds, and the caller has
  // to look at the record to learn that the workbook was not read.
  const std::optional<XlsCells> record = ParseXlsCells("qv-xls-cells 1\nerror nosheet -1\n", &problem);
  ASSERT_TRUE(record.has_value()) << problem.toStdString();
  EXPECT_EQ(record->error_reason, QStringLiteral("nosheet"));
  EXPECT_EQ(record->error_code, -1);
}

TEST(XlsCellsStream, RefusesWhatIsNotOneWholeStream) {
  struct Row {
    std::string stream;
    const char* problem;
  };
  // A sheet of 2 rows and 3 columns, so row 3 and column 4 are the first positions outside it.
  const std::string head = "qv-xls-cells 1\nsheet 2 3\n";
  // The size rows sit one past the limits of 65536 rows and 256 columns. Length 5 with three bytes
  // left runs out of data, while length 3 before "abcd" ends on a "d" where the line should end.
  // Row 0 is a number outside the sheet, but -1 does not parse as a cell line at all. Sending the
  // same cell twice counts as out of order.
  const Row rows[] = {
      {"", "no stream header"},
      {"qv-xls-cells 2\nsheet 0 0\nend 0\n", "unknown stream version"},
      {"qv-xls-cells 1\nsheet 65537 1\nend 0\n", "sheet larger than the format allows"},
      {"qv-xls-cells 1\nsheet 1 257\nend 0\n", "sheet larger than the format allows"},
      {head + "cell 1 1 text 5:abc", "value cut short"},
      {head + "cell 1 1 text 3:abcd\nend 1\n", "value cut short"},
      {head + "cell 1 1 text 131069:x\nend 1\n", "bad value length"},
      {head + "cell 1 1 blob 1:x\nend 1\n", "unknown cell kind"},
      {head + "cell 0 1 int 1:1\nend 1\n", "cell outside the sheet"},
      {head + "cell 3 1 int 1:1\nend 1\n", "cell outside the sheet"},
      {head + "cell 1 4 int 1:1\nend 1\n", "cell outside the sheet"},
      {head + "cell -1 1 int 1:1\nend 1\n", "bad cell line"},
      {head + "cell 1 2 int 1:1\ncell 1 2 int 1:2\nend 2\n", "cell out of order"},
      {head + "cell 1 1 int 3:1.5\nend 1\n", "bad number"},
      {head + "cell 1 1 int 1:1\n", "stream ends without an end mark"},
      {head + "cell 1 1 int 1:1\nend 2\n", "end mark does not match the cells"},
      {head + "end 0\nend 0\n", "bytes after the end mark"},
      {head + "row 1\nend 0\n", "unknown line"},
      {"qv-xls-cells 1\nerror format\n", "bad error record"},
  };
  for (const Row& row : rows) {
    QString problem;
    EXPECT_FALSE(ParseXlsCells(row.stream, &problem).has_value()) << row.stream;
    // Compared as a whole, not as a fragment, so a stream refused for the wrong reason fails the
    // test.
    EXPECT_EQ(problem, QString::fromUtf8(row.problem)) << row.stream;
  }
}

}  // namespace
}  // namespace qv::controls
