/*
 * Turns an import file into Qt values, either GBK text as lines and fields or a workbook as a grid
 * of cells. For text, ReadGbkTextLines loads the bytes and GbkTextLines checks and decodes them
 * whole, so a file is taken completely or refused with a reason. For a workbook, XlsSheet::Open
 * runs a separate reading program, parses its output and moves the cells into the sheet. After
 * that Value and DisplayText answer from memory alone, without the file or the program.
 */
#include "manage/import_reader.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "common/ostring.h"
#include "manage/xls_cells_format.h"
#include "manage/xls_cells_stream.h"
#include "platform/process.h"
#include "platform/settings.h"
#include "text/gbk_text.h"

namespace qv::controls {

// The split works on UTF-8 bytes; a tab is a single ASCII byte there, so no multi-byte character
// is cut. As empty fields are dropped, positions shift: "A", two tabs, "B" gives B at index 1, not
// 2.
QStringList SplitImportFields(const QString& line) {
  QStringList fields;
  const QByteArray utf8 = line.toUtf8();
  for (const std::string& field : OString::SplitText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), '\t'))
    fields.append(QString::fromStdString(field));
  return fields;
}

namespace {

// Why the bytes of one line are not GBK text (empty when they are): a NUL (UTF-16 text, binary
// data) or a byte sequence GBK does not define.
QString GbkLineProblem(std::string_view line) {
  // A NUL would pass as an ordinary character in the decoded text, so it is looked for in the raw
  // bytes.
  if (line.find('\0') != std::string_view::npos) return QStringLiteral("含有空字符(0x00)");
  if (text::HoldsUndefinedGbk(text::FromGbk(line))) return QStringLiteral("含有GBK中没有的字节");
  return {};
}

bool HasNonAscii(std::string_view bytes) {
  // char may be signed, in which case 0x80 and above would compare as negative; the cast makes the
  // test work on either kind of platform.
  return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

std::optional<QStringList> ReadGbkTextLines(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("无法读取文件 %1").arg(path);
    return std::nullopt;
  }
  const QByteArray bytes = file.readAll();
  // readAll has no way to report a failure and may return only part of the data, so the file's
  // error state is asked before the bytes are used.
  if (file.error() != QFileDevice::NoError) {
    if (error) *error = QStringLiteral("无法读取文件 %1").arg(path);
    return std::nullopt;
  }
  QString reason;
  std::optional<QStringList> lines = GbkTextLines(bytes, &reason);
  if (!lines && error) *error = QStringLiteral("文件 %1 不是GBK(ANSI)编码的文本, 未导入: %2").arg(path, reason);
  return lines;
}

std::optional<QStringList> GbkTextLines(const QByteArray& bytes, QString* reason) {
  const auto refuse = [&](const QString& why) -> std::optional<QStringList> {
    if (reason) *reason = why;
    return std::nullopt;
  };
  if (bytes.startsWith("\xEF\xBB\xBF")) return refuse(QStringLiteral("第1行以UTF-8的字节顺序标记开始, 文件是UTF-8编码"));
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
    return refuse(QStringLiteral("第1行以UTF-16的字节顺序标记开始, 文件是UTF-16编码"));

  // The lines' bytes; a line ends at CR LF, LF or a lone CR.
  std::vector<std::string_view> raw;
  // The entries of raw are views into bytes, not copies; bytes must stay unchanged until the lines
  // are decoded at the end.
  const std::string_view all(bytes.constData(), static_cast<size_t>(bytes.size()));
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    // Cutting at these bytes before decoding is sound because the second byte of a GBK pair is
    // 0x40 or higher, so it is never CR or LF.
    if (all[i] != '\r' && all[i] != '\n') continue;
    raw.push_back(all.substr(start, i - start));
    // A CR LF pair is stepped over as one end. "a", CR, LF, "b", CR, "c" gives a, b and c; without
    // the step an empty line would appear after a and shift the later line numbers.
    if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Adds a last line that has no line end. A file closing with a line end has start equal to the
  // size here and gets no extra empty line.
  if (start < all.size()) raw.push_back(all.substr(start));

  for (size_t n = 0; n < raw.size(); ++n)
    if (const QString problem = GbkLineProblem(raw[n]); !problem.isEmpty())
      return refuse(QStringLiteral("第%1行%2").arg(n + 1).arg(problem));
  // Chinese text in UTF-8 mostly reads as GBK too, as other characters; text that is whole UTF-8
  // with characters beyond ASCII is taken to be UTF-8 (GBK text hardly ever is).
  if (HasNonAscii(all)) {
    // Stateless makes a sequence cut off at the end of the data an error; otherwise the decoder
    // would hold it back for a next call and hasError would miss it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens on the conversion to QString, so this assignment has to come before
    // hasError is asked.
    const QString decoded = utf8(bytes);
    if (!utf8.hasError()) {
      // Finds the first line to name in the reason. One exists, since all holds a byte beyond
      // ASCII and the line ends cut away are ASCII.
      for (size_t n = 0; n < raw.size(); ++n)
        if (HasNonAscii(raw[n])) return refuse(QStringLiteral("第%1行是UTF-8编码的文字").arg(n + 1));
    }
  }

  QStringList out;
  out.reserve(static_cast<qsizetype>(raw.size()));
  for (const std::string_view line : raw) out.append(QString::fromStdString(text::FromGbk(line)));
  return out;
}

namespace {

constexpr const char* kXlsReaderProgram = "qv_xls_cells";
// A whole worksheet takes the program well under a second; this only stops one that hangs.
constexpr int kXlsReadTimeoutMs = 60000;

// The program that reads workbooks: the [Controls] XlsReader setting, else the one beside the
// library or program holding this code, else the one in the host program's folder.
std::filesystem::path XlsReaderProgram() {
  // A configured path is returned without an existence check, so a wrong one does not fall through
  // to the other two places.
  if (const std::optional<std::string> set = platform::Setting("Controls", "XlsReader"); set && !set->empty())
    return *set;
  // The address of this very function identifies the module the code was loaded from, which can be
  // a library and not the host program.
  const std::filesystem::path module = platform::ModuleFileOf(reinterpret_cast<const void*>(&XlsReaderProgram));
  if (!module.empty()) {
    const std::filesystem::path beside = module.parent_path() / kXlsReaderProgram;
    if (QFileInfo::exists(QString::fromStdString(beside.string()))) return beside;
  }
  return platform::HostProgramDir() / kXlsReaderProgram;
}

// Puts the stream's error word into a message for the user; a word not listed here falls to the
// last message, which carries the numeric code.
QString ErrorRecordReason(const XlsCells& record) {
  const QString& word = record.error_reason;
  if (word == QLatin1String("notfound")) return QStringLiteral("文件不存在或不能读取");
  if (word == QLatin1String("memory")) return QStringLiteral("内存不足");
  if (word == QLatin1String("nosheet")) return QStringLiteral("没有工作表");
  if (word == QLatin1String("password")) return QStringLiteral("工作簿有密码保护");
  if (word == QLatin1String("toolarge")) return QStringLiteral("工作表太大");
  return QStringLiteral("不是可读的Excel工作簿 (%1)").arg(record.error_code);
}

// Whole numbers up to 15 digits are shown without a decimal part, as the General format does.
constexpr double kWholeLimit = 1e15;

QString GeneralNumber(double value) {
  if (!std::isfinite(value)) return QString();
  // The limit also keeps the cast within the range of qlonglong. 1001.0 gives "1001", while 1e15
  // itself goes on to the line below and gives "1e+15".
  if (value == std::floor(value) && std::fabs(value) < kWholeLimit)
    return QString::number(static_cast<qlonglong>(value));
  // Fifteen digits hide binary rounding: 0.1 + 0.2 is shown as "0.3", not 0.30000000000000004.
  return QString::number(value, 'g', 15);
}

}  // namespace

std::optional<XlsSheet> XlsSheet::Open(const QString& path, QString* error) {
  const auto fail = [&](const QString& reason) -> std::optional<XlsSheet> {
    if (error) *error = QStringLiteral("无法读取工作簿 %1: %2").arg(path, reason);
    return std::nullopt;
  };
  const std::filesystem::path program = XlsReaderProgram();
  const platform::ProcessRun run = platform::RunProgram(program, {QFile::encodeName(path).toStdString()},
                                                        xls_cells::kMaxStreamBytes, kXlsReadTimeoutMs);
  using End = platform::ProcessRun::End;
  // How the program ended is settled first; its output is parsed only after a normal exit.
  switch (run.end) {
    case End::kNotStarted:
      return fail(QStringLiteral("无法启动读取程序 %1 (%2)")
                      .arg(QString::fromStdString(program.string()), QString::fromStdString(run.error)));
    case End::kTimedOut: return fail(QStringLiteral("读取超时"));
    case End::kOutputOverCap: return fail(QStringLiteral("工作表太大"));
    case End::kSignalled:
      return fail(QStringLiteral("工作簿已损坏, 读取程序异常结束 (信号 %1)").arg(run.signal));
    case End::kExited: break;
  }
  QString problem;
  std::optional<XlsCells> cells = ParseXlsCells(run.output, &problem);
  // The order of these three checks picks the most telling reason. An error record explains itself
  // whatever the exit code; then a non-zero exit code refuses even cells that parsed; an
  // unreadable stream after exit code 0 comes last.
  if (cells && cells->IsError()) return fail(ErrorRecordReason(*cells));
  if (run.exit_code != 0)
    return fail(QStringLiteral("工作簿已损坏, 读取程序异常结束 (退出码 %1)").arg(run.exit_code));
  if (!cells) return fail(QStringLiteral("读取程序的输出无效 (%1)").arg(problem));

  XlsSheet sheet;
  sheet.rows_ = cells->rows;
  sheet.columns_ = cells->columns;
  sheet.cells_ = std::move(cells->cells);
  return sheet;
}

QVariant XlsSheet::Value(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1) return QVariant();
  // Row 1 is cells_[0]. The index is checked against rows_ only, so cells_ must hold an entry for
  // each declared row, even an empty one.
  const std::vector<QVariant>& line = cells_[static_cast<size_t>(row - 1)];
  // The row's own length is the limit, not columns_: in a sheet of 5 columns, a row filled up to
  // column 2 gives an invalid value for column 3.
  if (static_cast<size_t>(column) > line.size()) return QVariant();
  return line[static_cast<size_t>(column - 1)];
}

QString XlsSheet::DisplayText(int row, int column) const {
  const QVariant value = Value(row, column);
  switch (value.typeId()) {
    case QMetaType::LongLong: return QString::number(value.toLongLong());
    case QMetaType::Double: return GeneralNumber(value.toDouble());
    case QMetaType::QString: return value.toString();
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default: return QString();
  }
}

}  // namespace qv::controls
