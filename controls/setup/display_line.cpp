/*
 * Splits a display template line into elements and joins elements back into a line, with a token
 * table deciding which bracketed texts and $ codes mean something. The preset lines feed that
 * table, the parser looks up what it meets there, and a finished element carries its own piece of
 * the line, so rebuilding is plain concatenation. Parsing is one pass with a single current
 * element; the closures that start, fill and finish it share its state, so their order decides
 * where an element ends.
 */
#include "setup/display_line.h"

namespace qv::controls {
namespace {

// Order matters: a section line governs the entries after it up to the next section, and of two
// entries with the same token, such as [devtype], lookup returns the first.
QStringList BuildPreset() {
  QStringList p;
  p << QStringLiteral("[TimeString]") << QStringLiteral("[yyyy]=4位年") << QStringLiteral("[yy]=2位年")
    << QStringLiteral("[mm]=2位月") << QStringLiteral("[dd]=2位日") << QStringLiteral("[weekid]=1位星期")
    << QStringLiteral("[24h]=24小时制小时") << QStringLiteral("[d24h]=大24小时制小时")
    // "d" marks the big-digit form: [d12h] is the big one, as [d24h] is.
    << QStringLiteral("[d12h]=大12小时制小时") << QStringLiteral("[12h]=12小时制小时")
    << QStringLiteral("[nn]=2位时间分钟") << QStringLiteral("[dnn]=大2位分钟") << QStringLiteral("[ss]=2位时间秒")
    << QStringLiteral("[dss]=大2位秒") << QStringLiteral("[:]=大时间间隔符") << QStringLiteral("[month]=月名称")
    << QStringLiteral("[week]=星期名称") << QStringLiteral("[ampm]=上下午标示");
  p << QStringLiteral("[DeviceString]") << QStringLiteral("[devid]=机号") << QStringLiteral("[devtype]=机器型号")
    << QStringLiteral("[devflag]=设备标识码") << QStringLiteral("[custid]=客户代码")
    << QStringLiteral("[devtype]=机器型号") << QStringLiteral("[devno]=机器序列码")
    << QStringLiteral("[ver]=软件版本号") << QStringLiteral("[dname]=名单总数") << QStringLiteral("[recm]=记录容量")
    << QStringLiteral("[recs]=有效记录数") << QStringLiteral("[white]=白名单数") << QStringLiteral("[black]=黑名单数")
    << QStringLiteral("[netstate]=网络连接状态") << QStringLiteral("[DeviceWorkState]=设备工作状态")
    << QStringLiteral("[CustomAgree]=客户满意度") << QStringLiteral("[Temperature]=温度")
    << QStringLiteral("[Power]=电量") << QStringLiteral("[UDiskState]=U盘工作状态");
  p << QStringLiteral("[CardString]") << QStringLiteral("[empid]=工号") << QStringLiteral("[ename]=姓名")
    << QStringLiteral("[cresu]=打卡结果") << QStringLiteral("[paiban]=排班字符串")
    << QStringLiteral("[card5]=ID卡号(5位)") << QStringLiteral("[card8]=ID卡号(8位)");
  for (int n = 1; n <= 4; ++n) p << QStringLiteral("[custominfo%1]=个人信息%1").arg(n);
  for (int n = 1; n <= 10; ++n) p << QStringLiteral("[cx%1]=%1位16进制卡号").arg(n);
  // The width in each description is the token's own (cd9: 9 digits).
  for (int n = 1; n <= 13; ++n) p << QStringLiteral("[cd%1]=%1位10进制卡号").arg(n);
  p << QStringLiteral("[LogoString]");
  for (int n = 1; n <= 4; ++n) p << QStringLiteral("[icon%1]=LOGO%1").arg(n);
  // The entry with nothing before its equals sign stays in the table with an empty token, which
  // lookup passes over. The two entries beginning with // are skipped as comments, so $P and $Q
  // are plain text in a line.
  p << QStringLiteral("[ColCtrl]") << QStringLiteral("=没有") << QStringLiteral("$L=居左")
    << QStringLiteral("$M=居中") << QStringLiteral("$R=居右") << QStringLiteral("$O=整行滚动")
    << QStringLiteral("//清除整行=$P") << QStringLiteral("//清除半行=$Q") << QStringLiteral("$G=清除整屏内容")
    << QStringLiteral("$T=跟随前一项");
  for (int n = 1; n <= 9; ++n) p << QStringLiteral("$%1=第%1列").arg(n);
  p << QStringLiteral("$a=第10列") << QStringLiteral("$b=第11列") << QStringLiteral("$c=第12列")
    << QStringLiteral("$d=第13列") << QStringLiteral("$e=第14列") << QStringLiteral("$f=第15列");
  p << QStringLiteral("[EffectString]") << QStringLiteral("=无特效") << QStringLiteral("2${=反显")
    << QStringLiteral("2$~=单个字反显") << QStringLiteral("2$*=闪烁") << QStringLiteral("$|=右边显示光标")
    << QStringLiteral("2$^=反显并闪烁");
  return p;
}

bool IsComment(const QString& line) {
  return line.startsWith(QLatin1String("//")) || line.startsWith(QLatin1Char(';'));
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const QStringList& DisplayPreset() {
  static const QStringList preset = BuildPreset();
  return preset;
}

// For the text abc, $L with 2${ gives $L${abc${, and $L with $| gives $Labc$|. An effect of blanks
// counts as none.
QString ItemString(const QString& text, const QString& col_ctrl, const QString& effect) {
  QString s = text;
  if (!effect.trimmed().isEmpty()) {
    if (effect.startsWith(QLatin1Char('2'))) {
      const QString code = effect.mid(1);
      s = code + s + code;
    } else {
      s += effect;
    }
  }
  return col_ctrl + s;
}

DisplayTokenTable DisplayTokenTable::FromPreset(const QStringList& lines) {
  DisplayTokenTable table;
  QString section;
  for (const QString& line : lines) {
    if (line.trimmed().isEmpty() || IsComment(line)) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // An entry such as [yyyy]=... also starts with a bracket, so the missing equals sign is what
    // marks a section. Its name is cut by dropping the first and last character, so nothing may
    // follow the closing bracket.
    if (line.startsWith(QLatin1Char('[')) && eq < 0) {
      section = line.mid(1, line.size() - 2);
      continue;
    }
    if (eq < 0) continue;
    table.entries_.push_back({line.left(eq), section, line.mid(eq + 1)});
  }
  return table;
}

// The copy returned has the table's spelling, so [YYYY] in a line is stored and rebuilt as [yyyy].
std::optional<DisplayToken> DisplayTokenTable::Find(const QString& token) const {
  for (const DisplayToken& entry : entries_)
    if (!entry.token.isEmpty() && entry.token.compare(token, Qt::CaseInsensitive) == 0) return entry;
  return std::nullopt;
}

// Trusts the stored pieces: after a change to Text, ColCtrl or Effect, the element's ItemString
// must be computed again before this call.
QString BuildDisplayLine(const std::vector<TItemProperty>& items) {
  QString line;
  for (const TItemProperty& item : items) line += item.ItemString;
  return line;
}

// For example, $Labc[yyyy]$| gives three elements: $Labc, then [yyyy], then an empty text element
// carrying $|. An empty line gives none.
std::vector<TItemProperty> ParseDisplayLine(const QString& text, const DisplayTokenTable& tokens) {
  std::vector<TItemProperty> items;
  std::optional<TItemProperty> current;
  bool fresh = false;    // the current element was just started and holds nothing yet
  QString buffer;        // the current text element's text
  QString bracket;       // a bracketed text not yet closed
  bool in_bracket = false;
  QString open_pair;     // the paired effect still open ("2${", ...), empty for none
  bool field_pair = false;  // ... and a field carries it: its closing code adds nothing

  const auto start = [&] {
    current = TItemProperty{};
    fresh = true;
  };
  // An element with a paired effect closes that pair itself when built; a field keeps it open
  // until its closing code.
  const auto finish = [&] {
    if (!current) return;
    if (current->Kind == TItemProperty::kText) {
      current->Text = buffer;
    } else {
      current->Text = current->Token;
    }
    current->ItemString = ItemString(current->Text, current->ColCtrl, current->Effect);
    // In ${[yyyy]${ the field is finished at its ] while the pair is still open, so field_pair
    // becomes true and the later ${ is swallowed. In ${abc${ the second ${ itself finishes the
    // element, and the pair is over.
    if (current->Effect.startsWith(QLatin1Char('2'))) {
      field_pair = current->Kind != TItemProperty::kText && current->Effect == open_pair;
      if (!field_pair) open_pair.clear();
    }
    items.push_back(*current);
    current.reset();
    buffer.clear();
    fresh = false;
  };
  const auto restart = [&] {
    finish();
    start();
  };
  // Needs an open current element. Column codes and effects return early and leave Kind and Token
  // alone, so $L followed by [yyyy] becomes one time element with ColCtrl $L.
  const auto apply = [&](const DisplayToken& entry) {
    fresh = false;
    const QString section = entry.section.toLower();
    if (section == QLatin1String("timestring")) {
      current->Kind = TItemProperty::kTime;
    } else if (section == QLatin1String("devicestring")) {
      current->Kind = TItemProperty::kDevice;
    } else if (section == QLatin1String("cardstring")) {
      current->Kind = TItemProperty::kCard;
    } else if (section == QLatin1String("logostring")) {
      current->Kind = TItemProperty::kLogo;
    } else if (section == QLatin1String("colctrl")) {
      current->ColCtrl = entry.token;
      return;
    } else if (section == QLatin1String("effectstring")) {
      current->Effect = entry.token;
      return;
    }
    current->Token = entry.token;
  };
  // A bracket still open stays text.
  const auto drop_bracket = [&] {
    if (in_bracket) buffer += bracket;
    in_bracket = false;
    bracket.clear();
  };
  const auto add_text = [&](QChar c) {
    fresh = false;
    (in_bracket ? bracket : buffer) += c;
  };

  for (qsizetype i = 0; i < text.size();) {
    if (!current) start();
    const QChar c = text[i];
    if (c == QLatin1Char('$')) {
      // A $ that starts no known code is text and consumes one character, so in $$L the first $ is
      // text and $L is still recognised.
      const QString two = text.mid(i, 2);
      const auto code = two.size() == 2 ? tokens.Find(two) : std::nullopt;
      // The table stores paired effects with a leading 2 that the line does not have, hence the
      // second lookup.
      const auto paired = two.size() == 2 ? tokens.Find(QLatin1Char('2') + two) : std::nullopt;
      if (!code && !paired) {
        add_text(c);
        i += 1;
        continue;
      }
      // Must come before the tests on buffer below: in [ab$L the unclosed [ab has to count as
      // text, so that it ends its element before $L begins the next.
      drop_bracket();
      i += 2;
      if (code && code->section.compare(QLatin1String("ColCtrl"), Qt::CaseInsensitive) == 0) {
        // A column code after text, or a second one, starts the next element.
        if (!buffer.isEmpty() || !current->ColCtrl.isEmpty()) restart();
        apply(*code);
      } else if (code) {
        // A single effect ends its element; an element that holds a pair already ends first.
        if (!current->Effect.isEmpty()) restart();
        apply(*code);
        finish();
      } else if (paired->token == open_pair) {
        // Directly after the field the new element is still empty and is thrown away. With text in
        // between, as in ${[yyyy]abc${, that text becomes an element with the same pair.
        if (field_pair && fresh) {
          current.reset();
          fresh = false;
        } else {
          apply(*paired);
          finish();
        }
        open_pair.clear();
        field_pair = false;
      } else {
        // An opening code: text before it, or an element that holds a pair, ends first.
        if (!buffer.isEmpty() || !current->Effect.isEmpty()) restart();
        apply(*paired);
        open_pair = paired->token;
        field_pair = false;
      }
    } else if (c == QLatin1Char('[')) {
      // A second [ turns the earlier one into text: [a[yyyy] gives the text [a and the field
      // [yyyy].
      drop_bracket();
      in_bracket = true;
      bracket = QStringLiteral("[");
      fresh = false;
      i += 1;
    } else if (c == QLatin1Char(']')) {
      bracket += c;
      in_bracket = false;
      const auto token = tokens.Find(bracket);
      if (token) {
        // Text before the field is an element of its own.
        if (!buffer.isEmpty()) restart();
        apply(*token);
        finish();
      } else {
        buffer += bracket;
        fresh = false;
      }
      bracket.clear();
      i += 1;
    } else {
      add_text(c);
      i += 1;
    }
  }
  // An open bracket goes back into the text before the last element is finished, or its characters
  // would be lost.
  drop_bracket();
  if (current && !(fresh && buffer.isEmpty())) finish();
  return items;
}

}  // namespace qv::controls
