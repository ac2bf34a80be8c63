// The setup control's card sheets (tsConsumeCardFormat, tsICCardSetup) and photo sheet
// (tsTakePhoto) on the fake device server and the scripted UI services.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "controls/control_helpers.h"
#include "controls/forms.h"
#include "setup/fdevsetup.h"
#include "setup/page_card.h"
#include "setup/page_photo.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

using sim::ScriptRule;

QByteArray Items(int32_t flag, std::vector<BlockParams::Item> items) {
  BlockParams p;
  p.flag = flag;
  p.items = std::move(items);
  return p.Encode();
}

class CardPhotoPages : public test::ControlFixture {
 protected:
  // A failed ASSERT here keeps the test body from running with null pointers. Device number 1 is
  // the first argument in the call texts below.
  void SetUp() override {
    control = MakeControl<TFDevSetup>(QStringLiteral("FDevSetup"));
    ASSERT_NE(control, nullptr);
    control->setDevId(1);
    pages = control->pages();
    card = pages->Sheet(QStringLiteral("tsICCardSetup"))->findChild<ICCardSheet*>();
    photo = pages->Sheet(QStringLiteral("tsTakePhoto"))->findChild<PhotoSheet*>();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(photo, nullptr);
  }
  QComboBox* Combo(const char* name) const {
    auto* c = qobject_cast<QComboBox*>(FindWidget(pages, QString::fromLatin1(name)));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  QCheckBox* Box(const char* name) const { return qobject_cast<QCheckBox*>(FindWidget(pages, QString::fromLatin1(name))); }
  QLineEdit* Edit(const char* name) const { return qobject_cast<QLineEdit*>(FindWidget(pages, QString::fromLatin1(name))); }
  int Index(const char* name) const { return Combo(name)->currentIndex(); }
  // The block combos skip some blocks, so their index isn't the block number; the item's key is.
  int BlockKey(const char* name) const { return WidgetValue(Combo(name), WidgetKind::kComboKey).toInt(); }
  // Scripts the answer of a method for any arguments. With times at -1 the rule keeps answering,
  // and a later rule for the same method takes over from an earlier one; a non-zero code makes the
  // call fail.
  void Script(const QString& method, QVariantMap outs, int32_t code = 0, int times = -1) {
    ScriptRule rule;
    rule.method = method;
    rule.outs = std::move(outs);
    rule.code = code;
    rule.times = times;
    server->Script(rule);
  }
  int32_t ReadPage(const char* sheet, QString* text = nullptr) {
    QString t;
    const int32_t code = control->ReadPageByName(QString::fromLatin1(sheet), t);
    if (text != nullptr) *text = t;
    return code;
  }
  int32_t WritePage(const char* sheet) {
    QString t;
    return control->WritePageByName(QString::fromLatin1(sheet), t);
  }
  // The block set the fake holds for a kind, decoded.
  std::optional<BlockParams> StoredSet(int32_t kind) const {
    // The fake files a written set under the method that reads it, with the set number as key. The
    // result is empty both when nothing was stored and when the bytes don't decode.
    auto values = server->StoredValues(1, QStringLiteral("ICardControl.ReadBlockParam"), {QString::number(kind)});
    if (!values) return std::nullopt;
    return BlockParams::Decode(values->value(QStringLiteral("block")).toByteArray());
  }
  // The photo comes as a file, not as a call result: the data call writes it to this path and the
  // sheet picks it up from there.
  QString PhotoPath() const { return GetExeFolder() + QLatin1String(PhotoSheet::kPhotoFile); }

  TFDevSetup* control = nullptr;
  PageControl* pages = nullptr;
  ICCardSheet* card = nullptr;
  PhotoSheet* photo = nullptr;
};

// The block parameter array on the wire: 32-bit little-endian flag, 0, count, then six values
// per item.
TEST(BlockParamsLayout, IntegersInOrderLittleEndian) {
  BlockParams p;
  p.flag = 1;
  p.items = {{0x34, 0, 1, 7, 254, 4}};
  // One item makes 36 bytes: three header integers, 12 bytes together, and six item integers, 24
  // bytes.
  const QByteArray bytes = QByteArray::fromHex(
      "01000000" "00000000" "01000000" "34000000" "00000000" "01000000" "07000000" "fe000000" "04000000");
  EXPECT_EQ(p.Encode(), bytes);
  const auto back = BlockParams::Decode(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->flag, 1);
  EXPECT_EQ(back->items, p.items);
  EXPECT_EQ(BlockParams().Encode(), QByteArray(12, '\0'));
  // The count is checked against the bytes that follow: 1 with no item behind it is refused, and
  // so is ffffffff, which is -1 as a signed integer.
  EXPECT_FALSE(BlockParams::Decode(QByteArray::fromHex("010000000000000001000000")).has_value());
  EXPECT_FALSE(BlockParams::Decode(QByteArray::fromHex("0100000000000000ffffffff")).has_value());
}

// ---- tsConsumeCardFormat ----

TEST_F(CardPhotoPages, CardFormatReadSelectsKindZeroAndFillsThePage) {
  // Starts on another kind to show that the page read goes back to kind 0 before asking the
  // device.
  Combo("cbsetcardtype")->setCurrentIndex(2);
  Script("IMealControl.ReadCardFormatParam",
         {{"out_result", 1}, {"out_bitmap", 4}, {"out_priority", 7}, {"out_state", 1}, {"out_consume_key", 3},
          {"out_top_up_key", 12}});
  Script("IMealControl.ReadCPUCardAID", {{"out_aid", "D1560000401020400000001100000000"}});
  Script("IMealControl.ReadCPUAuthorMode", {{"out_mode", 2}});
  EXPECT_EQ(ReadPage("tsConsumeCardFormat"), 0);
  EXPECT_EQ(server->CallTexts("IMealControl.ReadCardFormatParam"), QStringList{"IMealControl.ReadCardFormatParam(1, 0)"});
  EXPECT_EQ(Index("cbsetcardtype"), 0);
  EXPECT_EQ(Index("cbResult"), 1);
  EXPECT_EQ(Combo("cbsetbmp")->currentText(), "IC卡读头和ID设备");
  EXPECT_EQ(Edit("edsetpirty")->text(), "7");
  EXPECT_EQ(Index("cbsetcardsta"), 1);
  EXPECT_EQ(Index("cbconsumeEncrpy"), 3);
  EXPECT_EQ(Index("cbmallowEncrpy"), 12);
  EXPECT_EQ(Index("cbCPUAID"), 1);
  EXPECT_EQ(Index("cbCPUAuthorMode"), 2);
}

TEST_F(CardPhotoPages, CpuApplicationIdIsMatchedExactly) {
  struct Row {
    QString aid;
    int item;
  };
  // The comparison is on the exact text, so lower case or blanks between the bytes don't match. No
  // match gives item 2, the same item as the third known id, so a 2 alone doesn't tell a match
  // from the fallback.
  const std::vector<Row> rows = {
      {"D1560000401020300000001100000000", 0},
      {"D1560000401020400000001100000000", 1},
      {"D1560000401020300000002100000000", 2},
      {"D1560000401020400000002100000000", 3},
      {"d1560000401020400000002100000000", 2},   // lower case matches nothing
      {"D1 56 00 00 40 10 20 40 00 00 00 21 00 00 00 00", 2},
      {"", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.aid.toStdString());
    // Back to item 0, so that the 2 of one row isn't left over for the next.
    Combo("cbCPUAID")->setCurrentIndex(0);
    Script("IMealControl.ReadCPUCardAID", {{"out_aid", row.aid}});
    EXPECT_EQ(ReadPage("tsConsumeCardFormat"), 0);
    EXPECT_EQ(Index("cbCPUAID"), row.item);
  }
}

TEST_F(CardPhotoPages, CpuReadFailureReportsItsTextAndKeepsTheMode) {
  // Index 1 differs from the scripted mode 0, so a mode applied in spite of the failed id read
  // would show.
  Combo("cbCPUAuthorMode")->setCurrentIndex(1);
  Script("IMealControl.ReadCPUAuthorMode", {{"out_mode", 0}}, 0);
  Script("IMealControl.ReadCPUCardAID", {}, 3);
  QString text;
  EXPECT_EQ(ReadPage("tsConsumeCardFormat", &text), 3);
  EXPECT_EQ(text, "读取CPU卡参数失败");
  EXPECT_EQ(Index("cbCPUAuthorMode"), 1);
}

// The page write sends the card format only while ckcardtype is checked; the fake keeps what it
// got, so a read of the same kind shows it again.
TEST_F(CardPhotoPages, CardFormatWriteRoundTripsThroughTheServer) {
  ASSERT_EQ(ReadPage("tsConsumeCardFormat"), 0);
  Combo("cbsetbmp")->setCurrentIndex(5);
  Edit("edsetpirty")->setText(QStringLiteral("abc"));
  Combo("cbsetcardsta")->setCurrentIndex(1);
  Combo("cbconsumeEncrpy")->setCurrentIndex(9);
  Combo("cbmallowEncrpy")->setCurrentIndex(15);
  Combo("cbCPUAuthorMode")->setCurrentIndex(2);
  server->ClearCalls();
  EXPECT_EQ(WritePage("tsConsumeCardFormat"), 0);
  EXPECT_TRUE(server->CallTexts("IMealControl.SetCardFormatParam").isEmpty());
  EXPECT_EQ(server->CallTexts("IMealControl.SetCPUAuthorMode"), QStringList{"IMealControl.SetCPUAuthorMode(1, 2)"});

  // The read puts the device's values back into the page, so the edits have to be made once more
  // before the second write.
  ASSERT_EQ(ReadPage("tsConsumeCardFormat"), 0);
  Box("ckcardtype")->setChecked(true);
  Combo("cbsetbmp")->setCurrentIndex(5);
  Edit("edsetpirty")->setText(QStringLiteral("abc"));
  Combo("cbsetcardsta")->setCurrentIndex(1);
  Combo("cbconsumeEncrpy")->setCurrentIndex(9);
  Combo("cbmallowEncrpy")->setCurrentIndex(15);
  server->ClearCalls();
  EXPECT_EQ(WritePage("tsConsumeCardFormat"), 0);
  // In order: device 1, kind 0, bitmap 5, priority 1, state 1, consume key 9, top-up key 15 and a
  // final 0. The priority typed as abc is no number and goes out as 1.
  EXPECT_EQ(server->CallTexts("IMealControl.SetCardFormatParam"),
            QStringList{"IMealControl.SetCardFormatParam(1, 0, 5, 1, 1, 9, 15, 0)"});

  Combo("cbsetbmp")->setCurrentIndex(0);
  Edit("edsetpirty")->setText(QStringLiteral("3"));
  Combo("cbconsumeEncrpy")->setCurrentIndex(0);
  ASSERT_EQ(ReadPage("tsConsumeCardFormat"), 0);
  EXPECT_EQ(Index("cbsetbmp"), 5);
  EXPECT_EQ(Edit("edsetpirty")->text(), "1");
  EXPECT_EQ(Index("cbsetcardsta"), 1);
  EXPECT_EQ(Index("cbconsumeEncrpy"), 9);
  EXPECT_EQ(Index("cbmallowEncrpy"), 15);

  // A failed write is not reported.
  server->ScriptCode("IMealControl.SetCardFormatParam", 5);
  Edit("edsetpirty")->setText(QStringLiteral("2"));
  EXPECT_EQ(WritePage("tsConsumeCardFormat"), 0);
}

// ---- tsICCardSetup ----

TEST_F(CardPhotoPages, BlockSetsSaveAndLoadAgainWithTheEnableFlag) {
  Box("cbPermit2")->setChecked(true);
  Combo("cmbDirSectionIndex")->setCurrentIndex(1);
  Combo("cmbDirPassword")->setCurrentIndex(1);
  Combo("cmbDirPasswordKind")->setCurrentIndex(1);
  Combo("cmbDirPasswordIndex")->setCurrentIndex(3);
  Combo("cmbPublishSectionIndex")->setCurrentIndex(-1);  // empty: sector 0
  Combo("cmbPubSectionIndex")->setCurrentIndex(6);
  Combo("cmbPubPasswordIndex")->setCurrentIndex(7);
  Combo("cmbPerSectionIndex")->setCurrentIndex(15);
  Combo("cmbPerPassword")->setCurrentIndex(1);
  Box("cbPermit1")->setChecked(true);
  // Block numbers are 4 * sector + block, here 4 * 3 + 2 = 14. Items are found by that key because
  // this combo doesn't offer each block of a sector.
  Combo("cbBaseInfo")->setCurrentIndex(Combo("cbBaseInfo")->findData(4 * 3 + 2));
  Combo("cbBaseInfoPwd")->setCurrentIndex(1);
  Combo("cbBaseInfoPwdIndex")->setCurrentIndex(5);
  Combo("cbConsume1")->setCurrentIndex(Combo("cbConsume1")->findData(4 * 2 + 1));
  Combo("cbConsumePwdIndex")->setCurrentIndex(2);
  Combo("cbTheCardTime1")->setCurrentIndex(Combo("cbTheCardTime1")->findData(2));
  card->saveAction()->trigger();
  EXPECT_EQ(ui->RecordTexts(), (QStringList{"SystemBeep: : ", "MessageBox: 通知: 设置成功"}));

  const auto areas = StoredSet(kBlockSet20);
  ASSERT_TRUE(areas.has_value());
  EXPECT_EQ(areas->flag, 1);
  // The first value is the sector index times four: 1 gives 4, 6 gives 24, 15 gives 60, and the
  // empty combo gives 0. Next come the password kind, the password choice and its index, then the
  // number that marks the area: 0, 1, 6 or 7.
  const std::vector<BlockParams::Item> area_items = {
      {4, 1, 1, 3, 0, 0}, {0, 0, 0, 0, 1, 0}, {24, 0, 0, 7, 6, 0}, {60, 0, 1, 0, 7, 0}};
  EXPECT_EQ(areas->items, area_items);
  const auto blocks = StoredSet(kBlockSet10);
  ASSERT_TRUE(blocks.has_value());
  EXPECT_EQ(blocks->flag, 1);
  // Here the blocks are told apart by the last value: 4 for cbBaseInfo, 2 for cbConsume1 and 1 for
  // cbTheCardTime1, with 254 in the fifth place of each.
  const std::vector<BlockParams::Item> block_items = {
      {14, 0, 1, 5, 254, 4}, {9, 0, 0, 2, 254, 2}, {2, 0, 0, 0, 254, 1}};
  EXPECT_EQ(blocks->items, block_items);

  // Everything changed locally comes back from the device.
  Box("cbPermit1")->setChecked(false);
  Box("cbPermit2")->setChecked(false);
  for (const char* name : {"cmbDirSectionIndex", "cmbPerSectionIndex", "cbBaseInfo", "cbConsume1", "cbBaseInfoPwdIndex"})
    Combo(name)->setCurrentIndex(0);
  card->readAction()->trigger();
  EXPECT_TRUE(Box("cbPermit2")->isChecked());
  EXPECT_TRUE(Box("cbPermit1")->isChecked());
  EXPECT_EQ(Index("cmbDirSectionIndex"), 1);
  EXPECT_EQ(Index("cmbDirPasswordKind"), 1);
  // It was saved from an empty combo as sector 0, so it comes back as item 0, not empty.
  EXPECT_EQ(Index("cmbPublishSectionIndex"), 0);
  EXPECT_EQ(Index("cmbPerSectionIndex"), 15);
  EXPECT_EQ(BlockKey("cbBaseInfo"), 14);
  // 14 splits into sector 14 / 4 = 3 and block 14 % 4 = 2.
  EXPECT_EQ(Combo("cbBaseInfo")->currentText(), "第 3 扇区,第 2 块");
  EXPECT_EQ(Index("cbBaseInfoPwdIndex"), 5);
  EXPECT_EQ(BlockKey("cbConsume1"), 9);
  EXPECT_EQ(BlockKey("cbTheCardTime1"), 2);
}

TEST_F(CardPhotoPages, SavingThe10FormatSendsOnlyTheBlocksShown) {
  Box("cbPermit2")->setChecked(false);
  Box("cbPermit1")->setChecked(true);
  // An empty base info combo is still sent, as block 0, while empty consume and card time combos
  // are left out of the set.
  Combo("cbBaseInfo")->setCurrentIndex(-1);
  Combo("cbConsume1")->setCurrentIndex(-1);
  Combo("cbTheCardTime1")->setCurrentIndex(-1);
  EXPECT_EQ(card->SaveCardReadParam(), 0);
  // Both sets go out, set 0 first; with cbPermit2 unchecked it has flag 0 and no items, which
  // switches the stored one off.
  EXPECT_EQ(server->CallTexts("ICardControl.SetBlockParam"),
            (QStringList{"ICardControl.SetBlockParam(1, 0, " + sim::ArgumentText(Items(0, {})) + ")",
                         "ICardControl.SetBlockParam(1, 1, " +
                             sim::ArgumentText(Items(1, {{0, 0, 0, 0, 254, 4}})) + ")"}));
  // Saving with the box off overwrites the stored set with an empty one, so the old blocks don't
  // stay behind.
  Box("cbPermit1")->setChecked(false);
  EXPECT_EQ(card->SaveCardReadParam(), 0);
  EXPECT_EQ(StoredSet(kBlockSet10)->items.size(), 0u);
  EXPECT_EQ(StoredSet(kBlockSet10)->flag, 0);
}

TEST_F(CardPhotoPages, LoadingStopsAtASetThatIsNotEnabled) {
  struct Row {
    const char* what;
    QByteArray set0;
    int32_t code;
    int reads;  // ReadBlockParam calls
    bool permit2;
  };
  // A set counts as held when its flag is 1 and it has items. An empty array means that nothing is
  // set and gives 0, but an array that can't be decoded gives -1: the one with count 2 carries 24
  // bytes, a single item, and the short one lacks the full 12-byte header. cbPermit2 is cleared in
  // the failing cases too.
  const std::vector<Row> rows = {
      {"flag 0 with items", Items(0, {{4, 0, 0, 0, 0, 0}}), 0, 1, false},
      {"flag 1 without items", Items(1, {}), 0, 1, false},
      {"an empty array", QByteArray(), 0, 1, false},
      {"a count beyond the items", QByteArray::fromHex("010000000000000002000000") + QByteArray(24, '\0'), -1, 1, false},
      {"a short array", QByteArray::fromHex("0100"), -1, 1, false},
      {"flag 1 with items", Items(1, {{8, 0, 0, 0, 0, 0}}), 0, 2, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Both boxes start checked, so that clearing one and leaving the other alone can be seen.
    Box("cbPermit1")->setChecked(true);
    Box("cbPermit2")->setChecked(true);
    // The rule names no set number, so in the last row it answers the read of set 1 as well.
    Script("ICardControl.ReadBlockParam", {{"out_block", row.set0}});
    server->ClearCalls();
    EXPECT_EQ(card->LoadCardReadParam(), row.code);
    EXPECT_EQ(server->CallTexts("ICardControl.ReadBlockParam").size(), row.reads);
    EXPECT_EQ(Box("cbPermit2")->isChecked(), row.permit2);
    // Set 1 is read only after set 0 held items; otherwise cbPermit1 keeps its state.
    if (row.reads == 1) {
      EXPECT_TRUE(Box("cbPermit1")->isChecked());
    }
  }
}

TEST_F(CardPhotoPages, ReadModeFollowsBit7AndFailedCallsGiveMinusOne) {
  // Bit 7 of the flag chooses the mode: 0x81 has it set and picks rbReadSn, 0x01 hasn't and picks
  // rbReadCardNo.
  Script("ICardControl.ReadCardContrParam", {{"out_flag", 0x81}});
  EXPECT_EQ(card->LoadCardReadParam(), 0);
  EXPECT_TRUE(qobject_cast<QRadioButton*>(FindWidget(pages, QStringLiteral("rbReadSn")))->isChecked());
  Script("ICardControl.ReadCardContrParam", {{"out_flag", 0x01}});
  EXPECT_EQ(card->LoadCardReadParam(), 0);
  EXPECT_TRUE(qobject_cast<QRadioButton*>(FindWidget(pages, QStringLiteral("rbReadCardNo")))->isChecked());
  // The saver keeps the flag with bit 7 from the buttons; no call sends it.
  qobject_cast<QRadioButton*>(FindWidget(pages, QStringLiteral("rbReadSn")))->setChecked(true);
  EXPECT_EQ(card->SaveCardReadParam(), 0);
  // The device's 0x01 keeps its low bit and gains bit 7 from the button: 0x01 with 0x80 gives
  // 0x81.
  EXPECT_EQ(card->ControlFlag(), 0x81);

  // The device's own code 4 isn't passed on; it becomes -1, as does a raised call.
  server->ScriptCode("ICardControl.ReadBlockParam", 4);
  EXPECT_EQ(card->LoadCardReadParam(), -1);
  server->ScriptRaised("ICardControl.ReadCardContrParam", QStringLiteral("gone"));
  server->ClearCalls();
  // Both start with the control flag, so when that call fails neither gets as far as the block
  // sets.
  EXPECT_EQ(card->LoadCardReadParam(), -1);
  EXPECT_EQ(card->SaveCardReadParam(), -1);
  EXPECT_TRUE(server->CallTexts("ICardControl.ReadBlockParam").isEmpty());
  EXPECT_TRUE(server->CallTexts("ICardControl.SetBlockParam").isEmpty());
}

TEST_F(CardPhotoPages, SaveButtonReportsEachOutcome) {
  server->ScriptCode("ICardControl.SetBlockParam", 2);
  card->saveAction()->trigger();
  EXPECT_EQ(ui->RecordTexts(), (QStringList{"SystemBeep: : ", "MessageBox: 通知: 设置设备高级消费策略失败"}));
  // The failure of the first set ends the save; the second isn't tried.
  EXPECT_EQ(server->CallTexts("ICardControl.SetBlockParam").size(), 1);
}

TEST_F(CardPhotoPages, SectorDirectoryNeitherShowsNorBeeps) {
  Script("IDoorControl.ReadCardFormatDirectory", {{"out_sector", 9}});
  card->readDirectoryAction()->trigger();
  EXPECT_EQ(Index("cb1"), 9);
  Combo("cb1")->setCurrentIndex(4);
  card->setDirectoryAction()->trigger();
  EXPECT_EQ(server->CallTexts("IDoorControl.SetCardFormatDirectory"), QStringList{"IDoorControl.SetCardFormatDirectory(1, 4)"});
  server->ScriptCode("IDoorControl.ReadCardFormatDirectory", 3);
  card->readDirectoryAction()->trigger();
  // A failed read leaves the chosen sector as it was and, like the two actions before it, shows no
  // message.
  EXPECT_EQ(Index("cb1"), 4);
  EXPECT_TRUE(ui->RecordTexts().isEmpty());
  EXPECT_EQ(FindWidget(pages, QStringLiteral("grp1")), static_cast<QWidget*>(control->sectorGroup()));
}

TEST_F(CardPhotoPages, BlockCombosOfferTheirBlocks) {
  auto keys = [this](const char* name) {
    std::vector<int> k;
    for (int i = 0; i < Combo(name)->count(); ++i) k.push_back(Combo(name)->itemData(i).toInt());
    return k;
  };
  // Block 2 of sector 0, then blocks 0 and 2 of sectors 1 to 15: 4 and 6, 8 and 10, up to 60 and
  // 62, 31 items in all.
  std::vector<int> base = {2};
  for (int s = 1; s < 16; ++s) base.insert(base.end(), {4 * s, 4 * s + 2});
  EXPECT_EQ(keys("cbBaseInfo"), base);
  // Again block 2 alone from sector 0, then each block from 4 to 63. Item 1 is therefore block 4,
  // which is sector 1, block 0.
  std::vector<int> data = {2};
  for (int b = 4; b < 64; ++b) data.push_back(b);
  EXPECT_EQ(keys("cbConsume1"), data);
  EXPECT_EQ(keys("cbTheCardTime1"), data);
  EXPECT_EQ(Combo("cbConsume1")->itemText(1), "第 1 扇区,第 0 块");
}

// ---- tsTakePhoto ----

ScriptRule WritesPhoto(const QString& path, QColor colour) {
  ScriptRule rule;
  rule.method = QStringLiteral("IPhotoControl.ReadPhotoData");
  // Path and colour are captured by value because the rule outlives this function and runs later,
  // inside the device call.
  rule.on_call = [path, colour](const sim::ServerCallRecord&) {
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path, "JPG");
  };
  return rule;
}

TEST_F(CardPhotoPages, PageReadShowsTheFiguresAndFetchesTheLastPhoto) {
  // Two kinds are in play: the storage info's 1 is shown in edPhotoType as 320X240, and
  // ReadPhotoType's 2 selects the item of cbPhotoType. The last serial, 57, is put into
  // edtPhotoIndex and fetched at once with the size from ReadPhotoInfo.
  Script("IPhotoControl.ReadPhotoStorageInfo",
         {{"out_capacity", 3000}, {"out_stored", 12}, {"out_last_serial", 57}, {"out_size_kind", 1}});
  Script("IPhotoControl.ReadPhotoType", {{"out_size_kind", 2}});
  Script("IPhotoControl.ReadPhotoInfo", {{"out_size", 4096}});
  server->Script(WritesPhoto(PhotoPath(), Qt::darkCyan));
  QString text;
  EXPECT_EQ(ReadPage("tsTakePhoto", &text), 0) << text.toStdString();
  EXPECT_EQ(Edit("edRecordMax")->text(), "3000");
  EXPECT_EQ(Edit("edRecordStorage")->text(), "12");
  EXPECT_EQ(Edit("edPhotoLastIndex")->text(), "57");
  EXPECT_EQ(Edit("edPhotoType")->text(), "320X240");
  EXPECT_EQ(Index("cbPhotoType"), 2);
  EXPECT_EQ(Edit("edtPhotoIndex")->text(), "57");
  EXPECT_EQ(Edit("edtaSize")->text(), "4096");
  EXPECT_EQ(server->CallTexts("IPhotoControl.ReadPhotoData"), QStringList{"IPhotoControl.ReadPhotoData(1, 57, 4096, 0)"});
  EXPECT_FALSE(photo->image()->pixmap().isNull());
  const QStringList& lines = control->cache().Lines();
  for (const auto& [key, value] : std::vector<std::pair<QString, QString>>{
           {"RECORDMAX", "3000"}, {"RECORDSTORAGE", "12"}, {"PHOTOLASTINDEX", "57"}, {"STORAGEPHOTOTYPE", "1"}, {"PHOTOTYPE", "2"}}) {
    // The cache holds plain lines, a key followed by its value, hence the at + 1 below.
    const qsizetype at = lines.indexOf(key);
    ASSERT_GE(at, 0) << key.toStdString();
    EXPECT_EQ(lines.value(at + 1), value) << key.toStdString();
  }
}

TEST_F(CardPhotoPages, PhotoFetchEdges) {
  struct Row {
    const char* what;
    QString serial;
    int32_t info_code;
    int32_t size;
    bool writes;            // the data call writes TEMP.JPG
    int32_t result;
    QStringList shown;
    QString data_call;      // empty: none
  };
  // Serial x falls back to 1. Size 0 is no error but makes no data call. When the size read fails,
  // its code 3 is the result; when the data call succeeds and no file turns up, the result is -1.
  const std::vector<Row> rows = {
      {"size 0 fetches nothing", "5", 0, 0, true, 0, {}, {}},
      {"a non-number serial is 1", "x", 0, 10, true, 0, {}, "IPhotoControl.ReadPhotoData(1, 1, 10, 0)"},
      {"the size read fails", "5", 3, 0, true, 3, {"MessageBox: : 读取失败"}, {}},
      {"the file never appears", "5", 0, 10, false, -1, {"MessageBox: : 读取照片失败"},
       "IPhotoControl.ReadPhotoData(1, 5, 10, 0)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A photo left from an earlier fetch is gone before the next one.
    QImage old(8, 8, QImage::Format_RGB32);
    old.fill(Qt::red);
    ASSERT_TRUE(old.save(PhotoPath(), "JPG"));
    Script("IPhotoControl.ReadPhotoInfo", {{"out_size", row.size}}, row.info_code);
    ScriptRule data;
    data.method = QStringLiteral("IPhotoControl.ReadPhotoData");
    server->Script(row.writes ? WritesPhoto(PhotoPath(), Qt::blue) : data);
    Edit("edtPhotoIndex")->setText(row.serial);
    server->ClearCalls();
    ui->ClearRecords();
    const qint64 paused = ui->paused_ms();
    EXPECT_EQ(photo->LoadPhoto().code(), row.result);
    EXPECT_EQ(ui->RecordTexts(), row.shown);
    EXPECT_EQ(server->CallTexts("IPhotoControl.ReadPhotoData"),
              row.data_call.isEmpty() ? QStringList() : QStringList{row.data_call});
    // The old file is removed even when nothing is fetched, so a file on disk after the call can
    // only come from this fetch.
    EXPECT_EQ(QFile::exists(PhotoPath()), row.writes && !row.data_call.isEmpty());
    if (row.result == -1) {
      // The sheet waits through the UI services, where the pauses are added up: a first pause,
      // then kPhotoChecks waits of kPhotoCheckMs for the file before it gives up.
      EXPECT_EQ(ui->paused_ms() - paused, PhotoSheet::kFirstPauseMs + PhotoSheet::kPhotoChecks * PhotoSheet::kPhotoCheckMs);
    }
  }
}

TEST_F(CardPhotoPages, PhotoOfTheNewSerialIsShownNotTheOldOne) {
  QImage old(8, 8, QImage::Format_RGB32);
  old.fill(Qt::red);
  ASSERT_TRUE(old.save(PhotoPath(), "JPG"));
  Script("IPhotoControl.ReadPhotoInfo", {{"out_size", 99}});
  server->Script(WritesPhoto(PhotoPath(), Qt::blue));
  Edit("edtPhotoIndex")->setText(QStringLiteral("8"));
  EXPECT_EQ(photo->LoadPhoto().code(), 0);
  const QImage shown = photo->image()->pixmap().toImage();
  // JPEG changes colours slightly, so the centre is tested against limits instead of pure blue;
  // the old red picture would fail both.
  const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
  EXPECT_GT(centre.blue(), 200);
  EXPECT_LT(centre.red(), 50);
  // A file that is no image is a failure too.
  ScriptRule garbage;
  garbage.method = QStringLiteral("IPhotoControl.ReadPhotoData");
  const QString path = PhotoPath();
  garbage.on_call = [path](const sim::ServerCallRecord&) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  };
  server->Script(garbage);
  // The file exists this time, so the failure comes from loading it, with the same -1 as for a
  // file that never came.
  EXPECT_EQ(photo->LoadPhoto().code(), -1);
}

TEST_F(CardPhotoPages, PhotoTypeSetting) {
  Combo("cbPhotoType")->setCurrentIndex(1);
  photo->setTypeAction()->trigger();
  EXPECT_EQ(server->CallTexts("IPhotoControl.SetPhotoType"), QStringList{"IPhotoControl.SetPhotoType(1, 1)"});
  EXPECT_EQ(ui->RecordTexts(), (QStringList{"MessageBox: : 设置成功"}));
  ui->ClearRecords();
  server->ScriptCode("IPhotoControl.SetPhotoType", 6);
  photo->setTypeAction()->trigger();
  EXPECT_EQ(ui->RecordTexts(), (QStringList{"MessageBox: : 设置照片类型失败"}));

  // The page write sends the kind also when it is the one read, and shows the outcome; a failure
  // is reported.
  server->ScriptCode("IPhotoControl.SetPhotoType", 0);
  // The read puts kind 1 into cbPhotoType, and the write then follows without a change to it.
  Script("IPhotoControl.ReadPhotoType", {{"out_size_kind", 1}});
  ASSERT_EQ(ReadPage("tsTakePhoto"), 0);
  server->ClearCalls();
  ui->ClearRecords();
  EXPECT_EQ(WritePage("tsTakePhoto"), 0);
  EXPECT_EQ(server->CallTexts("IPhotoControl.SetPhotoType"), QStringList{"IPhotoControl.SetPhotoType(1, 1)"});
  EXPECT_EQ(ui->RecordTexts(), (QStringList{"MessageBox: : 设置成功"}));
  Combo("cbPhotoType")->setCurrentIndex(0);
  server->ScriptCode("IPhotoControl.SetPhotoType", 6);
  QString text;
  // Called directly to see the text, which WritePage drops; the device's code 6 is passed on as
  // the result.
  EXPECT_EQ(control->WritePageByName(QStringLiteral("tsTakePhoto"), text), 6);
  EXPECT_EQ(text, "设置照片类型失败");
}

}  // namespace
}  // namespace qv::controls
