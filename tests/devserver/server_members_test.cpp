// The server's own work around the device API: the photo written as TEMP.JPG, the U-disk file that
// belongs to one connection at a time, and the font download that waits for its byte mask.
#include <fstream>
#include <iterator>

#include "deviceapi/quorvanex.h"
#include "devserver_fixture.h"
#include "sim/aeproto/font.h"
#include "sim/aeproto/records.h"

namespace qv::devserver::testing {
namespace {

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ServerMembers : public DevServerTest {};

// The photo arrives in pieces and is whole under its name when the call returns; nothing else is
// left in the folder.
TEST_F(ServerMembers, PhotoIsWrittenWholeAsTempJpg) {
  std::string photo(1300, '\0');
  for (size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<char>(i * 31 + 7);
  door_.With<sim::ae::RecordStore>([&](sim::ae::RecordStore& s) {
    s.photos[5] = Bytes(photo.begin(), photo.end());
    return 0;
  });
  int32_t size = 0;
  ASSERT_EQ(server().PhotoControl().ReadPhotoInfo(kDoor, 5, size).code(), 0);
  ASSERT_EQ(size, 1300);
  ASSERT_EQ(server().PhotoControl().ReadPhotoData(kDoor, 5, size, 0).code(), 0);
  EXPECT_EQ(FileBytes(folder_ / "TEMP.JPG"), photo);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u);  // the device table and the photo

  // A photo read that fails leaves the last whole photo in place.
  EXPECT_NE(server().PhotoControl().ReadPhotoData(kLine2, 5, size, 0).code(), 0);
  EXPECT_EQ(FileBytes(folder_ / "TEMP.JPG"), photo);
  EXPECT_EQ(server().PhotoControl().ReadPhotoData(kDoor, 5, -1, 0).code(), 12);
}

// One U-disk file at a time: a second connection is refused while the first has one open, its
// writes and close reach nothing, and a connection that goes away closes its file.
TEST_F(ServerMembers, UDiskFileBelongsToOneConnection) {
  const QString stick = QString::fromStdString((folder_ / "stick").string());
  const QString format = QStringLiteral("10 84 93 a7 ");
  const QString line = QStringLiteral("[listtype]=[1],[cardno]=[4711],[emp_no]=[7],[emp_name]=[张三]");
  QString error;
  auto other = Connect(error);
  ASSERT_NE(other, nullptr);

  EXPECT_EQ(server().UDiskControl().UDiskWriteNameList(line).code(), 12);  // no file yet
  ASSERT_EQ(server().UDiskControl().UDiskCreateNameListFile(0, kDoor, stick, 1, format, 32, 1234, 0).code(), 0);
  EXPECT_EQ(other->UDiskControl().UDiskCreateNameListFile(0, kDoor, stick, 1, format, 32, 1234, 0).code(), 12);
  EXPECT_EQ(other->UDiskControl().UDiskWriteNameList(line).code(), 12);
  EXPECT_EQ(other->UDiskControl().UDiskCloseFile().code(), 12);
  EXPECT_EQ(server().UDiskControl().UDiskWriteNameList(line).code(), 0);
  EXPECT_EQ(server().UDiskControl().UDiskCloseFile().code(), 0);
  EXPECT_EQ(server().UDiskControl().UDiskCloseFile().code(), 12);
  const std::filesystem::path file = folder_ / "stick" / "QV_DEV" / "DOWNLIST" / "QV00001.LST";
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::filesystem::path text = folder_ / "stick.txt";
  ASSERT_EQ(::UDiskToFile(file.c_str(), text.c_str()), 0);
  EXPECT_NE(FileBytes(text).find("4711"), std::string::npos);

  // The other connection takes the file now, and gives it up when it goes.
  ASSERT_EQ(other->UDiskControl().UDiskCreateNameListFile(0, kDoor, stick, 1, format, 32, 1234, 0).code(), 0);
  EXPECT_EQ(server().UDiskControl().UDiskCreateNameListFile(0, kDoor, stick, 1, format, 32, 1234, 0).code(), 12);
  other.reset();
  EXPECT_EQ(server().UDiskControl().UDiskCreateNameListFile(0, kDoor, stick, 1, format, 32, 1234, 0).code(), 0);
  EXPECT_EQ(server().UDiskControl().UDiskCloseFile().code(), 0);
  EXPECT_EQ(server().UDiskControl().UDiskCreateNameListFile(0, kUnknown, stick, 1, format, 32, 1234, 0).code(), 12);
}

// The device API refuses a font download until [Fonts] ByteMask is set; then the file's pages
// reach the device.
TEST_F(ServerMembers, FontDownloadWaitsForItsByteMask) {
  const std::filesystem::path font = folder_ / "small_font.bin";
  std::ofstream(font, std::ios::binary) << std::string(5024, 'F');
  const QString name = QString::fromStdString(font.string());
  EXPECT_NE(server().DevControl().DownLoadFontLibrary(kDoor, 1, name).code(), 0);
  EXPECT_TRUE(door_.With<sim::ae::FontStore>([](sim::ae::FontStore& s) { return s.page_order.empty(); }));

  setenv("QV_FONTS_BYTEMASK", "5A", 1);
  EXPECT_EQ(server().DevControl().DownLoadFontLibrary(kDoor, 1, name).code(), 0);
  EXPECT_EQ(door_.With<sim::ae::FontStore>([](sim::ae::FontStore& s) { return s.page_order.size(); }),
            32u);  // two pages of 16 blocks
  EXPECT_NE(server().DevControl().DownLoadFontLibrary(kDoor, 1, name + "-missing").code(), 0);
  EXPECT_EQ(server().DevControl().DownLoadFontLibrary(kLine2, 1, name).code(), 11);
  unsetenv("QV_FONTS_BYTEMASK");
}

}  // namespace
}  // namespace qv::devserver::testing
