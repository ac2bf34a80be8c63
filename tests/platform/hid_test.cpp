/*
 * Checks the listing, classifying, opening and report traffic of HID devices without any hardware.
 * The fixture builds a small sysfs tree on disk and points the code at it, and PairIo stands in
 * for device nodes with socket pairs, so the test plays the device at the other end. Opening
 * depends on the listing: a node has to be in the fake sysfs before HidDevice::Open accepts it.
 * The last test goes through the real open path instead.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/hid.h"

namespace qv::platform {
namespace {

namespace fs = std::filesystem;

// Report descriptors' first bytes: Usage Page (Generic Desktop), Usage, Collection (Application).
const std::vector<uint8_t> kMouseDescriptor = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0xC0, 0xC0};
// Differs from the mouse above in the usage, 6 in place of 2, on the same Generic Desktop page.
const std::vector<uint8_t> kKeyboardDescriptor = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xC0};
// Begins with a two-byte usage page, 0xFF00 in little-endian order. Usage 1 on that page is
// neither a mouse nor a keyboard.
const std::vector<uint8_t> kVendorDescriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0xC0};

// Hands out one end of a socket pair per open and keeps the other for the test.
class PairIo : public HidIo {
 public:
  int OpenNode(const std::string& node) override {
    int sv[2];
    // SOCK_SEQPACKET keeps each write as one message, as a hidraw node does with reports. A stream
    // socket would run reports together and the boundary test would mean nothing.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) return -1;
    // Each open replaces the peer and closes the one before, so a test can talk only to the device
    // opened last.
    peer.reset(AdoptFd(sv[1]));
    opened.push_back(node);
    // The raw descriptor goes to the caller, which has to close it; only the peer end is owned
    // here.
    return sv[0];
  }
  bool RawInfo(int, HidRawInfo& out) override {
    out = {3, 0x1234, 0x5678};
    return true;
  }
  bool RawName(int, std::string& out) override {
    out = name;
    return true;
  }
  UniqueFd peer;
  std::vector<std::string> opened;
  std::string name = "Reader \xE8\xAF\xBB\xE5\x8D\xA1\xE5\x99\xA8";  // "Reader " and three CJK characters
};

class HidTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs out of each other's folders, and the
    // removal below clears what an aborted run may have left.
    root_ = fs::temp_directory_path() / ("qv_hid_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "sys");
    // The environment keeps a pointer to io_, a member of this fixture. TearDown therefore resets
    // it before the fixture is destroyed.
    SetHidEnvironment({root_ / "sys", root_ / "dev", &io_});
  }
  void TearDown() override {
    ResetHidEnvironment();
    fs::remove_all(root_);
  }
  // Writes the three files the listing draws on: the node's uevent with DEVNAME, the device's
  // uevent with ids and name, and the raw report descriptor. HID_ID is bus, vendor and product in
  // hex, so 0003:0000046D:0000C52B gives vendor 0x046D and product 0xC52B.
  void AddDevice(const std::string& name, const std::string& hid_id, const std::string& hid_name,
                 const std::vector<uint8_t>& descriptor) {
    auto dir = root_ / "sys" / name;
    fs::create_directories(dir / "device");
    std::ofstream(dir / "uevent") << "MAJOR=240\nMINOR=0\nDEVNAME=" << name << "\n";
    std::ofstream(dir / "device" / "uevent") << "DRIVER=hid-generic\nHID_ID=" << hid_id << "\nHID_NAME=" << hid_name
                                             << "\nHID_PHYS=usb-0000:00:14.0-1/input0\n";
    std::ofstream(dir / "device" / "report_descriptor", std::ios::binary)
        .write(reinterpret_cast<const char*>(descriptor.data()), static_cast<std::streamsize>(descriptor.size()));
  }
  std::string Node(const std::string& name) { return (root_ / "dev" / name).string(); }

  fs::path root_;
  PairIo io_;
};

TEST_F(HidTest, ListsSysfsDevicesByNumberWithIdsNamesAndKinds) {
  AddDevice("hidraw10", "0003:0000AAAA:0000BBBB", "Card Reader", kVendorDescriptor);
  AddDevice("hidraw2", "0003:0000046D:0000C52B", "Logitech Mouse", kMouseDescriptor);
  AddDevice("hidraw3", "0005:000005AC:0000024F", "Keyboard", kKeyboardDescriptor);
  // A folder that is not named like a hidraw node has to be skipped, so the count below stays at
  // three.
  fs::create_directories(root_ / "sys" / "notahidraw");
  auto list = ListHidDevices();
  ASSERT_EQ(list.size(), 3u);
  // Devices are ordered by number, not by name or creation: hidraw10 was added first and would
  // also sort before hidraw2 as text, yet it comes last.
  EXPECT_EQ(list[0].number, 2);
  EXPECT_EQ(list[0].kind, HidKind::kMouse);
  EXPECT_EQ(list[0].ids.vendor, 0x046D);
  EXPECT_EQ(list[0].ids.product, 0xC52B);
  EXPECT_EQ(list[0].name, "Logitech Mouse");
  EXPECT_EQ(list[1].kind, HidKind::kKeyboard);
  EXPECT_EQ(list[1].ids.bus_type, 5u);
  EXPECT_EQ(list[2].number, 10);
  EXPECT_EQ(list[2].node, Node("hidraw10"));
  EXPECT_EQ(list[2].kind, HidKind::kOther);
}

TEST_F(HidTest, MissingSysfsFolderListsNothing) {
  SetHidEnvironment({root_ / "nothing-here", root_ / "dev", &io_});
  EXPECT_TRUE(ListHidDevices().empty());
}

// The four-byte usage 02 00 01 00 reads as 0x00010002, which is page 1 and usage 2, a mouse
// without any usage page item before it. Whatever cannot be walked to an application collection
// ends as kOther.
TEST(HidDescriptor, ClassifiesFirstApplicationCollectionAndStaysInBounds) {
  EXPECT_EQ(ClassifyReportDescriptor(kMouseDescriptor), HidKind::kMouse);
  EXPECT_EQ(ClassifyReportDescriptor(kKeyboardDescriptor), HidKind::kKeyboard);
  EXPECT_EQ(ClassifyReportDescriptor(kVendorDescriptor), HidKind::kOther);
  // A 4-byte usage carries its own page.
  EXPECT_EQ(ClassifyReportDescriptor(std::vector<uint8_t>{0x0B, 0x02, 0x00, 0x01, 0x00, 0xA1, 0x01}), HidKind::kMouse);
  // Truncated items and long items end the walk without reading past the bytes.
  EXPECT_EQ(ClassifyReportDescriptor(std::vector<uint8_t>{0x05, 0x01, 0x0B, 0x02}), HidKind::kOther);
  EXPECT_EQ(ClassifyReportDescriptor(std::vector<uint8_t>{0xFE, 0xFF, 0x00}), HidKind::kOther);
  EXPECT_EQ(ClassifyReportDescriptor({}), HidKind::kOther);
}

TEST_F(HidTest, OpensOnlyListedNodesOnHighCloseOnExecDescriptors) {
  AddDevice("hidraw0", "0003:00001234:00005678", "Reader", kVendorDescriptor);
  // This file exists but is not a device node of the listing. The node hidraw1 further down has
  // the right form but no sysfs entry. Both have to be refused before anything is opened, which
  // the empty list of opened nodes confirms.
  EXPECT_EQ(HidDevice::Open(root_ / "sys" / "hidraw0" / "uevent"), nullptr);
  EXPECT_EQ(HidDevice::Open("/etc/passwd"), nullptr);
  EXPECT_EQ(HidDevice::Open(Node("hidraw1")), nullptr);
  EXPECT_TRUE(io_.opened.empty()) << "nothing unlisted reaches the device I/O";

  auto dev = HidDevice::Open(Node("hidraw0"));
  ASSERT_NE(dev, nullptr);
  EXPECT_GE(dev->handle(), kFirstLinkFd);
  EXPECT_TRUE(::fcntl(dev->handle(), F_GETFD) & FD_CLOEXEC);
  HidRawInfo info;
  ASSERT_TRUE(dev->Info(info));
  EXPECT_EQ(info.vendor, 0x1234);
  // UTF-8 from the kernel becomes GBK.
  EXPECT_EQ(dev->ProductString().value_or(""), "Reader \xB6\xC1\xBF\xA8\xC6\xF7");
}

TEST_F(HidTest, ReportsKeepTheirBoundariesAndReadsCanBeCancelled) {
  AddDevice("hidraw0", "0003:00001234:00005678", "Reader", kVendorDescriptor);
  auto dev = HidDevice::Open(Node("hidraw0"));
  ASSERT_NE(dev, nullptr);
  std::array<uint8_t, 64> out{};
  out[0] = 1;
  out[63] = 0x5A;
  ASSERT_EQ(dev->WriteReport(out, std::chrono::milliseconds(100)), HidDevice::IoStatus::kDone);
  // Larger than a report on purpose: getting 64 back from a read of 100 shows that the report
  // arrived as one message of its own length.
  std::array<uint8_t, 100> got{};
  ASSERT_EQ(::read(io_.peer.get(), got.data(), got.size()), 64);
  EXPECT_EQ(got[63], 0x5A);

  std::array<uint8_t, 64> in{};
  size_t count = 0;
  EXPECT_EQ(dev->ReadReport(in, count, std::chrono::milliseconds(20)), HidDevice::IoStatus::kTimedOut);
  got[0] = 2;
  ASSERT_EQ(::write(io_.peer.get(), got.data(), 64), 64);
  ASSERT_EQ(dev->ReadReport(in, count), HidDevice::IoStatus::kDone);
  EXPECT_EQ(count, 64u);
  EXPECT_EQ(in[0], 2);

  // Nothing orders this thread against the read below. A cancel that comes before the read has
  // begun has to count as well, or the read, which has no time limit here, would never return.
  std::thread canceller([&] { dev->CancelRead(); });
  EXPECT_EQ(dev->ReadReport(in, count), HidDevice::IoStatus::kCancelled);
  canceller.join();

  // Closing the other end plays the part of unplugging the device. A read then reports kGone; for
  // the write only success is ruled out.
  io_.peer.reset();
  EXPECT_EQ(dev->ReadReport(in, count), HidDevice::IoStatus::kGone);
  EXPECT_NE(dev->WriteReport(out, std::chrono::milliseconds(50)), HidDevice::IoStatus::kDone);
}

TEST_F(HidTest, SystemIoOpensOnlyCharacterDevices) {
  // The real open path: /dev/null is a character device but not a hidraw node, so the hidraw
  // ioctls refuse it; a regular file is not opened at all.
  SetHidEnvironment({root_ / "sys", "/dev", nullptr});
  AddDevice("hidraw0", "0003:00001234:00005678", "Reader", kVendorDescriptor);
  // Renames the listed node to null, so that /dev/null passes the listing and reaches the real
  // open.
  std::ofstream(root_ / "sys" / "hidraw0" / "uevent") << "DEVNAME=null\n";
  auto dev = HidDevice::Open("/dev/null");
  ASSERT_NE(dev, nullptr);
  EXPECT_GE(dev->handle(), kFirstLinkFd);
  HidRawInfo info;
  EXPECT_FALSE(dev->Info(info));
  EXPECT_FALSE(dev->ProductString().has_value());

  // Here the node is listed under its proper name and the file exists, so the refusal can come
  // only from its being a regular file.
  fs::create_directories(root_ / "devfiles");
  std::ofstream(root_ / "devfiles" / "hidraw0") << "x";
  SetHidEnvironment({root_ / "sys", root_ / "devfiles", nullptr});
  std::ofstream(root_ / "sys" / "hidraw0" / "uevent") << "DEVNAME=hidraw0\n";
  EXPECT_EQ(HidDevice::Open((root_ / "devfiles" / "hidraw0").string()), nullptr);
}

}  // namespace
}  // namespace qv::platform
