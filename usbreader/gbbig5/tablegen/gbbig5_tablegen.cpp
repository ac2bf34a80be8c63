// Writes the GB/Big5 conversion tables as a C++ source file (argument: output path).
//
// Character tables: ICU's Simplified-Traditional transliteration of each character
// U+4E00..U+9FA5, choosing among a character's forms one that the other code page holds.
// Code tables: each GBK (Big5) code decoded through iconv's CP936 (CP950), taken to the other
// script through the character tables and encoded through CP950 (CP936); a slot whose
// character has no code there holds two blanks. So the table conversions agree with the
// code-page ones.
#include <unicode/translit.h>
#include <unicode/uclean.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gbbig5_tables.h"
#include "platform/codepage.h"

namespace {

using namespace qv::gbbig5_tables;
using qv::platform::kCodePageBig5;
using qv::platform::kCodePageGbk;

bool IsHan(char16_t u) { return u >= kFirstHan && u <= kLastHan; }

// ICU's transliteration of each character U+4E00..U+9FA5 on its own; a character whose
// form is not a single UTF-16 unit keeps itself.
std::vector<char16_t> Transliterate(const char* id) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> t(
      icu::Transliterator::createInstance(icu::UnicodeString(id, ""), UTRANS_FORWARD, status));
  if (U_FAILURE(status) || !t) {
    std::fprintf(stderr, "gbbig5_tablegen: ICU has no %s transliteration (%s)\n", id, u_errorName(status));
    std::exit(1);
  }
  std::vector<char16_t> table(kHanCount);
  for (size_t i = 0; i < kHanCount; ++i) {
    char16_t unit = static_cast<char16_t>(kFirstHan + i);
    icu::UnicodeString s(static_cast<UChar>(unit));
    t->transliterate(s);
    bool one_unit = s.length() == 1 && !U16_IS_SURROGATE(s.charAt(0));
    table[i] = one_unit ? static_cast<char16_t>(s.charAt(0)) : unit;
  }
  return table;
}

// The double-byte code of one character in the code page, or 0 when it has none.
uint16_t DoubleByteCode(unsigned code_page, char16_t unit) {
  bool used_default = false;
  std::string bytes = qv::platform::WideToMultiByte(code_page, std::u16string(1, unit), '?', &used_default);
  if (used_default || bytes.size() != 2) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) << 8 | static_cast<uint8_t>(bytes[1]));
}

// The form of each character in the other script. ICU names one form where the script has
// several, and not always the one the target code page holds, so the choice is: ICU's form;
// else a character of the code page that ICU takes back to this one; else the character
// itself; and when the code page holds none of them, ICU's form.
std::vector<char16_t> CharacterTable(const std::vector<char16_t>& forward, const std::vector<char16_t>& backward,
                                     unsigned target_cp) {
  std::vector<bool> held(kHanCount);
  for (size_t i = 0; i < kHanCount; ++i) held[i] = DoubleByteCode(target_cp, static_cast<char16_t>(kFirstHan + i));
  auto is_held = [&](char16_t u) { return IsHan(u) && held[u - kFirstHan]; };
  // For each character, the first held character that ICU takes back to it.
  std::vector<char16_t> held_back_form(kHanCount, 0);
  for (size_t j = 0; j < kHanCount; ++j) {
    char16_t back = backward[j];
    if (held[j] && IsHan(back) && back != kFirstHan + j && held_back_form[back - kFirstHan] == 0) {
      held_back_form[back - kFirstHan] = static_cast<char16_t>(kFirstHan + j);
    }
  }
  std::vector<char16_t> table(forward);
  for (size_t i = 0; i < kHanCount; ++i) {
    if (is_held(forward[i])) continue;
    if (held_back_form[i] != 0) {
      table[i] = held_back_form[i];
    } else if (held[i]) {
      table[i] = static_cast<char16_t>(kFirstHan + i);
    }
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
  if (argc != 2) {
    std::fprintf(stderr, "usage: gbbig5_tablegen OUTPUT.cpp\n");
    return 2;
  }
  if (!qv::platform::IsValidCodePage(kCodePageGbk) || !qv::platform::IsValidCodePage(kCodePageBig5)) {
    std::fprintf(stderr, "gbbig5_tablegen: iconv lacks CP936 or CP950\n");
    return 1;
  }
  std::vector<char16_t> to_traditional = Transliterate("Hans-Hant");
  std::vector<char16_t> to_simplified = Transliterate("Hant-Hans");
  u_cleanup();
  std::vector<char16_t> traditional = CharacterTable(to_traditional, to_simplified, kCodePageBig5);
  std::vector<char16_t> simplified = CharacterTable(to_simplified, to_traditional, kCodePageGbk);
  std::vector<uint16_t> gb_order = CodeTable(kGBOrderCount, GBCodeAt, kCodePageGbk, kCodePageBig5, traditional);
  std::vector<uint16_t> big5_order = CodeTable(kBig5OrderCount, Big5CodeAt, kCodePageBig5, kCodePageGbk, simplified);

  std::filesystem::path target(argv[1]);
  std::filesystem::path partial = target;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << "// Generated by gbbig5_tablegen from iconv's CP936 and CP950 and ICU's Simplified-Traditional\n"
           "// transliteration. Do not edit.\n"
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
