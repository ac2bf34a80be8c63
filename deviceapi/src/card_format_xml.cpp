/*
 * Moves a reader's card-format settings between a device and an XML text in GBK. Reading queries
 * the device piece by piece into a pugixml tree, indents it, and copies the saved text into the
 * caller's fixed buffer. Writing goes the other way in two stages: the text is first parsed
 * completely into a CardFormatWrite plan, with one Reader collecting failures in a single flag,
 * and only a plan without a bad value goes on to the device. The tree itself is UTF-8, so GBK is
 * converted at the edges. Device calls stop at the first result other than kOk, which is returned
 * as it came.
 */
#include "deviceapi/card_format_xml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <sstream>

#include "common/result_codes.h"
#include "platform/codepage.h"

namespace qv::deviceapi {
namespace {

constexpr size_t kAIDField = 16;
constexpr size_t kAIDCodeDigits = 2 * kAIDField;
constexpr int32_t kAIDHead = 18;  // wire entry bytes before the text
// Counted per section in an entry's length: a set of 3 sections has length 3 * 5 + 2 = 17.
constexpr int32_t kM1SectionBytes = 5;
constexpr int32_t kM1EntryHead = 2;
constexpr int32_t kLongestPasswordText = 511;  // its byte count travels in one byte
constexpr const char* kVersion = "0001";
// The order is a contract: BuildDocument lines its values up with these names, and ReadM1Set
// addresses them by position, 0 for BlockIndex to 5 for SectorParam.
constexpr std::array<const char*, 6> kSectionNames = {"BlockIndex", "PwdType",     "PwdAorB",
                                                      "PwdIndex",   "SectionType", "SectorParam"};

// ---- building -------------------------------------------------------------------------------

pugi::xml_node AddText(pugi::xml_node parent, const char* name, const std::string& text) {
  pugi::xml_node element = parent.append_child(name);
  // An empty text adds no text node, so the element is present but empty; Reader::Text gives an
  // empty string for it again.
  if (!text.empty()) element.text().set(text.c_str());
  return element;
}
void AddNumber(pugi::xml_node parent, const char* name, int32_t value) { AddText(parent, name, std::to_string(value)); }

// Each byte becomes two lowercase digits and a space, so 0x3F gives "3f ". The last group keeps
// its space too, 48 characters in all; Reader::Code drops the spaces again.
std::string CodeText(const uint8_t (&code)[kAIDField]) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : code) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
    text.push_back(' ');
  }
  return text;
}

// The device's GBK text of a fixed field, up to its first NUL, as UTF-8 for the document.
std::string FieldText(const uint8_t (&field)[kAIDField]) {
  // A field filled to its 16th byte has no NUL, so the search for one must stop at the field's
  // end.
  const char* text = reinterpret_cast<const char*>(field);
  return platform::GbkToUtf8(std::string_view(text, strnlen(text, kAIDField)));
}

// Before each child element a line break and the child's indent; after the children of an
// element that has any, a line break and its own indent.
void Indent(pugi::xml_node node, const std::string& indent) {
  bool had_elements = false;
  for (pugi::xml_node child = node.first_child(); child;) {
    const pugi::xml_node next = child.next_sibling();
    if (child.type() == pugi::node_element) {
      // The break goes in front of the child, and the walk continues behind it, so inserted text
      // is not visited. Children of the root get one tab, their children two.
      node.insert_child_before(pugi::node_pcdata, child).set_value(("\r\n" + indent + "\t").c_str());
      Indent(child, indent + "\t");
      had_elements = true;
    }
    child = next;
  }
  // An element holding only text is left alone; a break added there would become part of its
  // value.
  if (had_elements) node.append_child(pugi::node_pcdata).set_value(("\r\n" + indent).c_str());
}

// Fills the tree in the order the elements appear in the text. On a failed device call the tree is
// left half built, so the caller must drop it when the result is not kOk.
int32_t BuildDocument(CardFormatDevice& device, pugi::xml_document& doc) {
  pugi::xml_node root = doc.append_child("CardFormat");
  AddText(root, "Customer", "");
  AddText(root, "Version", kVersion);
  pugi::xml_node hardware = root.append_child("HardwareParam");
  int32_t m1 = 0, cpu = 0;
  if (const int32_t r = device.ReadCheckCardParam(&m1, &cpu); r != kOk) return r;
  AddNumber(hardware, "M1Param", m1);
  AddNumber(hardware, "CPUParam", cpu);

  AIDEntry table[kAIDEntries]{};
  if (const int32_t r = device.ReadReaderAIDInfo(table); r != kOk) return r;
  pugi::xml_node aids = root.append_child("AIDParamGroup");
  int32_t aid_count = 0;
  for (int32_t k = 0; k < kCardFormatSlots; ++k) {
    const AIDEntry& e = table[k];
    // A length of 0 or less marks an unused slot. Index keeps the slot number, so with slots 0 and
    // 3 in use the text has two AID elements, Index 0 and 3, and an AIDCount of 2.
    if (e.length <= 0) continue;
    pugi::xml_node aid = aids.append_child("AID");
    AddNumber(aid, "Index", k);
    AddNumber(aid, "Select", e.Select);
    AddNumber(aid, "AIDType", e.AIDType);
    AddNumber(aid, "CardType", e.CardType);
    AddNumber(aid, "ParamIndex", e.ParamIndex);
    AddText(aid, "AIDCode", CodeText(e.AIDCode));
    AddText(aid, "AIDString", FieldText(e.AIDString));
    ++aid_count;
  }
  AddNumber(aids, "AIDCount", aid_count);

  pugi::xml_node sets = root.append_child("M1ParamGroup");
  int32_t set_count = 0;
  for (int32_t k = 0; k < kCardFormatSlots; ++k) {
    M1FormatEntry e{};
    if (const int32_t r = device.ReadM1CardFormatParam(k, &e); r != kOk) return r;
    if (e.length <= 0) continue;
    // The count comes from the device and bounds the index into e.sections, so it is held to the
    // array's size; the limited count is also the one written to the text.
    const int32_t sections = std::clamp<int32_t>(e.SectionCount, 0, static_cast<int32_t>(kM1Sections));
    pugi::xml_node set = sets.append_child("M1Param");
    AddNumber(set, "Index", k);
    AddNumber(set, "DataFormatType", e.DataFormatType);
    AddNumber(set, "SectionCount", sections);
    // One Section element takes the values of all sections in turn: with two sections it holds two
    // BlockIndex elements. ReadM1Set tells them apart by occurrence.
    pugi::xml_node section = set.append_child("Section");
    for (int32_t s = 0; s < sections; ++s) {
      const M1Section& v = e.sections[s];
      const int32_t values[] = {v.BlockIndex, v.PwdType, v.PwdAorB, v.PwdIndex, v.SectionType, v.SectorParam};
      for (size_t n = 0; n < kSectionNames.size(); ++n) AddNumber(section, kSectionNames[n], values[n]);
    }
    ++set_count;
  }
  AddNumber(sets, "M1ParamCount", set_count);

  pugi::xml_node modes = root.append_child("CardGetValueMode");
  int32_t id = 0, ic = 0, telecom = 0, mobile = 0;
  if (const int32_t r = device.ReadCardGetValueMode(&id, &ic, &telecom, &mobile); r != kOk) return r;
  AddNumber(modes, "IDCard", id);
  AddNumber(modes, "ICCard", ic);
  AddNumber(modes, "TelecomCard", telecom);
  AddNumber(modes, "MobileCard", mobile);
  // Indenting comes last because it only places breaks around elements that already exist.
  IndentCardFormatXml(root);
  return kOk;
}

// ---- parsing --------------------------------------------------------------------------------

// Reads values out of the document; the first bad one marks the whole text as refused.
class Reader {
 public:
  bool ok() const { return ok_; }

  // An element's text without surrounding white space; a missing element reads as empty.
  static std::string Text(pugi::xml_node element) {
    // pugixml returns an empty string, not null, for an element that is absent, so callers can
    // pass the result of child() unchecked.
    std::string_view text = element.text().get();
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
  }
  // A decimal number within [low, high]; empty text is 0.
  int32_t Number(pugi::xml_node element, int32_t low = INT32_MIN, int32_t high = INT32_MAX) {
    const std::string text = Text(element);
    // An empty text still has to satisfy the range: with a low bound above 0 it would be refused.
    if (text.empty()) return Check(0, low, high);
    std::string_view digits = text;
    // std::from_chars does not accept a leading plus sign, so "+7" needs it removed to read as 7.
    if (digits.front() == '+') digits.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be used up: "12a" stops at the letter and is refused, and "3000000000"
    // is refused because it does not fit int32_t.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return Fail();
    return Check(value, low, high);
  }
  int32_t Number(pugi::xml_node parent, const char* name, int32_t low = INT32_MIN, int32_t high = INT32_MAX) {
    return Number(parent.child(name), low, high);
  }
  int32_t Byte(pugi::xml_node parent, const char* name) { return Number(parent, name, 0, 0xFF); }
  // 16 "%.2x " groups as read from a device, or 32 hex digits as the setup dialog saves them.
  void Code(pugi::xml_node element, uint8_t (&code)[kAIDField]) {
    std::string digits = Text(element);
    // The spaced form is 47 characters once Text has trimmed its last space; without its 15 inner
    // spaces it has the same 32 digits as the compact form.
    std::erase(digits, ' ');
    // The loop below reads pairs at fixed offsets, so the length must be right before it starts.
    if (digits.size() != kAIDCodeDigits) {
      Fail();
      return;
    }
    for (size_t i = 0; i < kAIDField; ++i) {
      const auto [end, error] = std::from_chars(digits.data() + 2 * i, digits.data() + 2 * i + 2, code[i], 16);
      // Both characters of a pair must be hex digits: "3g" converts the 3 but ends one character
      // early.
      if (error != std::errc() || end != digits.data() + 2 * i + 2) Fail();
    }
  }
  // A text into a fixed GBK field of `capacity` bytes: longer texts are refused.
  void Field(pugi::xml_node element, uint8_t* field, size_t capacity, int32_t* length) {
    // The limit applies to the GBK bytes, not to characters: 16 bytes hold 8 Chinese characters. A
    // text that fills the field gets no NUL, and bytes behind a shorter text keep the value they
    // had.
    const std::string gbk = platform::Utf8ToGbk(Text(element));
    if (gbk.size() > capacity) {
      Fail();
      return;
    }
    std::memcpy(field, gbk.data(), gbk.size());
    *length = static_cast<int32_t>(gbk.size());
  }
  // Returns 0 so that parsing can carry on with a harmless number. The flag is not set back to
  // true, so ParseCardFormatXml needs to test it only once, at the end.
  int32_t Fail() {
    ok_ = false;
    return 0;
  }

 private:
  int32_t Check(int32_t value, int32_t low, int32_t high) { return value < low || value > high ? Fail() : value; }
  bool ok_ = true;
};

void ReadPassword(Reader& r, pugi::xml_node element, CardFormatWrite& out) {
  CardFormatWrite::Password p;
  p.index = r.Byte(element, "PwdIndex");
  p.password = platform::Utf8ToGbk(Reader::Text(element.child("Pwd")));
  const int32_t length = r.Number(element, "PwdLen");
  const bool erase = r.Number(element, "Delete") == 1;
  // Erasing is expressed as length 0, whatever PwdLen says; PwdLen must still read as a number.
  p.length = erase ? 0 : length;
  // The device call receives a pointer and this length, so the length may not exceed the text:
  // PwdLen 6 with "12345" is refused, while 6 with "1234567" is accepted and passed on as 6.
  if (p.length < 0 || p.length > kLongestPasswordText || static_cast<size_t>(p.length) > p.password.size()) r.Fail();
  out.passwords.push_back(std::move(p));
}

void ReadM1Set(Reader& r, pugi::xml_node element, CardFormatWrite& out) {
  CardFormatWrite::M1Set set;
  set.index = r.Number(element, "Index", 0, kCardFormatSlots - 1);
  set.in_use = r.Number(element, "Delete") != 1;
  M1FormatEntry& e = set.entry;
  e.DataFormatType = r.Byte(element, "DataFormatType");
  e.SectionCount = r.Number(element, "SectionCount", 0, static_cast<int32_t>(kM1Sections));
  // An erased set has length 0; a set in use without sections still has the 2 head bytes.
  e.length = set.in_use ? e.SectionCount * kM1SectionBytes + kM1EntryHead : 0;
  // An erased set skips the section values, yet its Index, DataFormatType and SectionCount were
  // range-checked above and can refuse the text.
  if (set.in_use) {
    // The k-th occurrence of each name, over the Section elements in order, is section k's.
    std::array<std::vector<pugi::xml_node>, kSectionNames.size()> found;
    // Collecting by name accepts both layouts: BlockIndex 4 and 5 inside one Section, or in two
    // Section elements, give block 4 to section 0 and block 5 to section 1.
    for (pugi::xml_node section : element.children("Section"))
      for (pugi::xml_node value : section.children())
        for (size_t n = 0; n < kSectionNames.size(); ++n)
          if (std::strcmp(value.name(), kSectionNames[n]) == 0) found[n].push_back(value);
    for (int32_t s = 0; s < e.SectionCount; ++s) {
      // A missing occurrence counts as 0 and is no failure: with SectionCount 3 and two PwdType
      // elements, the third section gets PwdType 0.
      auto value = [&](size_t n, int32_t high) {
        return static_cast<size_t>(s) < found[n].size() ? r.Number(found[n][s], 0, high) : 0;
      };
      M1Section& v = e.sections[s];
      v.BlockIndex = value(0, 0xFF);
      v.PwdType = value(1, 0x7F);
      v.PwdAorB = value(2, 1);
      v.PwdIndex = value(3, 0xFF);
      v.SectionType = value(4, 0xFF);
      v.SectorParam = value(5, 0xFF);
    }
  }
  out.m1_sets.push_back(set);
}

void ReadAid(Reader& r, pugi::xml_node element, CardFormatWrite& out) {
  CardFormatWrite::Aid aid;
  aid.index = r.Number(element, "Index", 0, kCardFormatSlots - 1);
  const bool erase = r.Number(element, "Delete") != 0;
  AIDEntry& e = aid.entry;
  // Any Delete number other than 0 erases here, while passwords and M1 sets are erased by 1 only.
  // Nothing besides Index and Delete is read then, so bad values in the other elements do not
  // refuse the text.
  if (erase) {
    aid.entry_length = 0;
    out.aids.push_back(aid);
    return;
  }
  e.length = kAIDPresent;
  e.AIDType = r.Number(element, "AIDType", 0, 3);
  e.Select = r.Number(element, "Select", 0, 1);
  e.CardType = r.Number(element, "CardType", 0, 0x0F);
  e.ParamIndex = r.Byte(element, "ParamIndex");
  r.Code(element.child("AIDCode"), e.AIDCode);
  int32_t text_length = 0;
  r.Field(element.child("AIDString"), e.AIDString, kAIDField, &text_length);
  // The length follows the text: "ABCD" gives 18 + 4 = 22, an empty text 18 and a full field 34.
  aid.entry_length = kAIDHead + text_length;
  out.aids.push_back(aid);
}

}  // namespace

// The empty starting indent puts the root's end tag at the start of a line and its children one
// tab in.
void IndentCardFormatXml(pugi::xml_node root) { Indent(root, ""); }

int32_t ParseCardFormatXml(std::string_view gbk_text, CardFormatWrite& out) {
  // Reset before anything can fail, so that every kBadParameter return leaves an empty plan and
  // not remains of an earlier one.
  out = CardFormatWrite{};
  const std::string text = platform::GbkToUtf8(gbk_text);
  pugi::xml_document doc;
  // The buffer is already UTF-8, and naming the encoding keeps pugixml from detecting another one.
  if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)) return kBadParameter;
  if (std::strcmp(doc.document_element().name(), "CardFormat") != 0) return kBadParameter;
  Reader r;
  // Paths select as they would in any DOM: every group element counts, the first switch found.
  const pugi::xml_node m1 = doc.select_node("CardFormat/HardwareParam/M1Param").node();
  const pugi::xml_node cpu = doc.select_node("CardFormat/HardwareParam/CPUParam").node();
  // The two switches are set by one device call, so they count only as a pair. If either is empty,
  // plan switches stay unset and the other value is not even checked; "0" is a text and counts.
  if (!Reader::Text(m1).empty() && !Reader::Text(cpu).empty())
    out.switches = std::pair{r.Number(m1, 0, 0xFF), r.Number(cpu, 0, 0xFF)};
  for (const pugi::xpath_node& p : doc.select_nodes("CardFormat/RFIDPwdGroup/RFIDPwd")) ReadPassword(r, p.node(), out);
  for (const pugi::xpath_node& set : doc.select_nodes("CardFormat/M1ParamGroup/M1Param")) ReadM1Set(r, set.node(), out);
  for (const pugi::xpath_node& aid : doc.select_nodes("CardFormat/AIDParamGroup/AID")) ReadAid(r, aid.node(), out);
  out.customer = platform::Utf8ToGbk(Reader::Text(doc.select_node("CardFormat/Customer").node()));
  const std::string aid_count = Reader::Text(doc.select_node("CardFormat/AIDParamGroup/AIDCount").node());
  // This count is read leniently: "3x" gives 3, and an empty or unreadable text gives 0 without
  // refusing the document.
  if (std::from_chars(aid_count.data(), aid_count.data() + aid_count.size(), out.aid_count).ec != std::errc())
    out.aid_count = 0;
  if (!r.ok()) {
    out = CardFormatWrite{};
    return kBadParameter;
  }
  return kOk;
}

// Stops at the first failing call and does not undo the ones before it, so a failure can leave the
// device partly written. The plan's customer and aid_count are not among the values sent below.
int32_t WriteCardFormat(const CardFormatWrite& plan, CardFormatDevice& device) {
  // The whole plan is checked first, so one that CheckWrite refuses causes none of the writes
  // below.
  if (const int32_t r = device.CheckWrite(plan); r != kOk) return r;
  if (plan.switches) {
    if (const int32_t r = device.SetCheckCardParam(plan.switches->first, plan.switches->second); r != kOk) return r;
  }
  for (const auto& p : plan.passwords) {
    if (const int32_t r = device.WriteRFIDCardPassword(p.index, p.password.c_str(), p.length); r != kOk) return r;
  }
  for (const auto& set : plan.m1_sets) {
    if (const int32_t r = device.SetM1CardFormatParam(set.index, set.entry, set.in_use ? 1 : 0); r != kOk) return r;
  }
  for (const auto& aid : plan.aids) {
    if (const int32_t r = device.SetReaderAIDInfo(aid.index, aid.entry, aid.entry_length); r != kOk) return r;
  }
  return kOk;
}

// The caller's buffer must hold kCardFormatXmlSize bytes, since all of it is cleared whatever the
// text's length.
int32_t ReadCardFormatXml(CardFormatDevice& device, char* out, int32_t* length) {
  // Cleared before the argument check, so each failure return leaves a length of 0 where there is
  // one to set.
  if (length != nullptr) *length = 0;
  if (out == nullptr || length == nullptr) return kBadParameter;
  std::memset(out, 0, kCardFormatXmlSize);
  pugi::xml_document doc;
  if (const int32_t r = BuildDocument(device, doc); r != kOk) return r;
  std::ostringstream xml;
  // Raw output adds no white space of its own; the line breaks are the text nodes that Indent
  // placed.
  doc.save(xml, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  const std::string gbk = platform::Utf8ToGbk(xml.str());
  // A text of exactly the buffer's size is refused as well: at least one cleared byte must remain
  // as the closing NUL.
  if (gbk.size() >= kCardFormatXmlSize) return kFunctionFailed;
  std::memcpy(out, gbk.data(), gbk.size());
  *length = static_cast<int32_t>(gbk.size());
  return kOk;
}

int32_t WriteCardFormatXml(CardFormatDevice& device, const char* gbk_text) {
  // Tested before the conversion to string_view, which reads up to the NUL and cannot take a null
  // pointer.
  if (gbk_text == nullptr) return kBadParameter;
  CardFormatWrite plan;
  if (const int32_t r = ParseCardFormatXml(gbk_text, plan); r != kOk) return r;
  return WriteCardFormat(plan, device);
}

}  // namespace qv::deviceapi
