/*
 * Turns a name-list entry into one line of bracketed pairs and reads such a line back into an
 * entry. Building replaces each placeholder of a fixed template with the rendered field; parsing
 * goes through a separate key table and looks each key up in the line. Both tables hold pointers
 * into the entry they are given, so a slot is valid only while that entry lives. Rendering and
 * storing share the same field variant, which decides between number and fixed-width text. Nothing
 * is kept between calls.
 */
#include "name_list_strings.h"

#include <array>
#include <charconv>
#include <cstring>
#include <span>
#include <string>
#include <variant>

#include "deviceapi/list_texts.h"

namespace qv::deviceapi {
namespace {

// Each placeholder needs a slot in Placeholders, or it stays in the line as written. The braces
// keep a key such as [week] from being replaced along with {week}.
constexpr std::string_view kTemplate =
    "[DevId]=[{DevId}],[listtype]=[{listtype}],[cardno]=[{cardno}],[emp_no]=[{emp_no}],"
    "[emp_name]=[{emp_name}],[week]=[{week}],[CustomInfo1]=[{CustomInfo1}],[CustomInfo2]=[{CustomInfo2}],"
    "[CustomInfo3]=[{CustomInfo3}],[CustomInfo4]=[{CustomInfo4}],[Password]=[{password}],[Right]=[{right}],"
    "[Allowance]=[{allowance}],[Allowance_time]=[{allowance_time}],[AllowanceType]=[{AllowanceType}],"
    "[Blacknametimes]=[{Blacknametimes}],[AllowanceStart]=[{AllowanceStart}],[AllowanceEnd]=[{AllowanceEnd}],"
    "[BeginPass]=[{BeginPass}],[EndPass]=[{EndPass}]";

// A field of the entry: a number, or a text of a fixed width.
struct TextField {
  // Points into the entry itself; the width is the whole array, with no byte set aside for a NUL.
  char* text;
  size_t width;
};
using Field = std::variant<int32_t*, TextField>;

template <size_t N>
Field Text(char (&field)[N]) {
  return TextField{field, N};
}

// A placeholder of the template or a key of the line, with the field it stands for.
struct Slot {
  std::string_view name;
  Field field;
};

// The placeholders in the order they are replaced (DevId first).
std::array<Slot, 20> Placeholders(TNameListEntry& e) {
  return {{{"{DevId}", &e.DevId},
           {"{listtype}", &e.listtype},
           {"{cardno}", Text(e.cardno)},
           {"{emp_no}", Text(e.emp_no)},
           {"{emp_name}", Text(e.emp_name)},
           {"{week}", &e.week},
           {"{CustomInfo1}", Text(e.CustomInfo1)},
           {"{CustomInfo2}", Text(e.CustomInfo2)},
           {"{CustomInfo3}", Text(e.CustomInfo3)},
           {"{CustomInfo4}", Text(e.CustomInfo4)},
           {"{password}", Text(e.password)},
           {"{right}", &e.right},
           {"{allowance}", &e.allowance},
           {"{allowance_time}", &e.allowance_time},
           {"{AllowanceType}", &e.AllowanceType},
           {"{Blacknametimes}", &e.Blacknametimes},
           {"{AllowanceStart}", Text(e.AllowanceStart)},
           {"{AllowanceEnd}", Text(e.AllowanceEnd)},
           {"{BeginPass}", Text(e.BeginPass)},
           {"{EndPass}", Text(e.EndPass)}}};
}

// The keys a line is read by, in the order they are read (DevId is not read).
std::array<Slot, 19> Keys(TNameListEntry& e) {
  // The array size must equal the number of rows: too few rows would compile and leave slots with
  // an empty name and a null number pointer. Placeholders has the same constraint.
  return {{{"listtype", &e.listtype},
           {"cardno", Text(e.cardno)},
           {"emp_no", Text(e.emp_no)},
           {"emp_name", Text(e.emp_name)},
           {"Week", &e.week},
           {"CustomInfo1", Text(e.CustomInfo1)},
           {"CustomInfo2", Text(e.CustomInfo2)},
           {"CustomInfo3", Text(e.CustomInfo3)},
           {"CustomInfo4", Text(e.CustomInfo4)},
           {"Password", Text(e.password)},
           {"Right", &e.right},
           {"allowance", &e.allowance},
           {"allowance_time", &e.allowance_time},
           {"allowanceType", &e.AllowanceType},
           {"Blacknametimes", &e.Blacknametimes},
           {"AllowanceStart", Text(e.AllowanceStart)},
           {"AllowanceEnd", Text(e.AllowanceEnd)},
           {"BeginPass", Text(e.BeginPass)},
           {"EndPass", Text(e.EndPass)}}};
}

// Only ASCII letters are folded, independent of the locale; bytes of 0x80 and above stay as they
// are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Every occurrence of `name` (any letter case) replaced, the search going on after each value.
void ReplaceAllNoCase(std::string& text, std::string_view name, std::string_view value) {
  for (size_t at = 0; at + name.size() <= text.size();) {
    if (EqualNoCase(std::string_view(text).substr(at, name.size()), name)) {
      text.replace(at, name.size(), value);
      // Stepping over the inserted value keeps a value that contains its own placeholder from
      // being replaced again without end.
      at += value.size();
    } else {
      ++at;
    }
  }
}

std::string Rendered(const Field& field) {
  if (const auto* number = std::get_if<int32_t*>(&field)) return std::to_string(**number);
  const TextField& t = std::get<TextField>(field);
  return std::string(t.text, strnlen(t.text, t.width));
}

// Decimal text with an optional sign, nothing else; 0 otherwise.
int32_t DecimalOrZero(std::string_view text) {
  // from_chars accepts a minus but no plus, so the plus is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "+12" gives 12, while "12a", " 5", an empty text and a number
  // beyond int32 give 0.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
  return value;
}

// The longest prefix of at most `width` bytes that does not split a double-byte GBK character.
size_t FittingLength(std::string_view text, size_t width) {
  // The scan runs from the start because a second byte can also be 0x81 or above, so the byte at
  // the cut alone does not tell where a character begins. With width 4, one ASCII letter followed
  // by two double-byte characters yields 3: the second pair would end at 5.
  if (text.size() <= width) return text.size();
  size_t at = 0;
  while (at < width) {
    const size_t step = static_cast<unsigned char>(text[at]) >= 0x81 && at + 1 < text.size() ? 2 : 1;
    if (at + step > width) break;
    at += step;
  }
  return at;
}

void Store(const Field& field, std::string_view value) {
  if (auto* number = std::get_if<int32_t*>(&field)) {
    **number = DecimalOrZero(value);
    return;
  }
  const TextField& t = std::get<TextField>(field);
  // Clearing the full width first leaves no tail of a longer earlier text behind a shorter one.
  std::memset(t.text, 0, t.width);
  std::memcpy(t.text, value.data(), FittingLength(value, t.width));
}

}  // namespace

std::string BuildNameListString(const TNameListEntry& entry) {
  // Placeholders needs a mutable entry for its pointers; the copy supplies one, and it is only
  // read.
  TNameListEntry copy = entry;
  std::string line(kTemplate);
  for (const Slot& slot : Placeholders(copy)) ReplaceAllNoCase(line, slot.name, Rendered(slot.field));
  return line;
}

void ParseNameListString(std::string_view line, TNameListEntry& entry) {
  std::array<char, kLineValueSize> value{};
  for (const Slot& key : Keys(entry)) {
    // A key that is not found leaves its field alone, whereas one found with an empty value is
    // stored: a text is cleared and a number becomes 0.
    if (!ParseLineValue(line, key.name, std::span<char, kLineValueSize>(value))) continue;
    Store(key.field, std::string_view(value.data(), strnlen(value.data(), value.size())));
  }
}

}  // namespace qv::deviceapi
