// Name-list lines: the line of an entry and back, then the exports that move name lists as lines
// against the simulated current-protocol device on UDP loopback and an old-protocol clock.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "common/result_codes.h"
#include "common/text_fields.h"
#include "device_api_fixture.h"
#include "name_list_codec.h"
#include "name_list_strings.h"
#include "sim/aeproto/namelist.h"

namespace qv::testing {
namespace {

using deviceapi::BuildNameListString;
using deviceapi::ParseNameListString;

// A text of exactly `n` characters starting with `c`.
std::string Full(char c, size_t n) {
  std::string t(n, 'x');
  t[0] = c;
  return t;
}

// Every field of the line (all but DevId, the time bitmap and the field-82 text) equal.
void ExpectSameLineFields(const TNameListEntry& a, const TNameListEntry& b) {
  EXPECT_EQ(a.listtype, b.listtype);
  // Texts are compared through FieldText, which stops at the field's width or its NUL, so bytes
  // left behind a shorter text do not count as a difference.
  EXPECT_EQ(FieldText(a.cardno), FieldText(b.cardno));
  EXPECT_EQ(FieldText(a.emp_no), FieldText(b.emp_no));
  EXPECT_EQ(FieldText(a.emp_name), FieldText(b.emp_name));
  EXPECT_EQ(a.week, b.week);
  EXPECT_EQ(FieldText(a.CustomInfo1), FieldText(b.CustomInfo1));
  EXPECT_EQ(FieldText(a.CustomInfo2), FieldText(b.CustomInfo2));
  EXPECT_EQ(FieldText(a.CustomInfo3), FieldText(b.CustomInfo3));
  EXPECT_EQ(FieldText(a.CustomInfo4), FieldText(b.CustomInfo4));
  EXPECT_EQ(FieldText(a.password), FieldText(b.password));
  EXPECT_EQ(a.right, b.right);
  EXPECT_EQ(a.allowance, b.allowance);
  EXPECT_EQ(a.allowance_time, b.allowance_time);
  EXPECT_EQ(a.AllowanceType, b.AllowanceType);
  EXPECT_EQ(a.Blacknametimes, b.Blacknametimes);
  EXPECT_EQ(FieldText(a.AllowanceStart), FieldText(b.AllowanceStart));
  EXPECT_EQ(FieldText(a.AllowanceEnd), FieldText(b.AllowanceEnd));
  EXPECT_EQ(FieldText(a.BeginPass), FieldText(b.BeginPass));
  EXPECT_EQ(FieldText(a.EndPass), FieldText(b.EndPass));
}

// An entry whose every text fills its field and whose numbers are the widest there are.
TNameListEntry FullEntry(int i) {
  TNameListEntry e;
  std::memset(&e, 0, sizeof e);
  e.listtype = 1;
  // INT_MIN prints as -2147483648, the longest text a 32-bit number can have with its 11
  // characters. That makes these lines the longest the numbers allow.
  e.DevId = INT_MIN;
  // The digit follows i, so entries differ in content but not in length.
  PutFieldText(e.cardno, std::string(20, static_cast<char>('0' + i % 10)));
  PutFieldText(e.emp_no, Full('E', 16));
  PutFieldText(e.emp_name, Full('N', 16));
  e.week = INT_MIN;
  PutFieldText(e.CustomInfo1, Full('1', 32));
  PutFieldText(e.CustomInfo2, Full('2', 32));
  PutFieldText(e.CustomInfo3, Full('3', 32));
  PutFieldText(e.CustomInfo4, Full('4', 32));
  PutFieldText(e.password, "12AB");
  e.right = INT_MIN;
  e.allowance = INT_MIN;
  e.allowance_time = INT_MIN;
  e.AllowanceType = INT_MIN;
  e.Blacknametimes = INT_MIN;
  PutFieldText(e.AllowanceStart, "20260101");
  PutFieldText(e.AllowanceEnd, "20261231");
  PutFieldText(e.BeginPass, Full('B', 20));
  PutFieldText(e.EndPass, Full('F', 20));
  // Set although the line has no key for it, so that a round trip can show it is left out.
  PutFieldText(e.Field82Text, "DEADBEEF");
  return e;
}

TEST(NameListStrings, TheLineOfAPlainEntry) {
  TNameListEntry e{};
  e.listtype = 1;
  e.DevId = 5;
  PutFieldText(e.cardno, "123");
  // The whole line is compared, which fixes the order of the keys, their capitals and the brackets
  // around empty values. Keys do not always match the member's spelling, as with Password and
  // Right.
  EXPECT_EQ(BuildNameListString(e),
            "[DevId]=[5],[listtype]=[1],[cardno]=[123],[emp_no]=[],[emp_name]=[],[week]=[0],[CustomInfo1]=[],"
            "[CustomInfo2]=[],[CustomInfo3]=[],[CustomInfo4]=[],[Password]=[],[Right]=[0],[Allowance]=[0],"
            "[Allowance_time]=[0],[AllowanceType]=[0],[Blacknametimes]=[0],[AllowanceStart]=[],[AllowanceEnd]=[],"
            "[BeginPass]=[],[EndPass]=[]");
}

// Full texts stay within their fields both ways: the 4-digit password does not read on into
// `right`, nor the 8-digit AllowanceStart into AllowanceEnd.
TEST(NameListStrings, FullFieldsRoundTripWithinTheirWidths) {
  const TNameListEntry full = FullEntry(7);
  const std::string line = BuildNameListString(full);
  // The search spans the end of one field and the start of the next, so it fails if the password
  // is read past its four characters.
  EXPECT_NE(line.find("[Password]=[12AB],[Right]=[-2147483648]"), std::string::npos) << line;
  EXPECT_NE(line.find("[AllowanceStart]=[20260101],[AllowanceEnd]=[20261231]"), std::string::npos) << line;
  EXPECT_NE(line.find("[CustomInfo1]=[" + Full('1', 32) + "],"), std::string::npos) << line;

  TNameListEntry back;
  std::memset(&back, 0, sizeof back);
  // A marker value: the line carries the lowest int as DevId, and parsing must leave 99 in place.
  back.DevId = 99;
  ParseNameListString(line, back);
  ExpectSameLineFields(back, full);
  EXPECT_EQ(back.DevId, 99) << "DevId is not read";
  EXPECT_EQ(back.Field82Text[0], 0) << "the field-82 text has no place in the line";

  TNameListEntry plain{};
  plain.listtype = 12;
  plain.week = 3;
  PutFieldText(plain.cardno, "4567");
  // Four bytes forming two characters, all above 0x7F. They have to pass through both directions
  // unchanged, without being treated as signed values or converted.
  PutFieldText(plain.emp_name, "\xD5\xC5\xC8\xFD");  // a GBK name
  plain.allowance = -250;
  TNameListEntry plain_back{};
  ParseNameListString(BuildNameListString(plain), plain_back);
  ExpectSameLineFields(plain_back, plain);
}

// One parse case: the line, what the entry held, and a look at it afterwards.
struct ParseCase {
  const char* name;
  std::string line;
  // A plain function pointer, so the lambdas in the table can't capture anything and see only the
  // entry.
  void (*check)(const TNameListEntry&);
};

TEST(NameListStrings, ParseEdgeCases) {
  // In the password case the field has four bytes. The digit and the first character take three,
  // and the fourth would hold just the first half of the next character, so it becomes a NUL
  // instead.
  const ParseCase cases[] = {
      {"WEEK in capitals fills week", "[WEEK]=[6]", [](const TNameListEntry& e) { EXPECT_EQ(e.week, 6); }},
      {"no cardno pair keeps the card", "[listtype]=[0],[emp_no]=[E1]",
       [](const TNameListEntry& e) {
         // The starting entry below holds 999, so the card survives only because parsing writes
         // the keys it finds and leaves the rest alone.
         EXPECT_EQ(FieldText(e.cardno), "999");
         EXPECT_EQ(e.listtype, 0);
         EXPECT_EQ(FieldText(e.emp_no), "E1");
       }},
      {"the last pair of a key wins", "[cardno]=[1],[CARDNO]=[2]",
       [](const TNameListEntry& e) { EXPECT_EQ(FieldText(e.cardno), "2"); }},
      {"a number that is no number is 0", "[Right]=[7x],[Allowance]=[ 5],[allowance_time]=[-12]",
       [](const TNameListEntry& e) {
         // The whole value has to be a number: 7x does not give 7, and a leading space is enough
         // to give 0. A minus sign is accepted. The key also matches in lower case, though the
         // built line spells it Allowance_time.
         EXPECT_EQ(e.right, 0);
         EXPECT_EQ(e.allowance, 0);
         EXPECT_EQ(e.allowance_time, -12);
       }},
      {"an over-long card is cut to its field", "[cardno]=[1234567890123456789012345]",
       [](const TNameListEntry& e) {
         // Read with an explicit length because the 20 kept digits fill the field and leave no
         // room for a NUL.
         EXPECT_EQ(std::string(e.cardno, 20), "12345678901234567890");
         EXPECT_EQ(FieldText(e.emp_no), "keep") << "the next field is not touched";
       }},
      {"a cut never splits a two-byte character", "[Password]=[1\xD5\xC5\xC8\xFD]",
       [](const TNameListEntry& e) { EXPECT_EQ(std::string(e.password, 4), std::string("1\xD5\xC5", 3) + '\0'); }},
      {"an empty value empties a text", "[emp_no]=[]", [](const TNameListEntry& e) { EXPECT_EQ(FieldText(e.emp_no), ""); }},
      {"DevId is not read", "[DevId]=[9]", [](const TNameListEntry& e) { EXPECT_EQ(e.DevId, 1); }},
  };
  for (const ParseCase& k : cases) {
    // The checks run inside lambdas shared by one loop, so without this a failure would not say
    // which case it belongs to.
    SCOPED_TRACE(k.name);
    TNameListEntry e{};
    e.DevId = 1;
    e.listtype = 1;
    // Each case starts from the same filled entry, which lets a check tell a value that was kept
    // from one that was cleared.
    PutFieldText(e.cardno, "999");
    PutFieldText(e.emp_no, "keep");
    ParseNameListString(k.line, e);
    k.check(e);
  }
}

// A value holding a later placeholder is replaced again when that placeholder's turn comes.
TEST(NameListStrings, APlaceholderInAValueIsReplacedInItsTurn) {
  TNameListEntry e{};
  e.week = 4;
  // The name is put into the line before the week is, so the {WEEK} it brings along is still there
  // when the week's turn comes and turns into 4. A name is therefore not always copied literally.
  PutFieldText(e.emp_name, "{WEEK}");
  EXPECT_NE(BuildNameListString(e).find("[emp_name]=[4]"), std::string::npos);
}

// Sixteen lines of full fields and the widest numbers fit the text buffer.
TEST(NameListStrings, SixteenFullLinesFitTheTextBuffer) {
  size_t total = 0;
  // The 2 stands for the CR LF that follows each line.
  for (int i = 0; i < QV_NAME_LIST_ENTRIES_PER_BLOCK; ++i) total += BuildNameListString(FullEntry(i)).size() + 2;
  // Strictly less, as the closing NUL needs one byte more than the lines themselves.
  EXPECT_LT(total, size_t{QV_NAME_LIST_TEXT_SIZE});
}

// A device keeping a 30-byte record (16 of them fill one 512-byte download): type, 16 hex card
// digits, an employee number of 16, password and right.
const Bytes kWideFormat{16, 127, 159, 33, 34};

class NameListLines : public DeviceApiTest {
 protected:
  void SetUp() override {
    DeviceApiTest::SetUp();
    // The simulated device needs its model and format before it is opened and called, because
    // later calls work with the format learned from it.
    KeepNameLists(0, kModelK95, kWideFormat);
    handle_ = OpenDevice(0);
    ASSERT_NE(handle_, 0);
    ASSERT_EQ(CallClock(handle_, 1), 1);
  }
  // Entry i as the device can keep it, as a line.
  static std::string Line(int i) {
    TNameListEntry e{};
    e.listtype = 1;
    // Sixteen digits fill the eight bytes of the hex card field exactly. A shorter card would come
    // back with zeros in front and no longer equal what was sent.
    PutFieldText(e.cardno, "123456789012345" + std::to_string(i % 10));
    PutFieldText(e.emp_no, Full('E', 15) + std::to_string(i % 10));
    PutFieldText(e.password, "1234");
    // The record keeps one byte of this value, so it has to stay small to survive the way back.
    e.right = 3;
    return BuildNameListString(e);
  }
  // Counts the download requests the first device received, which lets a test prove that a refused
  // call sent nothing.
  size_t Downloads() const { return Requests(0, 0x05C4); }

  int32_t handle_ = 0;
};

TEST_F(NameListLines, SixteenLinesDownAndBackWithinTheTextBuffer) {
  std::string text;
  // Line ends alternate between CR LF and LF, since both are accepted in one text.
  for (int i = 0; i < QV_NAME_LIST_ENTRIES_PER_BLOCK; ++i) text += Line(i) + (i % 2 ? "\n" : "\r\n");
  ASSERT_EQ(DownLoadNameListByString(handle_, 16, text.c_str()), 0);

  // Filled with a visible character so that the zeros found later must have been written by the
  // read.
  std::vector<char> buffer(QV_NAME_LIST_TEXT_SIZE, '#');  // exactly the documented size
  // Goes in as the number wanted and comes back as the number read.
  int32_t count = 16;
  ASSERT_EQ(ReadDeviceNameListByString(handle_, 0, &count, buffer.data()), 0);
  ASSERT_EQ(count, 16);
  // The length is bounded by the buffer, so a missing NUL fails the next check instead of reading
  // past the end.
  const std::string read(buffer.data(), strnlen(buffer.data(), buffer.size()));
  ASSERT_LT(read.size(), buffer.size());
  EXPECT_EQ(buffer.back(), 0) << "zeroed behind the text";
  size_t at = 0;
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    const size_t end = read.find("\r\n", at);
    // Stops the test when a line is missing, as the substr and the step below need a real
    // position.
    ASSERT_NE(end, std::string::npos);
    TNameListEntry sent{};
    TNameListEntry got{};
    // Both sides go through the parser instead of being compared as text, because some values are
    // the device's own and have to be evened out first.
    ParseNameListString(Line(i), sent);
    ParseNameListString(read.substr(at, end - at), got);
    // The device keeps no time group or periods: it reports its own.
    sent.week = got.week;
    std::memcpy(sent.BeginPass, got.BeginPass, sizeof got.BeginPass);
    std::memcpy(sent.EndPass, got.EndPass, sizeof got.EndPass);
    ExpectSameLineFields(got, sent);
    at = end + 2;
  }
  EXPECT_EQ(at, read.size()) << "the last line ends with CR LF too";
}

TEST_F(NameListLines, TwoEntriesGiveExactlyTwoLineBreaks) {
  // The text sent has no break after its second line, and none is needed. The text read back does
  // end with one, so it holds two breaks, not one.
  ASSERT_EQ(DownLoadNameListByString(handle_, 2, (Line(1) + "\r\n" + Line(2)).c_str()), 0);
  char buffer[QV_NAME_LIST_TEXT_SIZE];
  int32_t count = 16;
  ASSERT_EQ(ReadDeviceNameListByString(handle_, 0, &count, buffer), 0);
  EXPECT_EQ(count, 2);
  const std::string read(buffer);
  EXPECT_EQ(std::count(read.begin(), read.end(), '\n'), 2);
  EXPECT_EQ(std::count(read.begin(), read.end(), '\r'), 2);
  EXPECT_EQ(read.substr(read.size() - 2), "\r\n");
}

TEST_F(NameListLines, CountsThatAreNotSentAndFailedReads) {
  std::string sixteen;
  // Builds 17 lines, so the count of 17 below is refused for being over the limit and not for want
  // of lines.
  for (int i = 0; i < 17; ++i) sixteen += Line(i) + "\n";
  EXPECT_EQ(DownLoadNameListByString(handle_, 17, sixteen.c_str()), kBadParameter) << "more than 16";
  // The break after the second line does not count as the start of a third, so asking for three
  // fails.
  EXPECT_EQ(DownLoadNameListByString(handle_, 3, (Line(1) + "\n" + Line(2) + "\n").c_str()), kBadParameter)
      << "more than the lines given";
  EXPECT_EQ(DownLoadNameListByString(handle_, 0, sixteen.c_str()), kBadParameter);
  EXPECT_EQ(DownLoadNameListByString(handle_, 1, nullptr), kBadParameter);
  EXPECT_EQ(Downloads(), 0u) << "nothing sent";

  // A failed read leaves the buffer zeroed.
  devices_[0].Handle(0x0541, [](const sim::ae::Request&, sim::ae::Device&) -> std::optional<Bytes> { return {}; });
  std::vector<char> buffer(QV_NAME_LIST_TEXT_SIZE, '#');
  int32_t count = 4;
  EXPECT_NE(ReadDeviceNameListByString(handle_, 0, &count, buffer.data()), 0);
  // The buffer held # throughout, so each of its bytes must have been cleared, not just the first.
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), QV_NAME_LIST_TEXT_SIZE);

  // Unknown handles and old-protocol devices: 12 and 11, nothing sent.
  const int32_t old = OpenCommPort(kLineCom, 9600);
  ASSERT_NE(old, 0);
  ASSERT_EQ(CallClock(old, 2), 1);
  // Taken after the clock was called, so only commands from the refused calls would raise it.
  const size_t line_before = LineCommands().size();
  EXPECT_EQ(DownLoadNameListByString(old, 1, Line(1).c_str()), kNotSupported);
  EXPECT_EQ(ReadDeviceNameListByString(old, 0, &count, buffer.data()), kNotSupported);
  EXPECT_EQ(ChangeDeviceLanguage(old, 1), kNotSupported);
  EXPECT_EQ(LineCommands().size(), line_before);
  // An unknown handle and the handle 0 give the bad-parameter result, which keeps them apart from
  // a known device that lacks the function.
  EXPECT_EQ(DownLoadNameListByString(0x7FFF, 1, Line(1).c_str()), kBadParameter);
  EXPECT_EQ(ReadDeviceNameListByString(0, 0, &count, buffer.data()), kBadParameter);
  EXPECT_EQ(ChangeDeviceLanguage(0x7FFF, 1), kBadParameter);
}

TEST(NameListLineExport, LineToNameListFillsAndKeeps) {
  TNameListEntry e{};
  // Not named in the line, so it must still be there afterwards.
  PutFieldText(e.emp_no, "keep");
  LineToNameList("[cardno]=[77],[listtype]=[2]", &e);
  EXPECT_EQ(FieldText(e.cardno), "77");
  EXPECT_EQ(e.listtype, 2);
  EXPECT_EQ(FieldText(e.emp_no), "keep");
  // Either pointer may be null. There is no result to compare, so the test is just that both calls
  // return.
  LineToNameList(nullptr, &e);
  LineToNameList("[cardno]=[1]", nullptr);
}

}  // namespace
}  // namespace qv::testing
