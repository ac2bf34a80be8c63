// The card and photo sheets of the setup control in the control host, read from a scripted fake
// server and rendered alone into the screenshot folder: tsConsumeCardFormat, tsICCardSetup with
// both layouts filled, tsTakePhoto with a scripted photo.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

#include "setup/page_card.h"
#include "sheet_host_support.h"

namespace qv::controls {
namespace {

using test::Rule;

QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }

QByteArray ScriptedPhoto() {
  QImage image(320, 240, QImage::Format_RGB32);
  image.fill(QColor(40, 90, 140));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(240, 200, 160));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPoint(160, 100), 55, 65);
  painter.drawRoundedRect(70, 175, 180, 80, 40, 40);
  // Ends the painting before the image is encoded, while the painter still has it as its device.
  painter.end();
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG");
  return jpeg;
}

TEST(CardPhotoHost, TheCardAndPhotoSheetsRenderFilled) {
  test::SheetHost host;
  BlockParams areas;
  areas.flag = 1;
  // The first value of an item is a block number, four blocks to a sector, and the fifth tells
  // which area it describes. The last item starts at block 16, which is sector 4, the index
  // expected of cmbPerSectionIndex below.
  areas.items = {{4, 0, 0, 1, 0, 0}, {8, 1, 1, 2, 1, 0}, {12, 0, 0, 3, 6, 0}, {16, 1, 0, 4, 7, 0}};
  BlockParams blocks;
  blocks.flag = 1;
  blocks.items = {{6, 0, 1, 5, kBlockItemMark, 4}, {9, 0, 0, 6, kBlockItemMark, 2}, {10, 0, 1, 7, kBlockItemMark, 1}};
  // The two ReadBlockParam rules are told apart by their arguments: device 1 with set 0 gets the
  // areas, with set 1 the blocks. ReadPhotoData returns no picture; its rule writes TEMP.JPG
  // during the call, and the sheet takes it from there.
  const QJsonArray rules = {
      Rule("ICardControl.ReadCardContrParam", {{"out_flag", 0x80}}),
      Rule("ICardControl.ReadBlockParam", {{"out_block", Hex(areas.Encode())}}, {"1", "0"}),
      Rule("ICardControl.ReadBlockParam", {{"out_block", Hex(blocks.Encode())}}, {"1", "1"}),
      Rule("IMealControl.ReadCardFormatParam",
           {{"out_result", 0}, {"out_bitmap", 3}, {"out_priority", 2}, {"out_state", 1}, {"out_consume_key", 4},
            {"out_top_up_key", 5}}),
      Rule("IMealControl.ReadCPUCardAID", {{"out_aid", "D1560000401020300000001100000000"}}),
      Rule("IMealControl.ReadCPUAuthorMode", {{"out_mode", 1}}),
      Rule("IPhotoControl.ReadPhotoStorageInfo",
           {{"out_capacity", 5000}, {"out_stored", 57}, {"out_last_serial", 57}, {"out_size_kind", 1}}),
      Rule("IPhotoControl.ReadPhotoType", {{"out_size_kind", 1}}),
      Rule("IPhotoControl.ReadPhotoInfo", {{"out_size", 18432}}),
      QJsonObject{{"method", "IPhotoControl.ReadPhotoData"},
                  {"write_file", QJsonObject{{"path", host.FilePath("TEMP.JPG")}, {"hex", Hex(ScriptedPhoto())}}}},
  };
  ASSERT_TRUE(host.WriteScript("script.json", test::Script(rules)));
  struct Row {
    const char* sheet;
    QStringList gets;
    QList<QJsonValue> values;
  };
  // gets and values run in parallel. The flag 0x80 has bit 7 set and so checks rbReadSn; the photo
  // size comes back as text.
  const Row rows[] = {
      {"tsConsumeCardFormat", {"cbsetbmp.currentIndex", "cbCPUAuthorMode.currentIndex"}, {3, 1}},
      {"tsICCardSetup", {"cbPermit1.checked", "cbPermit2.checked", "rbReadSn.checked", "cmbPerSectionIndex.currentIndex"},
       {true, true, true, 4}},
      {"tsTakePhoto", {"edtaSize.text"}, {"18432"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sheet);
    const QString png = host.Png(row.sheet);
    // Each sheet has a host run of its own, which shows it, reads it through ReadCurPageSetup and
    // reports the wanted properties. The data folder must be the one TEMP.JPG is written to, or
    // the photo read would not find its file.
    const test::HostRun run = host.Render({1000, 680}, {"--show", row.sheet, "--call", "ReadCurPageSetup||"}, row.gets,
                                          png, {.env = {"QV_PATHS_DATADIR=" + host.Path()}, .wait_ms = 60000});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const auto calls = run.With("call");
    ASSERT_EQ(calls.size(), 1) << run.out.toStdString();
    // 0 means that the page read succeeded; otherwise the picture could show a sheet with its
    // initial values.
    EXPECT_EQ(calls[0].value("Result"), QJsonValue(0)) << run.out.toStdString();
    const auto gets = run.With("get");
    ASSERT_EQ(gets.size(), row.values.size()) << run.out.toStdString();
    for (qsizetype i = 0; i < gets.size(); ++i) EXPECT_EQ(gets[i].value("value"), row.values[i]) << row.gets[i].toStdString();
    EXPECT_EQ(QImage(png).size(), QSize(1000, 680));
  }
}

}  // namespace
}  // namespace qv::controls
