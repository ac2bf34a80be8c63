/*
 * Exercises the library's exported functions: the factory hands over a driver with one reference,
 * which the caller must release, the CRC check works on hex text, and the error sink is shared by
 * the whole library.
 */
#include <gtest/gtest.h>

#include "oldprotocol/check_crc16.h"
#include "oldprotocol/iold_qv_protocol.h"

namespace qv {
namespace {

TEST(QVDriver02Exports, FactoryHandsOutOneReferenceToTheDriver) {
  CreateIOldQVProtocol(nullptr);  // ignored
  IOldQVProtocol* driver = nullptr;
  CreateIOldQVProtocol(&driver);
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->GetDriverVersion(), 3.0);
  EXPECT_FALSE(driver->IsValidHandle(0));
  EXPECT_FALSE(driver->IsValidHandle(-1));
  EXPECT_TRUE(driver->IsValidHandle(17));
  EXPECT_EQ(driver->AddRef(), 2u);
  EXPECT_EQ(driver->Release(), 1u);
  EXPECT_EQ(driver->Release(), 0u);
}

TEST(QVDriver02Exports, CheckCRC16ComparesUpperCaseDigits) {
  // These are the hex digits of the characters 123456789 followed by 31C3, their CRC-16 with
  // polynomial 0x1021 and start value 0.
  EXPECT_TRUE(CheckCRC16("31323334353637383931C3"));
  EXPECT_FALSE(CheckCRC16("31323334353637383931c3"));
  EXPECT_FALSE(CheckCRC16(nullptr));
}

class RecordingSink : public IOldErrorSink {
 public:
  void ShowMessage(const std::string& caption, const std::string& text) override { shown = caption + "|" + text; }
  void Beep(uint32_t, uint32_t) override {}
  std::string shown;
};

TEST(QVDriver02Exports, ErrorSinkIsInstalledLibraryWide) {
  RecordingSink sink;
  EXPECT_EQ(SetOldErrorSink(&sink), nullptr);
  // Setting a sink returns the previous one; clearing it here keeps the library from holding a
  // pointer to a destroyed local.
  EXPECT_EQ(SetOldErrorSink(nullptr), &sink);
}

}  // namespace
}  // namespace qv
