/*
 * Checks the state the driver keeps for each session slot: the ini section written from it, its
 * status code and the effect of reply checks on that code. Each test makes its own driver, so no
 * status carries over from one to the next. The ini test first redirects the settings folder to a
 * temporary one, which must be in force before a section is written. In the other tests, codes are
 * set directly or through a checked reply and then read back by slot or as the last code.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "old_protocol.h"
#include "platform/settings.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A data folder of the test's own, used as the host program's folder.
class DataFolder {
 public:
  // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array.
  DataFolder() {
    char pattern[] = "/tmp/qv_oldslots_XXXXXX";
    dir_ = mkdtemp(pattern);
    platform::SetSettingsDirOverride(dir_);
  }
  // The override goes first, so that the settings path no longer points at a folder being deleted.
  // The error_code form keeps a failed removal from throwing out of the destructor.
  ~DataFolder() {
    platform::SetSettingsDirOverride({});
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// Binary mode keeps "\r\n" as stored, which the exact comparison needs.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(OldSessionIni, SlotSectionsWithTheirExactContent) {
  // Declared before the driver and so destroyed after it; the folder exists for the driver's whole
  // life.
  DataFolder folder;
  ComPtr<OldQVProtocol> driver(new GuardedOldQVProtocol());
  TOldSessionSlot& s = driver->Slot(3);
  s.com_port = 3;
  s.model = 9;
  s.reader = 1;
  s.command_verify = 1;
  s.supports[0] = 0x0F;
  s.supports[5] = 0xA0;
  s.msupports[0] = 0xFF;
  s.msupports[1] = 0x01;
  // The section name takes both numbers in decimal, so 0x1A appears as 26 in [COM3-26]. The
  // support bytes are written as two hex digits each.
  ASSERT_TRUE(driver->WriteSessionIni(3, 0x1A));
  TOldSessionSlot& t = driver->Slot(4);
  t.com_port = 4;
  t.model = 56;
  ASSERT_TRUE(driver->WriteSessionIni(4, 2));
  s.model = 20;  // written again: the section is updated in place
  ASSERT_TRUE(driver->WriteSessionIni(3, 0x1A));

  EXPECT_EQ(OldQVProtocol::SessionIniPath(), folder.dir() / "Quorvanex.ini");
  EXPECT_EQ(ReadFile(folder.dir() / "Quorvanex.ini"),
            "[COM3-26]\r\n"
            "Model=20\r\n"
            "READER=1\r\n"
            "CmdVerify=1\r\n"
            "Supports=0F00000000A0\r\n"
            "MSupports=FF0100000000\r\n"
            "\r\n"
            "[COM4-2]\r\n"
            "Model=56\r\n"
            "READER=0\r\n"
            "CmdVerify=0\r\n"
            "Supports=000000000000\r\n"
            "MSupports=000000000000\r\n"
            "\r\n");
  EXPECT_FALSE(driver->WriteSessionIni(11, 1));
}

TEST(OldSlots, StatusCodesAndTheirRange) {
  ComPtr<OldQVProtocol> driver(new GuardedOldQVProtocol());
  EXPECT_EQ(driver->SetSlotErrCode(10, 8), 8);
  EXPECT_EQ(driver->GetSlotErrCode(10), 8);
  EXPECT_EQ(driver->GetLastErrCode(), 8);
  // Indexes past the eleven slots are refused and change nothing.
  EXPECT_EQ(driver->SetSlotErrCode(11, 9), 0);
  EXPECT_EQ(driver->SetSlotErrCode(255, 9), 0);
  EXPECT_EQ(driver->SetSlotErrCode(-1, 9), 0);
  EXPECT_EQ(driver->GetLastErrCode(), 8);
  EXPECT_EQ(driver->GetSlotErrCode(11), 0);
  EXPECT_TRUE(driver->SetLastErrCode(2));
  EXPECT_EQ(driver->GetLastErrCode(), 2);
  // Only slot 10 was given a code, and neither that nor the last code shows up in the current
  // slot.
  EXPECT_EQ(driver->GetRecentErrCode(), 0) << "slot 1 is current at the start";
}

TEST(OldSlots, ReplyChecksSetTheSlotStatus) {
  ComPtr<OldQVProtocol> driver(new GuardedOldQVProtocol());
  EXPECT_TRUE(driver->CheckReplyOK(0, 2, "#ok"));
  EXPECT_FALSE(driver->CheckReplyOK(0, 2, "ERRKEY"));
  EXPECT_EQ(driver->GetSlotErrCode(2), kOldKeyError);
  EXPECT_FALSE(driver->CheckReplyOK(0, 2, "nspt"));
  EXPECT_EQ(driver->GetSlotErrCode(2), kOldNotSupported);
  // The bare word without '#' is no success here, although CheckReplyValid takes any reply that is
  // not empty or an error word, such as "12345".
  EXPECT_FALSE(driver->CheckReplyOK(0, 2, "OK"));
  EXPECT_TRUE(driver->CheckReplyValid(0, 3, "12345"));
  EXPECT_FALSE(driver->CheckReplyValid(0, 3, "error"));
  EXPECT_FALSE(driver->CheckReplyValid(0, 3, ""));
  EXPECT_FALSE(driver->CheckReplyValid(0, 3, "NSPT"));
  EXPECT_EQ(driver->GetSlotErrCode(3), kOldNotSupported);
  EXPECT_FALSE(driver->CheckReplyValid(0, 11, "12345")) << "no such slot";
}

TEST(OldSlots, FeaturesAreRecordedOnce) {
  ComPtr<OldQVProtocol> driver(new GuardedOldQVProtocol());
  // Unknown handles use slot 0, which answers every feature and records none.
  EXPECT_FALSE(driver->SetCommandSupport(99, 5, false));
  EXPECT_EQ(driver->IsCommandSupported(99, 5), 1);
}

}  // namespace
}  // namespace qv
