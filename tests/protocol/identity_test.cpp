// Identity commands and the device type operations through the driver against the simulated
// device.
#include <gtest/gtest.h>

#include <string>

#include "sim/aeproto/identity.h"
#include "sim_driver.h"

namespace qv::testing {
namespace {

using sim::ae::IdentityStore;

// Checks the calls for device id, baud rate, firmware version, model type and custom text: the
// bytes they send, how they turn replies into names and numbers, and which replies they refuse
// with 9. Tests either let the simulated device keep its state in IdentityStore or use Answer to
// dictate the reply to a command code. ReadVersion and ReadType gather the many out arguments of
// one call in a struct, so that table-driven tests can compare them field by field.
class Identity : public DriverOnUdpSimDevice {
 protected:
  struct Version {
    int32_t result = -1;
    std::string model;
    double version = -1;
    std::string text;
  };
  // The two text buffers are not initialised, so copying them into strings relies on the call
  // leaving a terminated string in both, also when it fails. The cases with result 9 depend on
  // this.
  Version ReadVersion() {
    char model[1024], text[1024];
    Version v;
    v.result = driver_->GetClockVersion2(model, &v.version, text);
    v.model = model;
    v.text = text;
    return v;
  }
  struct TypeEx {
    int32_t result = -1;
    std::string model;
    double version = -1;
    int32_t number = -1, value1 = -1, value2 = -1;
    std::string text;
  };
  TypeEx ReadType() {
    char model[1024], text[1024];
    TypeEx t;
    t.result = driver_->GetClockModel(model, &t.version, &t.number, &t.value1, &t.value2, text);
    t.model = model;
    t.text = text;
    return t;
  }
  static Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
};

TEST_F(Identity, DeviceIdAndSerialNumber) {
  With<IdentityStore>([](IdentityStore& s) { s.device_id = 0x1234; });
  int32_t id = -1;
  int64_t serial = -1;
  ASSERT_EQ(driver_->ReadDeviceID(&id, &serial), 0);
  EXPECT_EQ(id, 0x1234);
  // Each serial byte holds two decimal digits, so these 16 digits take eight bytes and need a
  // 64-bit integer.
  EXPECT_EQ(serial, 2024051700001234);
  // A serial byte that is not two decimal digits.
  With<IdentityStore>([](IdentityStore& s) { s.serial[7] = 0x3A; });
  // One bad digit voids the whole serial number but does not fail the call.
  ASSERT_EQ(driver_->ReadDeviceID(&id, &serial), 0);
  EXPECT_EQ(serial, 0);
}

TEST_F(Identity, SetDeviceIdNeedsTenReplyBytesThatRepeatTheId) {
  ASSERT_EQ(driver_->SetDeviceID(0x0203), 0);
  EXPECT_EQ(Sent().back(), (Bytes{0x02, 0x03}));
  EXPECT_EQ(With<IdentityStore>([](IdentityStore& s) { return s.device_id; }), 0x0203);
  // Each of the two replies breaks one condition alone: the first repeats the id but has nine
  // bytes, the second has ten bytes but a wrong id.
  Answer(0x0081, {0x02, 0x03, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(driver_->CmdSetDeviceID(0x0203), 9);
  Answer(0x0081, {0x02, 0x04, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(driver_->CmdSetDeviceID(0x0203), 9);
}

TEST_F(Identity, BaudRatePerSelector) {
  ASSERT_EQ(driver_->SetClockBaudRate(1, 38400), 0);
  // The selector comes first, then the rate in four bytes with the high byte first: 38400 is
  // 0x9600.
  EXPECT_EQ(Sent().back(), (Bytes{0x01, 0x00, 0x00, 0x96, 0x00}));
  int32_t baud = 0;
  ASSERT_EQ(driver_->ReadClockBaudRate(1, &baud), 0);
  EXPECT_EQ(baud, 38400);
  EXPECT_EQ(Sent().back(), Bytes{0x01});
  // Selector 0 still reports 115200, so setting selector 1 did not touch it.
  ASSERT_EQ(driver_->CmdReadClockBaudRate(0, &baud), 0);
  EXPECT_EQ(baud, 115200);

  Answer(0x0082, {});  // an empty reply agrees
  EXPECT_EQ(driver_->CmdSetClockBaudRate(1, 9600), 0);
  // 9600 is 0x2580, so the request is 01 00 00 25 80. This reply differs from it in the fourth
  // byte.
  Answer(0x0082, {0x01, 0x00, 0x00, 0x26});
  EXPECT_EQ(driver_->CmdSetClockBaudRate(1, 9600), 9);
}

TEST_F(Identity, VersionNamesTheModelAndReadsTheFirmware) {
  struct Case {
    const char* what;
    Bytes reply;
    int32_t result;
    std::string model;
    double version;
    std::string text;
  };
  // A reply holds two type bytes, four version bytes, a zero-terminated text and, in some cases, a
  // four-byte device type code. The first version byte is the whole part and the next three are
  // six decimals: 02 10 05 17 reads as 2.100517. Type 12 34 has no table name, so its first three
  // digits, 123, serve as the name. The trailing code 21 10 80 03 extends 211 to 211CST.
  const Case cases[] = {
      {"table name", Concat({{0x06, 0x33, 0x02, 0x10, 0x05, 0x17}, {'T', 'A', 0}}), 0, "K63CT", 2.100517, "TA"},
      {"no table name: model number", Concat({{0x12, 0x34, 0x01, 0x02, 0x03, 0x04}}), 0, "123", 1.020304, ""},
      {"device type code behind the text", Concat({{0x02, 0x11, 0x01, 0x00, 0x00, 0x00}, {'X', 0, 0x21, 0x10, 0x80, 0x03}}),
       0, "211CST", 1.0, "X"},
      {"unknown device type suffix", Concat({{0x02, 0x11, 0x01, 0x00, 0x00, 0x00}, {'X', 0, 0x21, 0x10, 0x77, 0x77}}), 0,
       "211", 1.0, "X"},
      {"type code not decimal", {0x0A, 0x33, 0x02, 0x10, 0x05, 0x17}, 9, "", 0, ""},
      {"version not decimal: the name stays", {0x06, 0x33, 0x02, 0x1A, 0x05, 0x17}, 9, "K63CT", 0, ""},
      {"empty reply", {}, 0, "0", 0.0, ""},
  };
  // The type is converted before the version: the bad type byte 0x0A leaves the model empty, while
  // the bad version byte 0x1A fails after the name is set. An empty reply is no error here and
  // reads as model 0.
  for (const auto& c : cases) {
    Answer(0x0004, c.reply);
    const Version v = ReadVersion();
    EXPECT_EQ(v.result, c.result) << c.what;
    EXPECT_EQ(v.model, c.model) << c.what;
    EXPECT_DOUBLE_EQ(v.version, c.version) << c.what;
    EXPECT_EQ(v.text, c.text) << c.what;
  }
}

TEST_F(Identity, TypeAndEditionNameTheModel) {
  struct Case {
    const char* what;
    Bytes reply;
    std::string model;
    int32_t number;
    double version;
    std::string text;
  };
  // The first three type digits give the number and the fourth picks the suffix: 05 75 is model
  // 057 with suffix 5, CS. For models 63 and 21 a device type code that converts replaces this
  // name, and the leading zero goes: 06 30 80 03 gives 63CST.
  const Case cases[] = {
      {"suffix from the low nibble", Concat({{0x05, 0x75, 0x02, 0x10, 0x05, 0x17}, {'T', 0}}), "057CS", 57, 2.100517, "T"},
      {"K63 with a device type code", Concat({{0x06, 0x33, 0x12, 0x00, 0x00, 0x01}, {'T', 0, 0x06, 0x30, 0x80, 0x03}}),
       "63CST", 63, 12.000001, "T"},
      {"K21 with a code that does not convert", Concat({{0x02, 0x11, 0x01, 0, 0, 0}, {'T', 0, 0x0A, 0x30, 0x80, 0x03}}),
       "021C", 21, 1.0, "T"},
      {"other models ignore a trailing code", Concat({{0x05, 0x75, 0x01, 0, 0, 0}, {'T', 0, 0x06, 0x30, 0x80, 0x03}}),
       "057CS", 57, 1.0, "T"},
      {"version not decimal gives 4.0", Concat({{0x06, 0x31, 0x0B, 0x0C, 0, 0}, {0}}), "063C", 63, 4.0, ""},
  };
  for (const auto& c : cases) {
    Answer(0x8003, c.reply);
    const TypeEx t = ReadType();
    // Unlike the version call, a version that is not decimal does not fail this one.
    EXPECT_EQ(t.result, 0) << c.what;
    EXPECT_EQ(t.model, c.model) << c.what;
    EXPECT_EQ(t.number, c.number) << c.what;
    EXPECT_DOUBLE_EQ(t.version, c.version) << c.what;
    EXPECT_EQ(t.value1, 0) << c.what;
    EXPECT_EQ(t.value2, 0) << c.what;
    EXPECT_EQ(t.text, c.text) << c.what;
  }
}

TEST_F(Identity, TypeSetThenReadBack) {
  ASSERT_EQ(driver_->SetDeviceTypeEx("063CT", "Gate 3"), 0);
  // 063 and suffix index 3 for CT pack into 06 33. Four zero bytes stand where the reply has its
  // version, and the text goes out with its terminator ahead of the device type code.
  EXPECT_EQ(Sent().back(), Concat({{0x06, 0x33, 0, 0, 0, 0}, {'G', 'a', 't', 'e', ' ', '3', 0, 0x06, 0x30, 0x00, 0x03}}));
  With<IdentityStore>([](IdentityStore& s) { s.edition = {0x03, 0x01, 0x02, 0x03}; });  // firmware keeps its own
  const TypeEx t = ReadType();
  EXPECT_EQ(t.result, 0);
  EXPECT_EQ(t.model, "63CT");  // K63: named by the device type code
  EXPECT_EQ(t.number, 63);
  EXPECT_DOUBLE_EQ(t.version, 3.010203);
  EXPECT_EQ(t.text, "Gate 3");

  // An unknown suffix sends a zero device type code and index 0; a lower-case one is found.
  ASSERT_EQ(driver_->InsideNewSetDeviceTypeEx("123XY", ""), 0);
  EXPECT_EQ(Sent().back(), (Bytes{0x12, 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_EQ(driver_->InsideNewSetDeviceTypeEx("123cs", ""), 0);
  EXPECT_EQ(Sent().back(), (Bytes{0x12, 0x30, 0, 0, 0, 0, 0, 0x12, 0x30, 0x80, 0x01}));
}

TEST_F(Identity, TypeSetRefusesANameWithoutModelNumberAndChecksTheEcho) {
  // A name must begin with three digits. Of these, one starts with a letter, two are too short and
  // one has a letter in second place.
  for (const char* name : {"K63CT", "12", "", "1A3CT"}) {
    device_.ClearRequests();
    EXPECT_EQ(driver_->SetDeviceTypeEx(name, "x"), 12) << name;
    EXPECT_TRUE(device_.requests().empty()) << name;
  }
  // The reply must repeat the first (text length + 1) request bytes.
  Answer(0x8083, {0x06, 0x33, 0x00});
  // With the text "ab" three bytes are compared, 06 33 00, so this short reply passes although the
  // request has 13 bytes.
  EXPECT_EQ(driver_->SetDeviceTypeEx("063CT", "ab"), 0);
  Answer(0x8083, {0x06, 0x34, 0x00});
  EXPECT_EQ(driver_->SetDeviceTypeEx("063CT", "ab"), 9);
}

TEST_F(Identity, CustomTextRoundTrip) {
  ASSERT_EQ(driver_->NewSetDeviceCustomMask("Hall B"), 0);
  EXPECT_EQ(Sent().back(), (Bytes{0, 0, 0, 0, 'H', 'a', 'l', 'l', ' ', 'B', 0}));
  char text[1024];
  ASSERT_EQ(driver_->NewReadDeviceCustomMask(text), 0);
  EXPECT_EQ(std::string(text), "Hall B");
  // Four bytes are just the head in front of the text, so the reply has no text. The buffer held
  // "Hall B" until now and must come back empty.
  Answer(0x0041, {0, 0, 0, 0});
  EXPECT_EQ(driver_->CmdReadDeviceCustomMask(text), 9);
  EXPECT_EQ(std::string(text), "");
  Answer(0x00C1, {0, 0, 0, 0});
  EXPECT_EQ(driver_->CmdSetDeviceCustomMask("x"), 9);
  EXPECT_EQ(driver_->InsideNewSetDeviceTypeString("anything"), 0);
}

}  // namespace
}  // namespace qv::testing
