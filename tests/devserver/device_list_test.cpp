// The device table file: every field checked, bad lines named, edits refused with their reason,
// and a saved table reads back equal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "devserver/device_list.h"
#include "text/text_file.h"

namespace qv::devserver {
namespace {

using Lines = std::vector<std::string>;

// Repeats whole characters, so a count of Chinese characters turns into a GBK length: "门" takes 2
// bytes there, and 24 of them make 48, over the 46-byte name field.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(DeviceList, ReadsEachLinkKindAndSkipsComments) {
  DeviceList list;
  // Six lines go in and four entries come out. Entry 2 has spaces around its separators, which
  // must not end up in the name or upset the link and numbers.
  ASSERT_EQ(list.Parse({"# Dev_id|name|link|clock id", "", "1|前门|udp 127.0.0.1 5005|1",
                        " 2 | Canteen 1 | com 1 9600 | 1", "3|Canteen 2|com 1 9600|2", "4|Desk reader|usb 1|0"}),
            DeviceListError::kNone);
  // Fatal on a mismatch, because the checks below index up to entry 3.
  ASSERT_EQ(list.Entries().size(), 4u);
  const DeviceEntry& door = list.Entries()[0];
  EXPECT_EQ(door.name, QString::fromUtf8("前门"));
  EXPECT_EQ(door.link.kind, DeviceLink::Kind::kNetwork);
  EXPECT_EQ(door.link.address, "127.0.0.1");
  EXPECT_EQ(door.link.port, 5005);
  EXPECT_EQ(list.Entries()[1].name, "Canteen 1");
  EXPECT_EQ(list.Entries()[1].link.Key(), list.Entries()[2].link.Key());  // one line, one link
  EXPECT_NE(list.Entries()[0].link.Key(), list.Entries()[3].link.Key());
  // One port is one line, whatever speed an entry names.
  EXPECT_EQ(DeviceLink::Parse("com 1 19200")->Key(), list.Entries()[1].link.Key());
  // The other half of the key rule: a different COM number, UDP port or USB number must give a
  // different key, or two separate links would count as one.
  EXPECT_NE(DeviceLink::Parse("com 2 9600")->Key(), list.Entries()[1].link.Key());
  EXPECT_NE(DeviceLink::Parse("udp 127.0.0.1 5006")->Key(), door.link.Key());
  EXPECT_NE(DeviceLink::Parse("usb 2")->Key(), list.Entries()[3].link.Key());
  EXPECT_EQ(list.Entries()[2].clock_id, 2);
  EXPECT_EQ(list.Entries()[3].link.kind, DeviceLink::Kind::kUsb);
}

TEST(DeviceList, NamesTheFirstBadLineAndKeepsTheTable) {
  struct Case {
    std::string line;
    DeviceListError error;
  };
  // Each line is parsed third, after an entry with id 1. That makes "1|a|..." a duplicate, while
  // the id 5 lines get past the id check and fail on a later field. Several values sit just
  // outside a limit: COM 0, clock id 65536, a 47-byte name.
  const Case cases[] = {
      {"0|a|com 1 9600|1", DeviceListError::kBadId},
      {"x|a|com 1 9600|1", DeviceListError::kBadId},
      {"1|a|com 1 9600|1", DeviceListError::kDuplicateId},
      {"5|a|tcp 1.2.3.4 5|1", DeviceListError::kBadLink},
      {"5|a|udp 1.2.3 5|1", DeviceListError::kBadLink},
      {"5|a|udp 1.2.3.400 5|1", DeviceListError::kBadLink},
      {"5|a|udp 127.0.0.1 70000|1", DeviceListError::kBadLink},
      {"5|a|com 0 9600|1", DeviceListError::kBadLink},
      {"5|a|com 1 9600|65536", DeviceListError::kBadClockId},
      {"5|a|com 1 9600", DeviceListError::kBadLine},
      {"5|a|b|com 1 9600|1", DeviceListError::kBadLine},
      // The device record's name field holds 46 bytes of GBK: 23 Chinese characters, not 24.
      {"5|" + std::string(47, 'n') + "|com 1 9600|1", DeviceListError::kNameTooLong},
      {"5|" + Repeat("门", 24) + "|com 1 9600|1", DeviceListError::kNameTooLong},
      {"5|" + std::string(100 << 20, 'n') + "|com 1 9600|1", DeviceListError::kNameTooLong},
  };
  for (const Case& c : cases) {
    DeviceList list;
    ASSERT_EQ(list.Parse({"1|first|com 1 9600|1"}), DeviceListError::kNone);
    int line = -1;
    // Reusing id 1 is no duplicate here: ids are compared within the new text, not with the table
    // already held. The comment line counts too, so the bad line is number 3.
    EXPECT_EQ(list.Parse({"1|first|com 1 9600|1", "# note", c.line}, &line), c.error) << c.line;
    EXPECT_EQ(line, 3) << c.line;
    EXPECT_EQ(list.Entries().size(), 1u) << c.line;
  }
}

TEST(DeviceList, EditsAreCheckedAndASavedTableReadsBackEqual) {
  DeviceList list;
  DeviceEntry e{7, QString::fromUtf8("食堂 1"), *DeviceLink::Parse("com 3 19200"), 2};
  EXPECT_EQ(list.Add(e), DeviceListError::kNone);
  EXPECT_EQ(list.Add(e), DeviceListError::kDuplicateId);
  DeviceEntry bad = e;
  bad.dev_id = 8;
  // The bar separates fields and a newline ends an entry, so a name holding either could not be
  // read back from the saved file.
  bad.name = "a|b";
  EXPECT_EQ(list.Add(bad), DeviceListError::kBadName);
  bad.name = "two\nlines";
  EXPECT_EQ(list.Add(bad), DeviceListError::kBadName);
  bad.name = QString::fromStdString(Repeat("门", 23));
  EXPECT_EQ(list.Add(bad), DeviceListError::kNone) << "23 Chinese characters fill the name field";
  // Frees id 8, so the next refusal can only come from the name: 46 bytes plus one for the 'x'.
  EXPECT_EQ(list.Remove(8), DeviceListError::kNone);
  bad.name += QLatin1Char('x');
  EXPECT_EQ(list.Add(bad), DeviceListError::kNameTooLong);
  e.clock_id = 3;
  EXPECT_EQ(list.Change(e), DeviceListError::kNone);
  EXPECT_EQ(list.Find(7)->clock_id, 3);
  bad = e;
  bad.dev_id = 9;
  EXPECT_EQ(list.Change(bad), DeviceListError::kUnknownId);
  EXPECT_EQ(list.Remove(9), DeviceListError::kUnknownId);
  // Ids from 100 up stay clear of 7 and 99, so the later refusal of 99 is due to the full table
  // alone.
  for (int32_t id = 100; list.Entries().size() < DeviceList::kCapacity; ++id)
    ASSERT_EQ(list.Add({id, "d", *DeviceLink::Parse("udp 127.0.0.1 6000"), 1}), DeviceListError::kNone);
  EXPECT_EQ(list.Add({99, "d", *DeviceLink::Parse("usb 2"), 0}), DeviceListError::kFull);

  const auto file = std::filesystem::temp_directory_path() / ("qv_device_list_" + std::to_string(std::random_device{}()) + ".txt");
  ASSERT_EQ(list.Save(file), DeviceListError::kNone);
  DeviceList read;
  ASSERT_EQ(read.Load(file), DeviceListError::kNone);
  EXPECT_EQ(read.Entries(), list.Entries());
  const auto lines = text::ReadGbkLines(file);
  ASSERT_TRUE(lines.has_value());
  // Index 1 because a line precedes the first entry. The clock id is the 3 set by Change.
  EXPECT_EQ((*lines)[1], "7|食堂 1|com 3 19200|3");
  std::filesystem::remove(file);
  int line = -1;
  EXPECT_EQ(read.Load(file, &line), DeviceListError::kUnreadable);
  // Zero replaces the -1: the file itself failed, so no line is to blame.
  EXPECT_EQ(line, 0);
  // Removing 7 succeeds only because the failed load left the earlier entries in place.
  EXPECT_EQ(read.Remove(7), DeviceListError::kNone);
  EXPECT_FALSE(read.Find(7).has_value());
}

}  // namespace
}  // namespace qv::devserver
