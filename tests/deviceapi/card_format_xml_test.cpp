// The card format as XML against the simulated current-protocol device over UDP loopback: the
// element tree a read renders (compared as a tree, whitespace nodes included), the frames a write
// sends, refusals before any traffic, and a round trip from one device to another.
#include <pugixml.hpp>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "deviceapi/card_format_xml.h"
#include "common/result_codes.h"
#include "device_api_fixture.h"
#include "platform/codepage.h"
#include "sim/aeproto/card_settings.h"
#include "sim_driver.h"

namespace qv::testing {
namespace {

using sim::ae::CardSettingStore;
using sim::ae::CpuCardStore;

// The driver's card-key setting comes from this environment variable. Password writes depend on
// it, so the fixture sets it for each test and removes it afterwards.
constexpr char kCardKeyVariable[] = "QV_KEYS_CARDKEYTEXT";
// The same two characters in both encodings: six bytes here, four in the device's GBK. Length
// limits count the GBK bytes.
const std::string kDoorText = "\xE9\x97\xA8\xE7\xA6\x81";  // "门禁" in UTF-8
const Bytes kDoorGbk = {0xC3, 0xC5, 0xBD, 0xFB};

// ---- tree comparison ------------------------------------------------------------------------

std::string Describe(const pugi::xml_node& n) {
  // An element has a name and no value, a text node a value and no name, so joining both prints
  // whichever one exists.
  return std::string(n.type() == pugi::node_element ? "<" : "text ") + n.name() + n.value() + ">";
}

// Empty when both trees are equal, whitespace text nodes included; else where they differ.
std::string TreeDifference(const pugi::xml_node& a, const pugi::xml_node& b, const std::string& path = "") {
  // The names and values are C strings, so they need strcmp; comparing the pointers would tell
  // nodes of two documents apart even when their texts agree.
  if (a.type() != b.type() || std::strcmp(a.name(), b.name()) != 0 || std::strcmp(a.value(), b.value()) != 0)
    return path + ": " + Describe(a) + " vs " + Describe(b);
  // Children are compared in step, so their order counts. The loop stops at the end of the shorter
  // list, and whatever is left on either side is reported below as a count difference.
  pugi::xml_node x = a.first_child(), y = b.first_child();
  for (; x && y; x = x.next_sibling(), y = y.next_sibling()) {
    const std::string d = TreeDifference(x, y, path + "/" + a.name());
    if (!d.empty()) return d;
  }
  if (x || y) return path + "/" + a.name() + ": child counts differ at " + (x ? Describe(x) : Describe(y));
  return {};
}

std::string TreeDifference(const std::string& actual_utf8, const std::string& expected_utf8) {
  pugi::xml_document actual, expected;
  // By default the parser drops text nodes made of whitespace alone. Without the extra flag a
  // change in line breaks or indentation would go unnoticed.
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
  if (!actual.load_string(actual_utf8.c_str(), options)) return "the text is no XML";
  if (!expected.load_string(expected_utf8.c_str(), options)) return "the expected text is no XML";
  return TreeDifference(actual, expected);
}

// Expected texts: each element on a line of its own, `level` tabs deep.
std::string Line(int level, const std::string& element) { return "\r\n" + std::string(level, '\t') + element; }
// Leaf(1, "Version", "0001") gives CR LF, one tab and <Version>0001</Version>. The value goes in
// unescaped, so it must hold no markup characters.
std::string Leaf(int level, const std::string& name, const std::string& value) {
  return Line(level, value.empty() ? "<" + name + "/>" : "<" + name + ">" + value + "</" + name + ">");
}

// Records as the simulated device keeps them.
Bytes AidWire(uint8_t flags, uint8_t param, uint8_t code_start, const Bytes& text) {
  // The first byte counts what follows it: flags, parameter and 16 code bytes make 18, and the
  // text comes on top, so "PBOC" gives 22.
  Bytes e{static_cast<uint8_t>(18 + text.size()), flags, param};
  for (uint8_t i = 0; i < 16; ++i) e.push_back(static_cast<uint8_t>(code_start + i));
  e.insert(e.end(), text.begin(), text.end());
  return e;
}
// The length byte covers the format, the section count and five bytes per section: 2 sections give
// 12, 16 give 82.
Bytes M1Wire(uint8_t format, uint8_t sections, uint8_t seed) {
  Bytes e{static_cast<uint8_t>(sections * 5 + 2), format, sections};
  // The values rise by one through the whole record, so a swapped field or section changes the
  // result.
  for (uint8_t s = 0; s < sections; ++s)
    for (uint8_t v = 0; v < 5; ++v) e.push_back(static_cast<uint8_t>(seed + s * 5 + v));
  return e;
}

class CardFormatXml : public DeviceApiTest {
 protected:
  void SetUp() override {
    // The key is in place before the base fixture starts, and TearDown goes the other way round:
    // the base ends first, then the variable goes.
    setenv(kCardKeyVariable, card_key_.c_str(), 1);
    DeviceApiTest::SetUp();
    for (size_t i = 0; i < 2; ++i) {
      handles_[i] = OpenDevice(i);
      ASSERT_NE(handles_[i], 0);
      ASSERT_EQ(CallClock(handles_[i], 1), 1);
      // Drops the traffic of opening and calling the device, so the request list holds just what
      // the test itself causes.
      devices_[i].ClearRequests();
    }
  }
  void TearDown() override {
    DeviceApiTest::TearDown();
    unsetenv(kCardKeyVariable);
  }

  deviceapi::DriverController& Controller(size_t i) { return ControllerOf(handles_[i]); }
  // Reads device i: the result, and the text as UTF-8.
  int32_t Read(size_t i, std::string& utf8) {
    // The filler is not zero, so the end of the text must have been written by the call. The
    // length starts at -1 for the same reason.
    std::vector<char> out(deviceapi::kCardFormatXmlSize, 'x');
    int32_t length = -1;
    const int32_t r = deviceapi::ReadCardFormatXml(Controller(i), out.data(), &length);
    EXPECT_GE(length, 0);
    EXPECT_LT(static_cast<size_t>(length), out.size());
    // A failed expectation does not stop the function, so a negative length is raised to 0 before
    // it serves as a size.
    const std::string gbk(out.data(), static_cast<size_t>(std::max(length, 0)));
    // The reported length must be the position of the first zero byte: the text is terminated
    // there and holds no zero inside.
    EXPECT_EQ(std::strlen(out.data()), gbk.size());
    utf8 = platform::GbkToUtf8(gbk);
    return r;
  }
  int32_t Write(size_t i, const std::string& utf8) {
    // The interface takes GBK while the tests build their texts in UTF-8. The converted temporary
    // lives until the call has returned.
    return deviceapi::WriteCardFormatXml(Controller(i), platform::Utf8ToGbk(utf8).c_str());
  }
  // The card-format frames device i heard: command and data.
  std::vector<std::pair<uint16_t, Bytes>> Heard(size_t i) const {
    // Keeps the order of arrival and four commands: 0x0687 for the switches, 0x0688 for an M1 set,
    // 0x0685 for an AID and 0x06C4 for a password. Other traffic is left out, so a test that must
    // see no request at all asks requests() instead.
    std::vector<std::pair<uint16_t, Bytes>> frames;
    for (const auto& r : devices_[i].requests())
      if (r.command == 0x0687 || r.command == 0x06C4 || r.command == 0x0688 || r.command == 0x0685)
        frames.emplace_back(r.command, r.data);
    return frames;
  }
  CardSettingStore Store(size_t i) {
    // The lambda returns by value, so the caller gets a snapshot that later traffic does not
    // change.
    return devices_[i].With<CardSettingStore>([](CardSettingStore& s) { return s; });
  }

  // Must stay declared above card_key_: members are initialised in the order of declaration, and
  // the key text is drawn from this object.
  TestSecrets secrets_{35};
  std::string card_key_ = secrets_.Text(9);
  int32_t handles_[2] = {};
};

// ---- reading ----------------------------------------------------------------------------------

TEST_F(CardFormatXml, AnEmptyDeviceGivesCountsOfZero) {
  std::string xml;
  ASSERT_EQ(Read(0, xml), 0);
  // The groups stay in the text even with nothing in them, each with its count of 0, and no AID or
  // M1Param element stands for an empty slot.
  const std::string expected =
      "<CardFormat>" + Leaf(1, "Customer", "") + Leaf(1, "Version", "0001") + Line(1, "<HardwareParam>") +
      Leaf(2, "M1Param", "0") + Leaf(2, "CPUParam", "0") + Line(1, "</HardwareParam>") + Line(1, "<AIDParamGroup>") +
      Leaf(2, "AIDCount", "0") + Line(1, "</AIDParamGroup>") + Line(1, "<M1ParamGroup>") +
      Leaf(2, "M1ParamCount", "0") + Line(1, "</M1ParamGroup>") + Line(1, "<CardGetValueMode>") +
      Leaf(2, "IDCard", "0") + Leaf(2, "ICCard", "0") + Leaf(2, "TelecomCard", "0") + Leaf(2, "MobileCard", "0") +
      Line(1, "</CardGetValueMode>") + Line(0, "</CardFormat>");
  EXPECT_EQ(TreeDifference(xml, expected), "");
}

TEST_F(CardFormatXml, AFilledDeviceGivesEveryAidAndEverySectionOfEachSet) {
  devices_[0].With<CardSettingStore>([](CardSettingStore& s) {
    s.check_card[0] = 3;
    s.check_card[1] = 5;
    s.aid_entries[2] = AidWire(0x62, 7, 0xA0, kDoorGbk);  // read back as AIDType 3, Select 6, CardType 2
    s.aid_entries[6] = AidWire(0x01, 0, 0x00, {'P', 'B', 'O', 'C'});
    // 12 bytes follow the first: format 4, 2 sections, then five bytes each for block, password
    // type, password index, section type and sector parameter. The top bit of the type byte is
    // PwdAorB, so 0x83 reads as PwdType 3 with PwdAorB 1, and 0x01 as type 1 with 0.
    s.m1_entries[1] = {12, 4, 2, 8, 0x83, 2, 1, 9, 12, 0x01, 3, 0, 1};
    // Slot 0 comes out as IDCard and slot 3 as MobileCard; the two between them stay 0.
    s.get_value_mode[0] = 1;
    s.get_value_mode[3] = 2;
  });
  std::string xml;
  ASSERT_EQ(Read(0, xml), 0);
  auto aid = [](int index, const char* select, const char* type, const char* card, const char* param,
                const std::string& code, const std::string& text) {
    return Line(2, "<AID>") + Leaf(3, "Index", std::to_string(index)) + Leaf(3, "Select", select) +
           Leaf(3, "AIDType", type) + Leaf(3, "CardType", card) + Leaf(3, "ParamIndex", param) +
           Leaf(3, "AIDCode", code) + Leaf(3, "AIDString", text) + Line(2, "</AID>");
  };
  // Both sections stand in a single Section element, their six fields simply repeated, so a reader
  // has to tell them apart by order.
  const std::string section = Leaf(4, "BlockIndex", "8") + Leaf(4, "PwdType", "3") + Leaf(4, "PwdAorB", "1") +
                              Leaf(4, "PwdIndex", "2") + Leaf(4, "SectionType", "1") + Leaf(4, "SectorParam", "9") +
                              Leaf(4, "BlockIndex", "12") + Leaf(4, "PwdType", "1") + Leaf(4, "PwdAorB", "0") +
                              Leaf(4, "PwdIndex", "3") + Leaf(4, "SectionType", "0") + Leaf(4, "SectorParam", "1");
  // The counts follow the entries they count and give the filled slots. The AIDs keep their slot
  // numbers 2 and 6 with an AIDCount of 2, so an Index is no running number.
  const std::string expected =
      "<CardFormat>" + Leaf(1, "Customer", "") + Leaf(1, "Version", "0001") + Line(1, "<HardwareParam>") +
      Leaf(2, "M1Param", "3") + Leaf(2, "CPUParam", "5") + Line(1, "</HardwareParam>") + Line(1, "<AIDParamGroup>") +
      aid(2, "6", "3", "2", "7", "a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 aa ab ac ad ae af ", kDoorText) +
      aid(6, "0", "0", "1", "0", "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f ", "PBOC") +
      Leaf(2, "AIDCount", "2") + Line(1, "</AIDParamGroup>") + Line(1, "<M1ParamGroup>") + Line(2, "<M1Param>") +
      Leaf(3, "Index", "1") + Leaf(3, "DataFormatType", "4") + Leaf(3, "SectionCount", "2") + Line(3, "<Section>") +
      section + Line(3, "</Section>") + Line(2, "</M1Param>") + Leaf(2, "M1ParamCount", "1") +
      Line(1, "</M1ParamGroup>") + Line(1, "<CardGetValueMode>") + Leaf(2, "IDCard", "1") + Leaf(2, "ICCard", "0") +
      Leaf(2, "TelecomCard", "0") + Leaf(2, "MobileCard", "2") + Line(1, "</CardGetValueMode>") +
      Line(0, "</CardFormat>");
  EXPECT_EQ(TreeDifference(xml, expected), "");
  // The parser turns CR LF into a single LF on both sides, so the tree comparison cannot see the
  // difference; the raw text has to be searched for it.
  EXPECT_NE(xml.find("<CardFormat>\r\n\t<Customer"), std::string::npos) << "indented with CR LF and tabs";
}

// Eight AIDs with full texts and eight sets of 16 sections make a text far beyond the output:
// a failure with the output zeroed, never a cut text.
TEST_F(CardFormatXml, AFullFormatThatDoesNotFitFailsWithTheOutputZeroed) {
  devices_[0].With<CardSettingStore>([](CardSettingStore& s) {
    // The sections alone come to 8 x 16 x 6 = 768 elements, each on a line of its own.
    for (uint8_t k = 0; k < 8; ++k) {
      s.aid_entries[k] = AidWire(0x0F, k, k, Bytes(16, 'A'));
      s.m1_entries[k] = M1Wire(k, 16, k);
    }
  });
  std::vector<char> out(deviceapi::kCardFormatXmlSize, 'x');
  int32_t length = -1;
  EXPECT_EQ(deviceapi::ReadCardFormatXml(Controller(0), out.data(), &length), kFunctionFailed);
  EXPECT_EQ(length, 0);
  // Counts zeros over the whole buffer, so a text that merely starts with a zero byte and leaves
  // rendered parts behind it fails here.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\0'), static_cast<std::ptrdiff_t>(out.size()));
}

TEST_F(CardFormatXml, AFailedReadEndsWithItsCodeAndTheOutputZeroed) {
  // The device does answer, so the failure comes from what the reply says and not from a lost
  // link.
  devices_[0].Handle(0x0608, [](const sim::ae::Request&, sim::ae::Device&) -> std::optional<Bytes> {
    return Bytes{0, 2, 1, 17};  // 17 sections: no record holds them
  });
  std::vector<char> out(deviceapi::kCardFormatXmlSize, 'x');
  int32_t length = -1;
  EXPECT_EQ(deviceapi::ReadCardFormatXml(Controller(0), out.data(), &length), kFunctionFailed);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\0'), static_cast<std::ptrdiff_t>(out.size()));
}

// ---- writing ----------------------------------------------------------------------------------

std::string Document(const std::string& inside) { return "<CardFormat><Customer/><Version>0001</Version>" + inside + "</CardFormat>"; }
// The numbers are passed as texts so that the refusal cases can hand in letters, an empty value or
// one out of range.
std::string Hardware(const std::string& m1, const std::string& cpu) {
  return "<HardwareParam><M1Param>" + m1 + "</M1Param><CPUParam>" + cpu + "</CPUParam></HardwareParam>";
}
// The count is separate from the sections, which lets a case announce more sections than it
// supplies.
std::string M1Set(const std::string& index, const std::string& count, const std::string& sections,
                  const std::string& erase = "0") {
  return "<M1ParamGroup><M1Param><Index>" + index + "</Index><DataFormatType>4</DataFormatType><SectionCount>" +
         count + "</SectionCount><Delete>" + erase + "</Delete>" + sections + "</M1Param></M1ParamGroup>";
}
// Gives the six fields without a Section element around them. The caller adds it, and so decides
// whether two sections share one element or have one each.
std::string Section(int block, int type, int key_b, int pwd, int kind, int param) {
  return "<BlockIndex>" + std::to_string(block) + "</BlockIndex><PwdType>" + std::to_string(type) +
         "</PwdType><PwdAorB>" + std::to_string(key_b) + "</PwdAorB><PwdIndex>" + std::to_string(pwd) +
         "</PwdIndex><SectionType>" + std::to_string(kind) + "</SectionType><SectorParam>" + std::to_string(param) +
         "</SectorParam>";
}
std::string Aid(const std::string& index, const std::string& code, const std::string& text,
                const std::string& erase = "0") {
  return "<AIDParamGroup><AID><Index>" + index +
         "</Index><Select>1</Select><AIDType>1</AIDType><CardType>2</CardType><ParamIndex>7</ParamIndex><AIDCode>" +
         code + "</AIDCode><AIDString>" + text + "</AIDString><Delete>" + erase + "</Delete></AID></AIDParamGroup>";
}
const std::string kSpacedCode = "a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 aa ab ac ad ae af ";
// The same 16 bytes as kSpacedCode, without spaces and in upper case; a write accepts both forms.
const std::string kPlainCode = "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF";
Bytes CodeBytes() {
  Bytes b;
  for (uint8_t i = 0; i < 16; ++i) b.push_back(static_cast<uint8_t>(0xA0 + i));
  return b;
}
Bytes AidFrame(uint8_t index, const Bytes& text) {
  // The slot index, then the record in the layout of AidWire. 0x62 is what Select 1, AIDType 1 and
  // CardType 2 of Aid() pack into, and 7 is its ParamIndex. With "PBOC" the length byte is 22 and
  // the frame has 24 bytes.
  return Cat({{index, static_cast<uint8_t>(18 + text.size()), 0x62, 7}, CodeBytes(), text});
}

TEST_F(CardFormatXml, WritesSendTheFramesOfTheirParts) {
  struct Case {
    const char* what;
    std::string xml;
    std::vector<std::pair<uint16_t, Bytes>> frames;
  };
  const std::string two_sections = Section(8, 3, 1, 2, 1, 9) + Section(12, 1, 0, 3, 0, 1);
  // Set index 1 followed by the record the device stores: length 12, format 4, 2 sections, then 10
  // bytes of section values.
  const Bytes two_sections_frame = {1, 12, 4, 2, 8, 0x83, 2, 1, 9, 12, 0x01, 3, 0, 1};
  // A deletion is the index with a length of 0, whatever else the element holds: set 2 goes as {2,
  // 0} although it names a section. Three announced sections with two given make a length of 3 x 5
  // + 2 = 17; Slice takes the ten known bytes after the four leading ones, and five zeros fill the
  // rest.
  const Case cases[] = {
      {"switches and a deleted set", Document(Hardware("3", "5") + M1Set("2", "1", "<Section>" + Section(1, 1, 1, 1, 1, 1) + "</Section>", "1")),
       {{0x0687, {3, 5, 0, 0}}, {0x0688, {2, 0}}}},
      {"no HardwareParam: the set alone", Document(M1Set("1", "2", "<Section>" + two_sections + "</Section>")),
       {{0x0688, two_sections_frame}}},
      {"an empty switch skips the switches", Document(Hardware("3", "") + M1Set("1", "2", "<Section>" + two_sections + "</Section>")),
       {{0x0688, two_sections_frame}}},
      {"sections in Section elements of their own",
       Document(M1Set("1", "2", "<Section>" + Section(8, 3, 1, 2, 1, 9) + "</Section><Section>" + Section(12, 1, 0, 3, 0, 1) + "</Section>")),
       {{0x0688, two_sections_frame}}},
      {"sections the file lacks go as zeros", Document(M1Set("1", "3", "<Section>" + two_sections + "</Section>")),
       {{0x0688, Cat({{1, 17, 4, 3}, Slice(two_sections_frame, 4, 10), Bytes(5, 0)})}}},
      {"an AID code as the device gives it", Document(Aid("2", kSpacedCode, kDoorText)), {{0x0685, AidFrame(2, kDoorGbk)}}},
      {"an AID code as the dialog saves it", Document(Aid("2", kPlainCode, "PBOC")), {{0x0685, AidFrame(2, {'P', 'B', 'O', 'C'})}}},
      {"an AID text of 16 bytes", Document(Aid("0", kPlainCode, std::string(16, 'Z'))), {{0x0685, AidFrame(0, Bytes(16, 'Z'))}}},
      {"a deleted AID", Document(Aid("5", "", "", "1")), {{0x0685, {5, 0}}}},
      {"a deleted password", Document("<RFIDPwdGroup><RFIDPwd><PwdIndex>4</PwdIndex><Pwd>00</Pwd><PwdLen>2</PwdLen><Delete>1</Delete></RFIDPwd></RFIDPwdGroup>"),
       {{0x06C4, {4, 0}}}},
      {"parts go in their order, not the file's",
       "<CardFormat>" + Aid("5", "", "", "1") + M1Set("2", "0", "", "1") + Hardware("1", "2") + "</CardFormat>",
       {{0x0687, {1, 2, 0, 0}}, {0x0688, {2, 0}}, {0x0685, {5, 0}}}},
      {"nothing to write", Document(""), {}},
  };
  for (const Case& c : cases) {
    devices_[0].ClearRequests();
    EXPECT_EQ(Write(0, c.xml), 0) << c.what;
    // Comparing the full list checks the order of the frames as well, and that no further
    // card-format frame was sent.
    EXPECT_EQ(Heard(0), c.frames) << c.what;
  }
}

// A password travels scrambled; the device keeps what it was given.
TEST_F(CardFormatXml, APasswordReachesTheDevice) {
  // 12 hex digits are 6 bytes. PwdLen counts the digits, while the frame carries the byte count,
  // hence 12 in the text and 6 in the header checked below.
  const std::string password = secrets_.Hex(12);
  ASSERT_EQ(Write(0, Document("<RFIDPwdGroup><RFIDPwd><PwdIndex>3</PwdIndex><Pwd>" + password +
                              "</Pwd><PwdLen>12</PwdLen><Delete>0</Delete></RFIDPwd><RFIDPwdCount>1</RFIDPwdCount>"
                              "</RFIDPwdGroup>")),
            0);
  const auto frames = Heard(0);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].first, 0x06C4);
  // Just the index and the length can be compared here, since the bytes behind them are scrambled.
  // The store shows whether the password itself arrived.
  EXPECT_EQ(Slice(frames[0].second, 0, 2), (Bytes{3, 6}));
  const Bytes kept = devices_[0].With<CpuCardStore>([](CpuCardStore& s) { return s.card_keys[3]; });
  // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both values, and so the password,
  // on a failure.
  EXPECT_TRUE(kept == HexBytes(password)) << "the device did not get the password";
}

// Every refusal comes before the first frame, wherever the fault stands in the text.
TEST_F(CardFormatXml, FaultyTextsAreRefusedBeforeAnythingIsWritten) {
  // A valid part that would send two frames on its own. It stands beside the fault in most cases,
  // so a write that sent as it parsed would leave frames behind.
  const std::string good = Hardware("3", "5") + M1Set("1", "1", "<Section>" + Section(1, 1, 0, 1, 1, 1) + "</Section>");
  struct Case {
    const char* what;
    std::string xml;
  };
  // The cases sit close to the limits: indexes run from 0 to 7, sections from 0 to 16, an AID text
  // up to 16 GBK bytes. Four times the 4-byte text plus one letter makes 17. PwdType ends at 127
  // because its byte shares the top bit with PwdAorB, so 128 would turn into a key choice.
  const Case cases[] = {
      {"SectionCount 17", Document(good + M1Set("2", "17", ""))},
      {"SectionCount -1", Document(good + M1Set("2", "-1", ""))},
      {"M1 Index 8", Document(good + M1Set("8", "1", ""))},
      {"AID Index 9", Document(good + Aid("9", kPlainCode, "PBOC"))},
      {"AID Index -1", Document(good + Aid("-1", kPlainCode, "PBOC"))},
      {"a 20-byte AIDString", Document(good + Aid("1", kPlainCode, std::string(20, 'Z')))},
      {"an AIDString of 17 GBK bytes", Document(good + Aid("1", kPlainCode, kDoorText + kDoorText + kDoorText + kDoorText + "Z"))},
      {"an AID code of 31 digits", Document(good + Aid("1", kPlainCode.substr(1), "PBOC"))},
      {"an AID code that is no hex", Document(good + Aid("1", "g0" + kPlainCode.substr(2), "PBOC"))},
      {"an empty AID code", Document(good + Aid("1", "", "PBOC"))},
      {"a number with letters", Document(good + M1Set("2", "1x", ""))},
      {"a number of letters", Document(Hardware("abc", "5") + good)},
      {"a number beyond 32 bits", Document(good + M1Set("2", "99999999999", ""))},
      {"a switch beyond its byte", Document(Hardware("256", "5") + good)},
      {"a PwdType beyond 127", Document(good + M1Set("2", "1", "<Section>" + Section(1, 128, 0, 1, 1, 1) + "</Section>"))},
      {"a PwdAorB of 2", Document(good + M1Set("2", "1", "<Section>" + Section(1, 1, 2, 1, 1, 1) + "</Section>"))},
      {"a malformed number in a section", Document(good + M1Set("2", "1", "<Section><BlockIndex>0x10</BlockIndex></Section>"))},
      {"a password length past its text", Document(good + "<RFIDPwdGroup><RFIDPwd><PwdIndex>1</PwdIndex><Pwd>00</Pwd><PwdLen>4</PwdLen></RFIDPwd></RFIDPwdGroup>")},
      {"no XML", "<CardFormat><HardwareParam>"},
      {"another root", "<CardFormats>" + good + "</CardFormats>"},
  };
  for (const Case& c : cases) {
    devices_[0].ClearRequests();
    EXPECT_EQ(Write(0, c.xml), kBadParameter) << c.what;
    EXPECT_TRUE(Heard(0).empty()) << c.what;
  }
  EXPECT_EQ(deviceapi::WriteCardFormatXml(Controller(0), nullptr), kBadParameter);
}

// A password write needs the card-key setting and a hex password: without them the export
// refuses the whole text with the driver's 9 before its first frame, switches included.
TEST_F(CardFormatXml, APasswordWriteTheDriverWouldRefuseSendsNothing) {
  // Each text carries valid switches ahead of the password, so a check made as late as the
  // password write would already have let the 0x0687 frame out.
  const auto text = [](const std::string& password) {
    return platform::Utf8ToGbk(Document(Hardware("3", "5") + "<RFIDPwdGroup><RFIDPwd><PwdIndex>3</PwdIndex><Pwd>" +
                                        password + "</Pwd><PwdLen>4</PwdLen><Delete>0</Delete></RFIDPwd>"
                                        "<RFIDPwdCount>1</RFIDPwdCount></RFIDPwdGroup>"));
  };
  struct Case {
    const char* what;
    const char* card_key;  // null: the setting is unset
    std::string password;
  };
  // Each case has a single fault: the first two pair a good password with a bad setting, the third
  // a good setting with a bad password.
  const Case cases[] = {
      {"no card-key setting", nullptr, "0A1b"},
      {"a card-key text of 8 characters", "12345678", "0A1b"},
      {"a password that is no hex", card_key_.c_str(), "0G1b"},
  };
  for (const Case& c : cases) {
    // The handles are already open at this point, yet the change takes effect: the setting is
    // looked up after the open, not kept from it.
    if (c.card_key == nullptr) {
      unsetenv(kCardKeyVariable);
    } else {
      setenv(kCardKeyVariable, c.card_key, 1);
    }
    devices_[0].ClearRequests();
    EXPECT_EQ(SetCardFormat(handles_[0], 0, text(c.password).c_str(), 0), kFunctionFailed) << c.what;
    // Looks at all requests, not just the card-format ones, so even a harmless query before the
    // refusal would fail the test.
    EXPECT_TRUE(devices_[0].requests().empty()) << c.what;
  }
  // Restores the setting without relying on which case ran last. The same text with a proper
  // password then goes through, which shows that the refusals above came from the single fault in
  // each case.
  setenv(kCardKeyVariable, card_key_.c_str(), 1);
  devices_[0].ClearRequests();
  EXPECT_EQ(SetCardFormat(handles_[0], 0, text("0A1b").c_str(), 0), 0);
  const auto frames = Heard(0);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].first, 0x0687);
  EXPECT_EQ(frames[1].first, 0x06C4);
}

// A device's refusal ends the write: what came before stays written.
TEST_F(CardFormatXml, ADeviceRefusalEndsTheWrite) {
  devices_[0].Handle(0x0688, [](const sim::ae::Request&, sim::ae::Device&) -> std::optional<Bytes> { return std::nullopt; });
  // Three parts in the order of sending: switches, a deleted set, a deleted AID. The device turns
  // down the middle one.
  const std::string xml = Document(Hardware("3", "5") + M1Set("1", "0", "", "1") + Aid("5", "", "", "1"));
  EXPECT_NE(Write(0, xml), 0);
  const auto frames = Heard(0);
  // Two frames mean that the refused one was not sent again and that the AID deletion after it
  // never left.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].first, 0x0687);
  EXPECT_EQ(frames[1].first, 0x0688);
  // The CPUParam of 5 is still in the device: nothing is rolled back when a later part fails.
  EXPECT_EQ(Store(0).check_card[1], 5);
}

// Read from one device, written to another, read again: the same records and the same text.
// The AIDs' flag bytes are ones whose read form writes back to themselves.
TEST_F(CardFormatXml, ReadWriteAndReadAgainGiveTheSameRecords) {
  devices_[0].With<CardSettingStore>([](CardSettingStore& s) {
    s.check_card[0] = 3;
    s.check_card[1] = 1;
    // The records take the first and the last of the eight slots, one with a Chinese text and one
    // with a text of the full 16 bytes.
    s.aid_entries[0] = AidWire(0x0F, 1, 0x10, kDoorGbk);
    s.aid_entries[7] = AidWire(0x02, 9, 0xF0, Bytes(16, 'Q'));
    // The largest set a device holds, with values from 3 to 82; the other set runs from 40 to 54.
    // All stay below 128, so the type bytes have their top bit clear.
    s.m1_entries[0] = M1Wire(1, 16, 3);
    s.m1_entries[5] = M1Wire(2, 3, 40);
  });
  std::string first, second;
  ASSERT_EQ(Read(0, first), 0);
  // The text goes in exactly as it was read. It has no Delete elements, so a missing one must
  // count as "keep", and the count elements must not disturb the write.
  ASSERT_EQ(Write(1, first), 0);
  ASSERT_EQ(Read(1, second), 0);
  // The second device started empty, so equal texts mean that every record in the first text was
  // carried over.
  EXPECT_EQ(TreeDifference(second, first), "");
  const CardSettingStore a = Store(0), b = Store(1);
  EXPECT_EQ(Bytes(a.check_card, a.check_card + 2), Bytes(b.check_card, b.check_card + 2));
  // Compared slot by slot so that a failure names the AID; the empty slots between 0 and 7 must
  // have stayed empty too.
  for (size_t k = 0; k < 8; ++k) EXPECT_EQ(a.aid_entries[k], b.aid_entries[k]) << "AID " << k;
  EXPECT_EQ(a.m1_entries, b.m1_entries);
}

}  // namespace
}  // namespace qv::testing
