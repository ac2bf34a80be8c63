// Identification texts of old-protocol clocks and what the driver derives from them.
#include "oldprotocol/clock_identity.h"

#include <gtest/gtest.h>

namespace qv::old {
namespace {

// Checks the functions that turn a clock's identification text into model, version, reader and
// class, and those that derive a model name, record format or call command from such values. They
// are called directly, without a driver or device, mostly from tables that pair an input with its
// expected result. The defaults here let a row for a refused reply give just the text and false.
struct IdentCase {
  const char* reply = "";
  bool parses = false;
  int32_t model = 0;
  double version = 0;
  int32_t reader = 0;
  bool suffix = false;
  int32_t sub_kind = 0;
  TOldDeviceClass device_class = kOldClassUnknown;
};

TEST(ClockIdentity, ParsesEveryFormOfTheIdentification) {
  // In the comma forms C gives reader 1, D gives 0, and no letter or another letter gives 2. Two
  // letters give 3, with the suffix flag set for CR but not for DX. A number too large for 32 bits
  // refuses the whole reply.
  const IdentCase cases[] = {
      // One field: the maker word, three model digits, the reader letter, the version.
      {"Quorvanex008C1.20", true, 8, 1.2, 1, false, 1, kOldClass1},
      {"Quorvanex056D1.05", true, 56, 1.05, 0, false, 1, kOldClass1},
      {"Stonegrid-V4.20", true, kModelK08, 1.0, 1, false, 1, kOldClass1},
      {"Quorvanex0x8C1.20", false},
      {"Quorvanex008C", false},
      {"HELLO", false},
      // Three fields: class 2; four: class 3; five: class 2 with the sub-kind in the fourth.
      {"QV, K56C ,Ver 1.30", true, 56, 1.3, 1, false, 1, kOldClass2},
      {"QV,K20D,V2.05", true, 20, 2.05, 0, false, 1, kOldClass2},
      {"QV,K52,Ver1.3", true, 52, 1.3, 2, false, 1, kOldClass2},
      {"QV,K61X,Ver1.3", true, 61, 1.3, 2, false, 1, kOldClass2},
      {"QV,K68CR,Ver 1.27", true, 68, 1.27, 3, true, 1, kOldClass2},
      {"QV,K68DX,Ver 1.27", true, 68, 1.27, 3, false, 1, kOldClass2},
      {"QV,K65C,Ver 1.27", true, kModelK68, 1.27, 1, false, 1, kOldClass2},
      {"QV,K09C,Ver 3.0,x", true, 9, 3.0, 1, false, 1, kOldClass3},
      {"QV,K09C,Ver 2.0,Sub 3,2024", true, 9, 2.0, 1, false, 3, kOldClass2},
      {"QV,K09C,Ver 2.0,Sub 3,extra,commas", true, 9, 2.0, 1, false, 3, kOldClass2},
      {"QV,K56C", false},
      {"QV,KC,Ver 1.0", false},
      {"QV,K56C,Version", false},
      {"QV,K09C,Ver 2.0,none,2024", false},
      {"QV,K09C,Ver 2.0,99999999999,2024", false},
      {"QV,K99999999999C,Ver 1.0", false},
      {"", false},
  };
  for (const IdentCase& c : cases) {
    SCOPED_TRACE(c.reply);
    const auto id = ParseIdentReply(c.reply);
    // Ends the test on a mismatch, so the fields below are read only from a reply that parsed.
    ASSERT_EQ(id.has_value(), c.parses);
    if (!id) continue;
    EXPECT_EQ(id->model, c.model);
    EXPECT_DOUBLE_EQ(id->version, c.version);
    EXPECT_EQ(id->reader, c.reader);
    EXPECT_EQ(id->reader_suffix, c.suffix);
    EXPECT_EQ(id->sub_kind, c.sub_kind);
    EXPECT_EQ(id->device_class, c.device_class);
  }
}

TEST(ClockIdentity, ModelNameFollowsTheThirdField) {
  // A third field that starts with "ver" in any letter case gives the name from the second field,
  // trimmed. Where the third field holds an old one-field identification, the model is taken from
  // there instead; with neither, the name is empty.
  const std::pair<const char*, const char*> cases[] = {
      {"QV, K56C ,Ver 1.30", "K56C"},
      {"QV,K56C,vER1.30", "K56C"},
      {"QV,K56C,QuorvanexK51C1.0", "QV-K51C"},
      {"QV,K56C,Stonegrid-V4.20", "QV-K08"},
      {"QV,K56C,Stonegrid-V4.31", "4.31"},
      {"QV,K56C,1.30", ""},
      {"Quorvanex008C1.20", ""},
  };
  for (const auto& [reply, name] : cases) EXPECT_EQ(ClockModelName(reply), name) << reply;
}

TEST(ClockIdentity, ModelClasses) {
  // Model 56 is class 1 here, though a three-field reply naming K56C gives class 2: a reply's
  // class comes from its form, not from the model number.
  for (int m : {51, 52, 8, 53, 54, 55, 56}) EXPECT_EQ(GetModelClass(m), kOldClass1) << m;
  for (int m : {9, 69, 20, 58, 59, 61, 62}) EXPECT_EQ(GetModelClass(m), kOldClass3) << m;
  // Zero, negative and unlisted models fall back to class 2.
  for (int m : {0, 68, 57, 71, -1}) EXPECT_EQ(GetModelClass(m), kOldClass2) << m;
}

TEST(ClockIdentity, RecordFormats) {
  struct Case {
    int32_t model;
    double version;
    int32_t reader;
    int32_t sub_kind;
    int32_t identified;
    int32_t set;
  };
  // The last two columns differ where an identified clock gets a format that a model set by the
  // host does not: model 9, version 3.0 with reader 1 gives 42 when identified but 32 when set.
  // Sub-kinds 2 and 3 give 128 and sub-kind 4 gives 256 either way.
  const Case cases[] = {
      {9, 3.0, 1, 2, 128, 128}, {9, 3.0, 1, 3, 128, 128}, {9, 1.0, 1, 4, 256, 256},
      {9, 2.0, 1, 1, 64, 64},   {20, 1.0, 3, 1, 64, 32},  {9, 1.5, 0, 1, 64, 32},
      {9, 3.0, 1, 1, 42, 32},   {9, 2.5, 1, 1, 32, 32},   {56, 3.0, 1, 1, 32, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.model << " " << c.version << " " << c.reader << " " << c.sub_kind);
    EXPECT_EQ(RecordFormatOfIdentity(c.model, c.version, c.reader, c.sub_kind), c.identified);
    EXPECT_EQ(RecordFormatOfModelSetting(c.model, c.version, c.reader, c.sub_kind), c.set);
  }
  // 1.102 and 1.12 differ in the third decimal, so the version must not be rounded to two places
  // before this test.
  EXPECT_TRUE(HasVersionDigitFlag(9, 1.102));
  EXPECT_FALSE(HasVersionDigitFlag(9, 1.12));
  EXPECT_FALSE(HasVersionDigitFlag(56, 1.102));
  EXPECT_TRUE(HasSubKindPages(69, 4));
  EXPECT_FALSE(HasSubKindPages(69, 1));
  EXPECT_FALSE(HasSubKindPages(56, 2));
}

TEST(ClockIdentity, CallTextsAndTheSearchReply) {
  // The address is upper-case hex, padded with zeros to two digits for each byte of width.
  EXPECT_EQ(CallCommand(0x1A, 1), "CALL1A");
  EXPECT_EQ(CallCommand(300, 2), "CALL012C");
  EXPECT_EQ(CallCommand(5, 2), "CALL0005");
  EXPECT_EQ(CallCommand(300, 1), "CALL12C");  // the width is a minimum, as the devices read it

  // The # before each address is dropped and each separator becomes a semicolon.
  const auto two = ParseCallWaitReply("#01!#02", '!');
  EXPECT_EQ(two.text, "01;02");
  EXPECT_EQ(two.count, 2);
  // A closing separator leaves a trailing semicolon in the text but does not count as another
  // clock.
  const auto closed = ParseCallWaitReply("#01!#02!", '!');
  EXPECT_EQ(closed.text, "01;02;");
  EXPECT_EQ(closed.count, 2);
  EXPECT_EQ(ParseCallWaitReply("", '!').count, 0);
}

}  // namespace
}  // namespace qv::old
