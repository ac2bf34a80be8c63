/*
 * Turns the bytes of one cell stream into a sheet, or refuses them as a whole. A forward-only
 * cursor hands out words, counts and raw value bytes, and the parser checks each against the
 * format before using it. It reads the header, then either an error record or the sheet size
 * followed by cells up to the end mark. A failed read may leave the cursor part way through a
 * line, so the parser gives up at the first fault and never resumes.
 */
#include "manage/xls_cells_stream.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstdint>

#include "manage/xls_cells_format.h"

namespace qv::controls {
namespace {

namespace xc = xls_cells;

// A cursor over bytes it does not own: the views it returns point into the caller's stream and
// last only as long as that does. pos_ never passes the end of the bytes.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  bool AtEnd() const { return pos_ == bytes_.size(); }

  // The next word: up to a space or LF, not taking it.
  std::string_view Word() {
    // A ':' ends a word too, which lets Count read a value length such as "5:". The word is empty
    // when a separator or the end comes next.
    const size_t start = pos_;
    while (pos_ < bytes_.size() && bytes_[pos_] != ' ' && bytes_[pos_] != '\n' && bytes_[pos_] != ':') ++pos_;
    return bytes_.substr(start, pos_ - start);
  }
  bool Take(char c) {
    if (pos_ >= bytes_.size() || bytes_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  // A decimal count of at most 9 digits, no sign.
  std::optional<uint32_t> Count(char after) {
    const std::string_view digits = Word();
    // Nine digits reach at most 999999999, which fits uint32_t, so the sum below cannot overflow.
    if (digits.empty() || digits.size() > 9 || !Take(after)) return std::nullopt;
    uint32_t value = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value;
  }
  std::optional<std::string_view> Bytes(size_t size) {
    // Comparing with what is left, not adding size to pos_, avoids any wrap-around.
    if (bytes_.size() - pos_ < size) return std::nullopt;
    const std::string_view out = bytes_.substr(pos_, size);
    pos_ += size;
    return out;
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

enum class Kind { kInt, kDouble, kText, kDate, kDateTime, kTime };

std::optional<Kind> KindOf(std::string_view word) {
  if (word == "int") return Kind::kInt;
  if (word == "double") return Kind::kDouble;
  if (word == "text") return Kind::kText;
  if (word == "date") return Kind::kDate;
  if (word == "datetime") return Kind::kDateTime;
  if (word == "time") return Kind::kTime;
  return std::nullopt;
}

// The cell's value; an invalid QVariant for a date kind whose text is no date, nullopt for a
// number that does not read as one.
std::optional<QVariant> ValueOf(Kind kind, std::string_view bytes) {
  const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
  bool ok = false;
  switch (kind) {
    case Kind::kInt: {
      const qlonglong value = raw.toLongLong(&ok);
      return ok ? std::optional<QVariant>(QVariant(value)) : std::nullopt;
    }
    case Kind::kDouble: {
      const double value = raw.toDouble(&ok);
      return ok ? std::optional<QVariant>(QVariant(value)) : std::nullopt;
    }
    // An empty text still makes a valid QVariant, so it is stored as a cell, unlike a date that
    // does not parse.
    case Kind::kText: return QVariant(QString::fromUtf8(raw));
    case Kind::kDate: {
      const QDate date = QDate::fromString(QString::fromLatin1(raw), QStringLiteral("yyyy-MM-dd"));
      // The invalid QVariant travels inside a filled optional: the parser counts the cell but
      // leaves it empty, where nullopt would reject the whole stream.
      return date.isValid() ? QVariant(date) : QVariant();
    }
    case Kind::kDateTime: {
      const QDateTime stamp = QDateTime::fromString(QString::fromLatin1(raw), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
      return stamp.isValid() ? QVariant(stamp) : QVariant();
    }
    case Kind::kTime: {
      const QTime time = QTime::fromString(QString::fromLatin1(raw), QStringLiteral("hh:mm:ss"));
      return time.isValid() ? QVariant(time) : QVariant();
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<XlsCells> ParseXlsCells(std::string_view stream, QString* problem) {
  // Its return type lets each check report and leave in one statement; the message is dropped when
  // the caller passed no problem.
  const auto bad = [&](const char* what) -> std::optional<XlsCells> {
    if (problem) *problem = QString::fromUtf8(what);
    return std::nullopt;
  };
  Reader in(stream);
  if (in.Word() != xc::kMagic || !in.Take(' ')) return bad("no stream header");
  const std::optional<uint32_t> version = in.Count('\n');
  if (!version || *version != static_cast<uint32_t>(xc::kVersion)) return bad("unknown stream version");

  XlsCells sheet;
  const std::string_view first = in.Word();
  if (first == "error") {
    if (!in.Take(' ')) return bad("bad error record");
    const std::string_view reason = in.Word();
    if (reason.empty() || !in.Take(' ')) return bad("bad error record");
    // Count takes no sign, so a minus is taken here and applied to the code afterwards.
    const bool negative = in.Take('-');
    const std::optional<uint32_t> code = in.Count('\n');
    if (!code || !in.AtEnd()) return bad("bad error record");
    sheet.error_reason = QString::fromLatin1(reason.data(), static_cast<qsizetype>(reason.size()));
    sheet.error_code = negative ? -static_cast<int>(*code) : static_cast<int>(*code);
    return sheet;
  }
  if (first != "sheet" || !in.Take(' ')) return bad("no sheet line");
  const std::optional<uint32_t> rows = in.Count(' ');
  const std::optional<uint32_t> columns = rows ? in.Count('\n') : std::nullopt;
  if (!rows || !columns) return bad("bad sheet line");
  // Has to come before the resize below, so that a false size cannot ask for more than 65536 rows.
  if (*rows > xc::kMaxRows || *columns > xc::kMaxColumns) return bad("sheet larger than the format allows");
  sheet.rows = static_cast<int>(*rows);
  sheet.columns = static_cast<int>(*columns);
  sheet.cells.resize(*rows);

  uint32_t cells = 0;
  // Zero lies before every valid position, since rows and columns start at 1, so the first cell
  // passes the order check.
  uint32_t last_row = 0;
  uint32_t last_column = 0;
  for (;;) {
    const std::string_view word = in.Word();
    if (word == "end") {
      if (!in.Take(' ')) return bad("bad end mark");
      const std::optional<uint32_t> count = in.Count('\n');
      // Cells whose date was dropped are included, because cells goes up before the validity test.
      if (!count || *count != cells) return bad("end mark does not match the cells");
      if (!in.AtEnd()) return bad("bytes after the end mark");
      return sheet;
    }
    // Without this case a stream cut off between lines would be reported as an unknown line.
    if (word.empty() && in.AtEnd()) return bad("stream ends without an end mark");
    if (word != "cell" || !in.Take(' ')) return bad("unknown line");
    const std::optional<uint32_t> row = in.Count(' ');
    const std::optional<uint32_t> column = row ? in.Count(' ') : std::nullopt;
    if (!row || !column) return bad("bad cell line");
    if (*row < 1 || *row > *rows || *column < 1 || *column > *columns) return bad("cell outside the sheet");
    // Column equality is refused as well, so no cell can appear twice.
    if (*row < last_row || (*row == last_row && *column <= last_column)) return bad("cell out of order");
    last_row = *row;
    last_column = *column;
    const std::optional<Kind> kind = KindOf(in.Word());
    if (!kind || !in.Take(' ')) return bad("unknown cell kind");
    const std::optional<uint32_t> size = in.Count(':');
    if (!size || *size > xc::kMaxValueBytes) return bad("bad value length");
    // The length decides where the value ends, so a text may itself hold line feeds, blanks or
    // colons.
    const std::optional<std::string_view> bytes = in.Bytes(*size);
    if (!bytes || !in.Take('\n')) return bad("value cut short");
    const std::optional<QVariant> value = ValueOf(*kind, *bytes);
    if (!value) return bad("bad number");
    ++cells;
    if (!value->isValid()) continue;
    std::vector<QVariant>& line = sheet.cells[*row - 1];
    // Only ever grows, as columns rise within a row. After "cell 2 2", "cell 2 4" widens cells[1]
    // from 2 to 4 entries; index 2 stays an invalid QVariant and index 3 takes the value.
    line.resize(*column);
    line[*column - 1] = *value;
  }
}

}  // namespace qv::controls
