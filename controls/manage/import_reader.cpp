#include "manage/import_reader.h"

#include <freexl.h>

#include <QByteArray>
#include <QFile>
#include <cmath>
#include <memory>
#include <string>

#include "common/ostring.h"
#include "text/text_file.h"

namespace qv::controls {

QStringList SplitImportFields(const QString& line) {
  QStringList fields;
  const QByteArray utf8 = line.toUtf8();
  for (const std::string& field : OString::SplitText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), '\t'))
    fields.append(QString::fromStdString(field));
  return fields;
}

std::optional<QStringList> ReadGbkTextLines(const QString& path, QString* error) {
  const std::optional<std::vector<std::string>> lines = text::ReadGbkLines(path.toStdString());
  if (!lines) {
    if (error) *error = QStringLiteral("无法读取文件 %1").arg(path);
    return std::nullopt;
  }
  QStringList out;
  out.reserve(static_cast<qsizetype>(lines->size()));
  for (const std::string& line : *lines) out.append(QString::fromStdString(line));
  return out;
}

namespace {

struct XlsCloser {
  void operator()(const void* handle) const { freexl_close(handle); }
};
using XlsHandle = std::unique_ptr<const void, XlsCloser>;

QString FreeXlReason(int code) {
  switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("文件不存在或不能读取");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("内存不足");
    case FREEXL_BIFF_UNSELECTED_SHEET:
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX: return QStringLiteral("没有工作表");
    default: return QStringLiteral("不是可读的Excel工作簿 (%1)").arg(code);
  }
}

QVariant CellVariant(const FreeXL_CellValue& cell) {
  switch (cell.type) {
    case FREEXL_CELL_INT: return QVariant(static_cast<qlonglong>(cell.value.int_value));
    case FREEXL_CELL_DOUBLE: return QVariant(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
      return cell.value.text_value ? QVariant(QString::fromUtf8(cell.value.text_value)) : QVariant();
    case FREEXL_CELL_DATE:
      if (cell.value.text_value) {
        const QDate date = QDate::fromString(QString::fromLatin1(cell.value.text_value), QStringLiteral("yyyy-MM-dd"));
        if (date.isValid()) return QVariant(date);
      }
      return QVariant();
    case FREEXL_CELL_DATETIME:
      if (cell.value.text_value) {
        const QDateTime stamp = QDateTime::fromString(QString::fromLatin1(cell.value.text_value),
                                                      QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (stamp.isValid()) return QVariant(stamp);
      }
      return QVariant();
    case FREEXL_CELL_TIME:
      if (cell.value.text_value) {
        const QTime time = QTime::fromString(QString::fromLatin1(cell.value.text_value), QStringLiteral("hh:mm:ss"));
        if (time.isValid()) return QVariant(time);
      }
      return QVariant();
    default: return QVariant();
  }
}

// Whole numbers up to 15 digits are shown without a decimal part, as the General format does.
constexpr double kWholeLimit = 1e15;

QString GeneralNumber(double value) {
  if (!std::isfinite(value)) return QString();
  if (value == std::floor(value) && std::fabs(value) < kWholeLimit)
    return QString::number(static_cast<qlonglong>(value));
  return QString::number(value, 'g', 15);
}

}  // namespace

std::optional<XlsSheet> XlsSheet::Open(const QString& path, QString* error) {
  const auto fail = [&](const QString& reason) -> std::optional<XlsSheet> {
    if (error) *error = QStringLiteral("无法读取工作簿 %1: %2").arg(path, reason);
    return std::nullopt;
  };
  const QByteArray local = QFile::encodeName(path);
  const void* raw = nullptr;
  int rc = freexl_open(local.constData(), &raw);
  XlsHandle handle(raw);
  if (rc != FREEXL_OK) return fail(FreeXlReason(rc));
  unsigned int protection = 0;
  if (freexl_get_info(handle.get(), FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK &&
      protection == FREEXL_BIFF_OBFUSCATED)
    return fail(QStringLiteral("工作簿有密码保护"));
  unsigned int sheets = 0;
  if (freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
    return fail(FreeXlReason(FREEXL_BIFF_ILLEGAL_SHEET_INDEX));
  rc = freexl_select_active_worksheet(handle.get(), 0);
  if (rc != FREEXL_OK) return fail(FreeXlReason(rc));
  unsigned int rows = 0;
  unsigned short columns = 0;
  rc = freexl_worksheet_dimensions(handle.get(), &rows, &columns);
  if (rc != FREEXL_OK) return fail(FreeXlReason(rc));

  XlsSheet sheet;
  sheet.rows_ = static_cast<int>(rows);
  sheet.columns_ = columns;
  sheet.cells_.resize(rows);
  for (unsigned int r = 0; r < rows; ++r) {
    std::vector<QVariant>& line = sheet.cells_[r];
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue cell{};
      if (freexl_get_cell_value(handle.get(), r, c, &cell) != FREEXL_OK) continue;
      QVariant value = CellVariant(cell);
      if (!value.isValid()) continue;
      line.resize(static_cast<size_t>(c) + 1);
      line[c] = std::move(value);
    }
  }
  return sheet;
}

QVariant XlsSheet::Value(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1) return QVariant();
  const std::vector<QVariant>& line = cells_[static_cast<size_t>(row - 1)];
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
