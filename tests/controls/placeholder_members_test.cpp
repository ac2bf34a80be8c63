// Members whose whole behaviour is small: the card-list manager's tool panel flag, the advanced
// door setup's about box and clock model, the setup control's device id.
#include <gtest/gtest.h>

#include "manage/fadvsetup.h"
#include "setup/fdevsetup.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

using SmallMembers = test::ControlFixture;

TEST_F(SmallMembers, ToolPanelIsHiddenAtCreation) {
  ASSERT_NE(MakeControl("FListCardMgr"), nullptr);
  EXPECT_EQ(control()->property("ShowTool"), QVariant(false));
  EXPECT_TRUE(Set("ShowTool", true));
  EXPECT_EQ(control()->property("ShowTool"), QVariant(true));
}

TEST_F(SmallMembers, AdvancedSetupAboutBoxAndClockModelDoNothing) {
  ASSERT_NE(MakeControl("{0FAE10F3-437A-46A4-88B5-9217358135E7}"), nullptr);
  const test::MemberCall about = Call("AboutBox", {});
  EXPECT_EQ(about.status.hresult, kS_OK);
  EXPECT_TRUE(ui->records().empty()) << "nothing shown";
  EXPECT_TRUE(server->Calls().empty());

  EXPECT_EQ(control()->property("ClockModel"), QVariant(0));
  Set("ClockModel", 57);
  EXPECT_EQ(control()->property("ClockModel"), QVariant(0)) << "a write is ignored";
}

TEST_F(SmallMembers, ANewDeviceIdForgetsTheDeviceType) {
  auto* setup = MakeControl<TFDevSetup>("FDevSetup");
  ASSERT_NE(setup, nullptr);
  ASSERT_TRUE(Set("Dev_id", 4));
  setup->setDeviceType(95);
  ASSERT_TRUE(Set("Dev_id", 4));
  EXPECT_EQ(setup->deviceType(), 95) << "the same id keeps it";
  ASSERT_TRUE(Set("Dev_id", 5));
  EXPECT_EQ(setup->deviceType(), 0);
  EXPECT_EQ(control()->property("Dev_id"), QVariant(5));
}

}  // namespace
}  // namespace qv::controls
