// Writes the GB/Big5 conversion tables as a C++ source file.
// Arguments: the output path, then the folder of OpenCC's dictionaries.
//
// Character tables, one entry for each character U+4E00..U+9FA5 (GBK holds them all), from
// OpenCC's single-character dictionaries; the phrase dictionaries are never read, so a mapped
// text keeps its length and each character its own form:
// - traditional form: among the character's forms in STCharacters, each followed by its Taiwan
//   form (TWVariants), then the characters that TSCharacters takes back to it, the first that
//   Big5 holds; else the character itself when Big5 holds it; else the first form GBK holds;
//   else the character itself. So a simplified text goes to Big5 whole wherever Big5 can hold
//   it (为 becomes 為, not 爲, which Big5 lacks).
// - simplified form: the first of the character's forms in TSCharacters that GBK holds, else
//   the character itself.
// A form is always one UTF-16 unit with a two-byte GBK code, so a GBK text mapped either way
// stays in GBK and keeps its length.
// Code tables: each GBK (Big5) code decoded through iconv's CP936 (CP950), taken to the other
// script through the character tables and encoded through CP950 (CP936); a slot whose
// character has no code there holds two blanks. So the table conversions agree with the
// code-page ones.
#include <opencc/Lexicon.hpp>
#include <opencc/MarisaDict.hpp>
#include <opencc/SerializableDict.hpp>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "gbbig5_tables.h"
#include "platform/codepage.h"

namespace {

using namespace qv::gbbig5_tables;
using qv::platform::kCodePageBig5;
using qv::platform::kCodePageGbk;

// A dictionary of single characters: each key's forms, in OpenCC's order.
using Forms = std::map<char16_t, std::vector<char16_t>>;

bool IsHan(char16_t u) { return u >= kFirstHan && u <= kLastHan; }

// The text as one UTF-16 unit, or 0 when it is not exactly one BMP character.
char16_t OneUnit(const std::string& utf8) {
  const std::u16string wide = qv::platform::Utf8ToWide(utf8);
  return wide.size() == 1 && (wide[0] < 0xD800 || wide[0] > 0xDFFF) ? wide[0] : 0;
}

Forms LoadForms(const std::filesystem::path& folder, const char* name) {
  const std::filesystem::path file = folder / (std::string(name) + ".ocd2");
  Forms forms;
  try {
    const auto dict = opencc::SerializableDict::NewFromFile<opencc::MarisaDict>(file.string());
    for (const auto& entry : *dict->GetLexicon()) {
      const char16_t key = OneUnit(entry->Key());
      if (key == 0) continue;
      for (const std::string& value : entry->Values()) {
        if (const char16_t form = OneUnit(value)) forms[key].push_back(form);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gbbig5_tablegen: cannot read %s: %s\n", file.c_str(), e.what());
    std::exit(1);
  }
  if (forms.empty()) {
    std::fprintf(stderr, "gbbig5_tablegen: %s holds no single characters\n", file.c_str());
    std::exit(1);
  }
  return forms;
}

// Appends the key's forms, when the dictionary has the key.
void AppendForms(std::vector<char16_t>& to, const Forms& forms, char16_t key) {
  if (const auto it = forms.find(key); it != forms.end()) to.insert(to.end(), it->second.begin(), it->second.end());
}

// The double-byte code of one character in the code page, or 0 when it has none.
uint16_t DoubleByteCode(unsigned code_page, char16_t unit) {
  bool used_default = false;
  std::string bytes = qv::platform::WideToMultiByte(code_page, std::u16string(1, unit), '?', &used_default);
  if (used_default || bytes.size() != 2) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) << 8 | static_cast<uint8_t>(bytes[1]));
}

struct Held {
  std::vector<bool> gbk = std::vector<bool>(0x10000);
  std::vector<bool> big5 = std::vector<bool>(0x10000);
  Held() {
    for (char32_t u = 0x80; u < 0x10000; ++u) {
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      gbk[u] = DoubleByteCode(kCodePageGbk, static_cast<char16_t>(u)) != 0;
      big5[u] = DoubleByteCode(kCodePageBig5, static_cast<char16_t>(u)) != 0;
    }
  }
};

// The first of the forms that passes the test, or 0.
template <class Test>
char16_t FirstOf(const std::vector<char16_t>& forms, Test test) {
  for (char16_t f : forms) {
    if (test(f)) return f;
  }
  return 0;
}

std::vector<char16_t> TraditionalTable(const Forms& st, const Forms& ts, const Forms& tw, const Held& held) {
  // For each character, the held characters that TSCharacters takes back to it (first form).
  Forms taken_back;
  for (const auto& [traditional, simplified] : ts) {
    const char16_t back = simplified.front();
    if (held.gbk[traditional] && back != traditional) taken_back[back].push_back(traditional);
  }
  std::vector<char16_t> table(kHanCount);
  for (size_t i = 0; i < kHanCount; ++i) {
    const char16_t c = static_cast<char16_t>(kFirstHan + i);
    std::vector<char16_t> forms;
    AppendForms(forms, st, c);
    if (forms.empty()) forms.push_back(c);
    std::vector<char16_t> candidates;
    for (char16_t form : forms) {
      candidates.push_back(form);
      AppendForms(candidates, tw, form);
    }
    AppendForms(candidates, taken_back, c);
    table[i] = FirstOf(candidates, [&](char16_t f) { return held.gbk[f] && held.big5[f]; });
    if (table[i] == 0) table[i] = held.big5[c] ? c : FirstOf(candidates, [&](char16_t f) { return held.gbk[f]; });
    if (table[i] == 0) table[i] = c;
  }
  return table;
}

std::vector<char16_t> SimplifiedTable(const Forms& ts, const Held& held) {
  std::vector<char16_t> table(kHanCount);
  for (size_t i = 0; i < kHanCount; ++i) {
    const char16_t c = static_cast<char16_t>(kFirstHan + i);
    const auto it = ts.find(c);
    const char16_t form = it == ts.end() ? 0 : FirstOf(it->second, [&](char16_t f) { return held.gbk[f]; });
    table[i] = form != 0 ? form : c;
  }
  return table;
}

template <class CodeAt>
std::vector<uint16_t> CodeTable(size_t count, CodeAt code_at, unsigned from_cp, unsigned to_cp,
                                const std::vector<char16_t>& characters) {
  std::vector<uint16_t> table(count, kNoCounterpart);
  for (size_t slot = 0; slot < count; ++slot) {
    uint16_t code = code_at(slot);
    const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    std::u16string wide = qv::platform::MultiByteToWide(from_cp, std::string_view(bytes, 2));
    if (wide.size() != 1 || wide[0] == u'\uFFFD') continue;
    char16_t form = IsHan(wide[0]) ? characters[wide[0] - kFirstHan] : wide[0];
    if (uint16_t target = DoubleByteCode(to_cp, form)) table[slot] = target;
  }
  return table;
}

template <class T>
void WriteArray(std::ofstream& out, const char* declaration, const std::vector<T>& values) {
  size_t blanks = 0;
  for (T v : values) blanks += v == kNoCounterpart;
  out << "// " << values.size() << " entries, " << blanks << " without a counterpart\n";
  out << declaration << " = {";
  char hex[8];
  for (size_t i = 0; i < values.size(); ++i) {
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(values[i]));
    out << (i % 12 == 0 ? "\n    " : " ") << hex << ",";
  }
  out << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gbbig5_tablegen OUTPUT.cpp OPENCC_DICTIONARY_FOLDER\n");
    return 2;
  }
  if (!qv::platform::IsValidCodePage(kCodePageGbk) || !qv::platform::IsValidCodePage(kCodePageBig5)) {
    std::fprintf(stderr, "gbbig5_tablegen: iconv lacks CP936 or CP950\n");
    return 1;
  }
  const std::filesystem::path dictionaries(argv[2]);
  const Forms st = LoadForms(dictionaries, "STCharacters");
  const Forms ts = LoadForms(dictionaries, "TSCharacters");
  const Forms tw = LoadForms(dictionaries, "TWVariants");
  const Held held;
  std::vector<char16_t> traditional = TraditionalTable(st, ts, tw, held);
  std::vector<char16_t> simplified = SimplifiedTable(ts, held);
  std::vector<uint16_t> gb_order = CodeTable(kGBOrderCount, GBCodeAt, kCodePageGbk, kCodePageBig5, traditional);
  std::vector<uint16_t> big5_order = CodeTable(kBig5OrderCount, Big5CodeAt, kCodePageBig5, kCodePageGbk, simplified);

  std::filesystem::path target(argv[1]);
  std::filesystem::path partial = target;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << "// Generated by gbbig5_tablegen from iconv's CP936 and CP950 and OpenCC's character\n"
           "// dictionaries (OpenCC is under the Apache License 2.0). Do not edit.\n"
           "#include \"gbbig5_tables.h\"\n\nnamespace qv::gbbig5_tables {\n\n";
    WriteArray(out, "const char16_t kTraditional[kHanCount]", traditional);
    WriteArray(out, "const char16_t kSimplified[kHanCount]", simplified);
    WriteArray(out, "const uint16_t kGBOrder[kGBOrderCount]", gb_order);
    WriteArray(out, "const uint16_t kBig5Order[kBig5OrderCount]", big5_order);
    out << "}  // namespace qv::gbbig5_tables\n";
    if (!out.flush()) {
      std::fprintf(stderr, "gbbig5_tablegen: cannot write %s\n", partial.c_str());
      return 1;
    }
  }
  std::filesystem::rename(partial, target);
  return 0;
}
