// The display template lines of the display designer, without widgets: the elements of a line,
// the designer's token table, and building a line from elements and parsing one back.
//
// A line is text, "[" field tokens "]" and "$" codes (column or alignment codes, effects: a
// paired effect encloses its element, a single one follows it). Parsing walks characters, never
// encoded bytes, so a double-byte character whose second byte happens to be a bracket stays a
// character. What parsing keeps so that building what it parsed gives the line back:
// - text before a field, before a column code or before an opening pair is an element of its own,
//   and a single effect ends its element;
// - a bracket that is not closed (before the next "[", a code or the end) stays text, and so do
//   unknown codes and bracketed texts that are no token;
// - the closing code of a field's pair adds no element: the field carries the pair.
#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qv::controls {

// One element of a line.
struct TItemProperty {
  enum Kinds { kText = 0, kTime = 1, kDevice = 2, kCard = 3, kLogo = 4 };
  int Kind = kText;
  QString Token;       // the field token; empty for a text element
  QString Text;        // the element's text (a field element: its token)
  QString ColCtrl;     // column or alignment code, may be empty
  QString Effect;      // "2" + code for a paired effect, the bare code for a single one
  QString ItemString;  // the element's part of the line
};

// The element's part of the line: the text, wrapped in a paired effect's code or followed by a
// single one, with the column code in front.
QString ItemString(const QString& text, const QString& col_ctrl, const QString& effect);

// The designer's preset text, one entry per line: sections ("[TimeString]", "[DeviceString]",
// "[CardString]", "[LogoString]", "[ColCtrl]", "[EffectString]") of "token=description" lines;
// lines beginning "//" or ";" are comments.
const QStringList& DisplayPreset();

// A token of the table: its spelling in the table, its section and description.
struct DisplayToken {
  QString token;
  QString section;
  QString description;
};

class DisplayTokenTable {
 public:
  // The entries of preset lines, in order (blank lines and comments skipped).
  static DisplayTokenTable FromPreset(const QStringList& lines);
  // The first entry of that token ignoring letter case; never the empty token.
  std::optional<DisplayToken> Find(const QString& token) const;
  const std::vector<DisplayToken>& Entries() const { return entries_; }

 private:
  std::vector<DisplayToken> entries_;
};

// The elements of a line, each with its ItemString; a field element's Text is its token.
std::vector<TItemProperty> ParseDisplayLine(const QString& line, const DisplayTokenTable& tokens);
// The ItemStrings of the elements, in order.
QString BuildDisplayLine(const std::vector<TItemProperty>& items);

}  // namespace qv::controls
