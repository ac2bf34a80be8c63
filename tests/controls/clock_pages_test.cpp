// The setup control's clock pages tsRunMode and tsWorkMode: the value shapes (work slots and
// periods, device groups, ring and backlight blocks), their steps through the fake server (what
// a read shows and remembers, what a write sends, an unchanged page sending nothing), the WiFi
// group, and the edits' input checks.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>

#include "controls/forms.h"
#include "setup/clock_blocks.h"
#include "setup/edit_filters.h"
#include "setup/fdevsetup.h"
#include "setup/page_runmode.h"
#include "setup/page_workmode.h"
#include "setup/setup_pages.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

using sim::ScriptRule;

// --- value shapes ------------------------------------------------------------------------------

WorkSlotWords SlotsSet(std::initializer_list<std::pair<int, int>> ranges) {
  // Starts from all zeros since bits are only added. Slot s is half an hour, kept in word s / 8 at
  // bit s % 8, and both ends of a range are included: {16, 23} fills the third word with 0xff,
  // meaning 08:00-12:00.
  WorkSlotWords w{};
  for (auto [a, b] : ranges)
    for (int s = a; s <= b; ++s) w[static_cast<size_t>(s / 8)] |= 1 << (s % 8);
  return w;
}

TEST(ClockBlocks, WorkSlotsAndPeriods) {
  struct Row {
    const char* what;
    WorkSlotWords words;
    std::vector<TimePeriod> periods;
  };
  // Each row is checked in both directions, so its periods must be in the form the reader
  // produces: sorted, and without touching neighbours. A period ends where its last slot ends:
  // slot 47 alone is 23:30-24:00, and slots 45-46 are 22:30-23:30.
  const Row rows[] = {
      {"all slots", SlotsSet({{0, 47}}), {{"00:00", "24:00"}}},
      {"no slot", WorkSlotWords{}, {}},
      {"08:00-12:00", SlotsSet({{16, 23}}), {{"08:00", "12:00"}}},
      {"23:30-24:00", SlotsSet({{47, 47}}), {{"23:30", "24:00"}}},
      {"two runs", SlotsSet({{0, 0}, {45, 46}}), {{"00:00", "00:30"}, {"22:30", "23:30"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(PeriodsOfSlots(row.words), row.periods);
    EXPECT_EQ(SlotsOfPeriods(row.periods), row.words);
  }
  // Adjacent periods are one run of slots and read back as one period; minutes round down to the
  // half hour; an end not after its start sets nothing.
  const auto merged = SlotsOfPeriods({{"08:00", "10:00"}, {"10:00", "12:00"}, {"13:45", "13:50"}, {"15:00", "14:00"}});
  ASSERT_TRUE(merged);
  EXPECT_EQ(PeriodsOfSlots(*merged), (std::vector<TimePeriod>{{"08:00", "12:00"}}));
  // After 24:00, no time, or minutes beyond the hour: refused.
  for (const char* bad : {"24:30", "25:00", "ab:00", "08:60", "", "8"})
    EXPECT_FALSE(SlotsOfPeriods({{"08:00", bad}})) << bad;
}

TEST(ClockBlocks, DeviceGroups) {
  QString text(256, '0');
  // Numbers count from 1 and characters from 0, hence n - 1. Including 256 checks that a run
  // reaching the last character is closed.
  for (int n : {1, 2, 3, 4, 5, 250, 251, 252, 253, 254, 255, 256}) text[n - 1] = '1';
  EXPECT_EQ(GroupRunsOfText(text), "1-5,250-256,");
  EXPECT_EQ(GroupTextOfRuns("1-5,250-256,"), text);
  // Order and the trailing comma do not matter on input, while the output is sorted and merged:
  // "3,1-2" comes back as "1-3,".
  EXPECT_EQ(GroupTextOfRuns("3,1-2"), GroupTextOfRuns("1-3,"));
  EXPECT_EQ(GroupRunsOfText(*GroupTextOfRuns("3,1-2")), "1-3,");
  EXPECT_EQ(GroupTextOfRuns("9-9\r\n,,7"), GroupTextOfRuns("7,9")) << "line breaks split, empty items are ignored";
  EXPECT_EQ(GroupTextOfRuns(""), QString(256, '0'));
  EXPECT_EQ(GroupRunsOfText("0101"), "2-2,4-4,") << "a short text has the rest clear";
  EXPECT_EQ(GroupRunsOfText(QString(300, '1')), "1-256,") << "characters past 256 are not looked at";
  // Both ends of a run must be numbers within 1-256. One bad item refuses the whole text instead
  // of being skipped, unlike an empty item.
  for (const char* bad : {"0", "257", "1-257", "a", "1-b", "-5", "3-"}) EXPECT_FALSE(GroupTextOfRuns(bad)) << bad;
}

TEST(ClockBlocks, RingAndBacklightBlocks) {
  const std::vector<RingEntry> rings = {{0x7f, 8, 30, 5, 10}, {0x41, 23, 59, 59, 255}};
  const std::optional<QByteArray> ring_block = EncodeRingBlock(rings);
  ASSERT_TRUE(ring_block);
  ASSERT_EQ(ring_block->size(), 660);
  // Five little-endian 32-bit fields make an entry of 20 bytes, so the block is 33 * 20 = 660
  // bytes. Minute 30 appears as 1e 00 00 00, and byte 20 starts the second entry with its mask
  // 0x41.
  EXPECT_EQ(ring_block->left(24).toHex(' '), "7f 00 00 00 08 00 00 00 1e 00 00 00 05 00 00 00 0a 00 00 00 41 00 00 00");
  EXPECT_EQ(ring_block->mid(40), QByteArray(620, '\0'));
  EXPECT_EQ(DecodeRingBlock(*ring_block, 2), rings);
  EXPECT_EQ(DecodeRingBlock(*ring_block, 1).size(), 1u);
  // The count comes from the device separately from the block, so it is held to what can be
  // decoded: a negative one gives no entries, 40 gives 33.
  EXPECT_TRUE(DecodeRingBlock(*ring_block, -3).empty());
  EXPECT_EQ(DecodeRingBlock(*ring_block, 40).size(), 33u) << "a block holds 33 entries";
  // Cutting at 26 bytes keeps the second entry's mask at bytes 20-23 but only two of the hour's
  // four bytes. The hour is expected as 0, not 23, so a field cut short counts as wholly absent.
  EXPECT_EQ(DecodeRingBlock(ring_block->left(26), 2)[1], (RingEntry{0x41, 0, 0, 0, 0})) << "missing bytes read 0";
  EXPECT_TRUE(EncodeRingBlock(std::vector<RingEntry>(33)));
  EXPECT_FALSE(EncodeRingBlock(std::vector<RingEntry>(34)));

  // Three 32-bit fields make 12 bytes per period, and eight periods make the 96-byte block. 480 is
  // 0x1e0, stored as e0 01 00 00. The brightness of -1 checks that the sign survives the round
  // trip.
  const std::vector<LightPeriod> lights = {{100, 480, 1080}, {-1, 0, 1440}};
  const std::optional<QByteArray> light_block = EncodeLightBlock(lights);
  ASSERT_TRUE(light_block);
  ASSERT_EQ(light_block->size(), 96);
  EXPECT_EQ(light_block->left(12).toHex(' '), "64 00 00 00 e0 01 00 00 38 04 00 00");
  EXPECT_EQ(DecodeLightBlock(*light_block, 2), lights);
  EXPECT_EQ(DecodeLightBlock(*light_block, 9).size(), 8u);
  EXPECT_FALSE(EncodeLightBlock(std::vector<LightPeriod>(9)));
  // Each byte takes three characters, including a space after the last one, so a cached ring block
  // is 660 * 3 characters long.
  EXPECT_EQ(BlockHexText(QByteArray::fromHex("00ff1a")), "00 ff 1a ");
  EXPECT_EQ(MinutesText(1080), "18:00");
  EXPECT_EQ(MinutesOfText("07:45"), 465);
  // An hour that is no number counts as 0 here, where SlotsOfPeriods refuses such a time.
  EXPECT_EQ(MinutesOfText("xx:15"), 15);
}

// --- the pages through the fake server ----------------------------------------------------------

class ClockPages : public test::ControlFixture {
 protected:
  // The model and version answers must be scripted before CheckModel, which asks the device for
  // its type and shows the page groups that type has. The control is shown because isVisible() is
  // false for a child of a hidden window. Clearing the calls last keeps this preparation out of
  // what a test counts.
  void SetUp() override {
    setup = MakeControl<TFDevSetup>("FDevSetup");
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(Set("Dev_id", 1));
    ScriptRule model;
    model.method = "IDevControl.ReadDeviceModel";
    model.outs = {{"out_type", kModelK63}};
    server->Script(model);
    ScriptRule open;
    open.method = "IDevControl.OpenDevice";
    open.outs = {{"out_version", 4.20}};
    server->Script(open);
    ASSERT_EQ(Call("CheckModel", {0}).Result(), 0);
    setup->resize(1000, 680);
    setup->show();
    server->ClearCalls();
  }
  // Scripting a method again replaces its earlier answer, which tests use to change the device
  // between two reads. Values stored by a write take precedence, so those tests call
  // ClearStoredValues() first.
  void Outs(const QString& method, QVariantMap outs, int32_t code = 0) {
    ScriptRule rule;
    rule.method = method;
    rule.outs = std::move(outs);
    rule.code = code;
    server->Script(rule);
  }
  // A clock's run-mode and work-parameter values.
  void ScriptClock(int32_t door_options = 0) {
    Outs("IDevControl.ReadDeviceSerial", {{"out_serial", 123456}});
    // In decimal the words are 21, 5, 26 and 195, the form in which the cache and the call texts
    // show them. With door_options 0 the page gathers exactly these values again, so a write has
    // nothing to send.
    Outs("IDevControl.ReadAllDeviceWorkMode", {{"out_work_mode", 0x15},
                                               {"out_record_save", 0x05},
                                               {"out_extra_inter", 0x02 | 0x18},
                                               {"out_ring_control", 0xc3},
                                               {"out_attend_machine", 1},
                                               {"out_door_machine", door_options},
                                               {"out_consume_machine", 0},
                                               {"out_operate_control", 6}});
    Outs("IDoorControl.ReadDoorOpenTime", {{"out_lock_time", 3}, {"out_open_timeout", 30}});
    // Chosen to lose precision on display: 90 s shows as 1 minute and 1005 ms as 1.01 s. Writing
    // the shown text back would change both.
    Outs("IDevControl.ReadCardTimeInterval", {{"out_same_card", 90}, {"out_between_cards", 1005}});
    Outs("IDevControl.ReadStateLampTime", {{"out_good_led", 500}, {"out_error_led", 1500}});
    // Slots 16-23 are 08:00-12:00 and 26-35 are 13:00-18:00. The second range crosses from the
    // fourth word into the fifth, so reading it as one period needs the words joined.
    const WorkSlotWords w = SlotsSet({{16, 23}, {26, 35}});
    Outs("IDevControl.ReadDeviceWorkTime",
         {{"out_w1", w[0]}, {"out_w2", w[1]}, {"out_w3", w[2]}, {"out_w4", w[3]}, {"out_w5", w[4]}, {"out_w6", w[5]}});
    QString groups(256, '0');
    for (int n : {1, 2, 3, 9}) groups[n - 1] = '1';
    Outs("IDevControl.ReadDeviceGroupSetup", {{"out_groups", groups}});
    // Here the blocks are handed over as raw bytes, since the fake server runs in this process and
    // takes a QVariant.
    Outs("IDevControl.ReadRingTime",
         {{"out_count", 2}, {"out_rings", *EncodeRingBlock({{0x3e, 8, 0, 0, 10}, {0x41, 12, 30, 0, 5}})}});
    Outs("IDisplayControl.ReadDisplayBackLight",
         {{"out_count", 1}, {"out_periods", *EncodeLightBlock({{80, 420, 1260}})}});
    Outs("IDevControl.ReadClockWIFI", {{"out_security", 4}, {"out_name", "office"}, {"out_password", "s3cret-key"}});
  }
  // Returns the failure text, empty when every step succeeded. The code is checked here with
  // EXPECT, so a test goes on after a mismatch and can still report on the widgets.
  QString Read(const QString& sheet, int32_t expected = 0) {
    QString text;
    EXPECT_EQ(setup->ReadPageByName(sheet, text), expected) << text.toStdString();
    return text;
  }
  // Leaves the code to the caller, unlike Read, because many tests write expecting a refusal. The
  // text is copied out only when a pointer is given.
  int32_t Write(const QString& sheet, QString* text = nullptr) {
    QString t;
    const int32_t code = setup->WritePageByName(sheet, t);
    if (text != nullptr) *text = t;
    return code;
  }
  // Keeps the order of the calls and drops the reads, so comparing the list checks which setters
  // ran, with which arguments and in which sequence.
  QStringList SetCalls() const {
    QStringList sets;
    for (const QString& c : server->CallTexts())
      if (c.contains(".Set")) sets << c;
    return sets;
  }
  template <class W = QWidget>
  W* Widget(const char* name) const {
    // A missing name and a widget of another class both give null. Checked, Check and most callers
    // use the result directly, so a renamed widget crashes the test rather than failing an
    // expectation.
    return qobject_cast<W*>(FindWidget(setup->pages(), QString::fromLatin1(name)));
  }
  QLineEdit* Edit(const char* name) const { return Widget<QLineEdit>(name); }
  bool Checked(const char* name) const { return Widget<QCheckBox>(name)->isChecked(); }
  void Check(const char* name, bool on) const { Widget<QCheckBox>(name)->setChecked(on); }
  DatasetModel* Table(const char* name) const { return setup->findChild<DatasetModel*>(QString::fromLatin1(name)); }
  // A value sits on the line after its key, and keys are stored in upper case. A missing key and
  // an empty value both come back as an empty string, so compare with a non-empty text to prove
  // that something was remembered.
  QString Cached(const QString& key) const {
    const QStringList& lines = setup->cache().Lines();
    const qsizetype at = lines.indexOf(key.toUpper());
    return at < 0 || at + 1 >= lines.size() ? QString() : lines[at + 1];
  }
  // The screenshot is taken even when no folder is set, so the page is rendered in every run; the
  // variable only decides whether the picture is kept.
  void SavePng(const QString& name) {
    const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
    const QImage image = Screenshot(QSize(1000, 680));
    if (!folder.isEmpty()) image.save(folder + "/" + name);
  }

  TFDevSetup* setup = nullptr;
};

TEST_F(ClockPages, EveryStepOfBothPagesIsRegistered) {
  // The tables name their steps by text, so a row without a registered step would otherwise show
  // up only when that page is read or written. EXPECT lets one run list all of them.
  for (const char* sheet : {"tsRunMode", "tsWorkMode"})
    for (StepKind kind : {StepKind::kRead, StepKind::kWrite})
      for (const SetupRow& row : (kind == StepKind::kRead ? ReadTableOf(sheet) : WriteTableOf(sheet)).rows) {
        EXPECT_TRUE(setup->steps().Has(kind, row.step)) << row.step.toStdString();
      }
}

TEST_F(ClockPages, TheRunModePageShowsAndRemembersWhatItRead) {
  ScriptClock();
  // An empty text means no step added a failure. The expectations below then follow from the words
  // in ScriptClock.
  EXPECT_EQ(Read("tsRunMode"), "");
  EXPECT_EQ(Widget<QLabel>("laDevSn")->text(), "设备序列号:123456");
  // 0x15: bits 0, 2 and 4; the reader box is bits 0 and 2 together.
  EXPECT_TRUE(Checked("cbA0"));
  EXPECT_FALSE(Checked("cbA1"));
  EXPECT_TRUE(Checked("cbA2"));
  EXPECT_TRUE(Checked("cbA3"));
  EXPECT_FALSE(Checked("cbA4"));
  EXPECT_TRUE(Checked("cbA6"));
  EXPECT_TRUE(Checked("Cbgroupcheck"));
  // The operate word is 6, bits 1 and 2 set and bit 0 clear, which leaves this box off and the
  // next two on.
  EXPECT_FALSE(Checked("cbOperateA0"));
  EXPECT_TRUE(Checked("cbCheckWhite"));
  EXPECT_TRUE(Checked("cbCheckBlack"));
  EXPECT_EQ(WidgetValue(Widget("rgpRecordSave"), WidgetKind::kRadioGroup), 1);
  EXPECT_EQ(WidgetValue(Widget("rgp_nopassrec"), WidgetKind::kRadioGroup), 0);
  EXPECT_EQ(WidgetValue(Widget("rgp_passedrec"), WidgetKind::kRadioGroup), 1);
  EXPECT_EQ(Widget<QComboBox>("cbRelay1")->currentText(), "外接电锁");
  EXPECT_EQ(Widget<QComboBox>("cbRelay2")->currentText(), "外接错误指示灯") << "0x18 not shifted: value 24";
  // The ring word 0xc3 has four bits set, 0, 1, 6 and 7, matching the four boxes expected on and
  // the one expected off.
  EXPECT_TRUE(Checked("CBawork0001"));
  EXPECT_TRUE(Checked("CBawork0010"));
  EXPECT_FALSE(Checked("cbBlackRing"));
  EXPECT_TRUE(Checked("cbEnableAlarm"));
  EXPECT_TRUE(Checked("cbEnableBuzzing"));
  EXPECT_EQ(Edit("meLockTime")->text(), "3");
  EXPECT_EQ(Edit("edopenOut")->text(), "30");
  // 90 seconds are cut to whole minutes, 90 / 60 = 1, while 1005 ms are rounded to two decimals,
  // 1.005 to 1.01.
  EXPECT_EQ(Edit("edRepeatSpace")->text(), "1");
  EXPECT_EQ(Edit("edBrushSpace")->text(), "1.01");
  EXPECT_EQ(Edit("eGoodLed")->text(), "500");
  EXPECT_EQ(Edit("eErrorLed")->text(), "1500");
  DatasetModel* periods = Table("cdsWorkTime");
  ASSERT_EQ(periods->rowCount(), 2);
  EXPECT_EQ(periods->Text(0, "StartTime") + "-" + periods->Text(0, "EndTime"), "08:00-12:00");
  EXPECT_EQ(periods->Text(1, "StartTime") + "-" + periods->Text(1, "EndTime"), "13:00-18:00");
  EXPECT_EQ(Widget<QPlainTextEdit>("meDeviceGroup")->toPlainText(), "1-3,9-9,");
  // The cache keeps the device's own numbers, not the shown texts: 0x15 as 21 and the same-card
  // interval as 90, not 1. A later write compares against these to decide whether anything
  // changed.
  EXPECT_EQ(Cached("WorkMode"), "21");
  EXPECT_EQ(Cached("ExtraInter"), "26");
  EXPECT_EQ(Cached("TheSaveCard"), "90");
  EXPECT_EQ(Cached("BetweenToCard"), "1005");
  // The second word covers slots 8-15, 04:00-08:00, which neither period touches, so the
  // remembered value is 0.
  EXPECT_EQ(Cached("EighthHour"), QString::number(SlotsSet({{16, 23}, {26, 35}})[1]));
  EXPECT_EQ(Cached("GroupSetup").left(10), "1110000010");
  SavePng("fdevsetup_tsRunMode_read.png");
}

TEST_F(ClockPages, AnUnchangedPageSendsNothingAndAChangedValueIsSentAlone) {
  ScriptClock();
  // Both pages are read first because a write compares with what the read remembered.
  Read("tsRunMode");
  Read("tsWorkMode");
  server->ClearCalls();
  EXPECT_EQ(Write("tsRunMode"), 0);
  EXPECT_EQ(Write("tsWorkMode"), 0);
  // The WiFi entry is saved whatever changed; nothing else goes.
  EXPECT_EQ(SetCalls(), QStringList{"IDevControl.SetClockWIFI(1, 0, 4, \"office\", \"s3cret-key\")"});

  server->ClearCalls();
  Widget<QPlainTextEdit>("meDeviceGroup")->setPlainText("1-3,9,200");
  // The two lamp times share one call, so changing the error time sends the untouched 500 along
  // with 1200. Steps without a change stay silent, which leaves two calls in table order.
  Edit("eErrorLed")->setText("1200");
  EXPECT_EQ(Write("tsRunMode"), 0);
  QString groups(256, '0');
  for (int n : {1, 2, 3, 9, 200}) groups[n - 1] = '1';
  EXPECT_EQ(SetCalls(), (QStringList{"IDevControl.SetStateLampTime(1, 500, 1200)",
                                     "IDevControl.SetDeviceGroupSetup(1, \"" + groups + "\")"}));
  // What a write sent is remembered: the same page again sends nothing.
  server->ClearCalls();
  EXPECT_EQ(Write("tsRunMode"), 0);
  EXPECT_TRUE(SetCalls().isEmpty()) << SetCalls().join("\n").toStdString();
}

TEST_F(ClockPages, DoorAndConsumptionOptionsAreAlwaysWrittenAsZero) {
  // The device reports 3 for the door options and the page gathers 0, so this difference alone
  // causes the call. The seventh and eighth arguments are the two zeros; the others go back as
  // they were read.
  ScriptClock(/*door_options=*/3);
  Read("tsRunMode");
  server->ClearCalls();
  EXPECT_EQ(Write("tsRunMode"), 0);
  EXPECT_EQ(server->CallTexts("IDevControl.SetAllDeviceWorkMode"),
            QStringList{"IDevControl.SetAllDeviceWorkMode(1, 21, 5, 26, 195, 1, 0, 0, 6)"});
}

TEST_F(ClockPages, TheReaderBoxMakesTheWorkModeWordWhateverTheOtherBoxes) {
  // The word is taken straight from the sheet, so no read or write is needed and a wrong
  // combination shows without the server in between.
  auto* sheet = setup->pages()->Sheet("tsRunMode")->findChild<RunModeSheet*>();
  ASSERT_NE(sheet, nullptr);
  struct Row {
    bool a0, a1, a2, a3, a4;
    int32_t word;
  };
  // cbA3 gives bits 0 and 2, so 5, even with cbA0 and cbA2 off; adding cbA1 sets bit 1 and makes
  // 7. cbA4 alone gives 6, bits 1 and 2. The last row reaches 7 from the three single boxes.
  const Row rows[] = {
      {false, false, false, true, false, 5},  {true, false, true, true, false, 5},
      {false, false, false, false, false, 0}, {true, false, false, true, false, 5},
      {false, true, false, true, false, 7},   {false, false, false, false, true, 6},
      {true, true, true, false, false, 7},
  };
  // All five boxes are set in every row, so nothing carries over from the row before.
  for (const Row& r : rows) {
    Check("cbA0", r.a0);
    Check("cbA1", r.a1);
    Check("cbA2", r.a2);
    Check("cbA3", r.a3);
    Check("cbA4", r.a4);
    EXPECT_EQ(sheet->GatherWorkModes()[0], r.word) << r.a0 << r.a1 << r.a2 << r.a3 << r.a4;
  }
}

// The swipe interval shows milliseconds as seconds with two decimals and the same-card interval
// seconds as whole minutes: an edit left as the read showed it writes the value read; a changed
// text is read exactly.
TEST_F(ClockPages, SwipeIntervalsRoundTrip) {
  struct Row {
    int32_t same_card;        // seconds
    int32_t between;          // milliseconds
    const char* repeat_text;  // nullptr: unchanged
    const char* brush_text;
    QString sent;  // empty: nothing sent
  };
  // 1234 ms shows as 1.23, so parsing an untouched edit would send 1230; the first rows guard
  // against that. 59 s shows as 0 minutes, so typing "1" is a change and sends 60. In the last row
  // half a minute becomes 30 s and the unreadable "abc" counts as 0.
  const Row rows[] = {
      {60, 1234, nullptr, nullptr, ""},
      {60, 1005, nullptr, nullptr, ""},
      {60, 2010, nullptr, nullptr, ""},
      {90, 1000, nullptr, nullptr, ""},
      {59, 1000, nullptr, nullptr, ""},
      {60, 1234, nullptr, "1.5", "(1, 60, 1500)"},
      {60, 1005, nullptr, "1.01", ""},  // typed as the read showed it: still the value read
      {60, 1005, nullptr, "1.02", "(1, 60, 1020)"},
      {60, 2010, nullptr, "2", "(1, 60, 2000)"},
      {60, 2010, nullptr, "0.299", "(1, 60, 299)"},
      {90, 1000, "2", nullptr, "(1, 120, 1000)"},
      {59, 1000, "1", nullptr, "(1, 60, 1000)"},
      {59, 1000, "0.5", "abc", "(1, 30, 0)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(QString("%1 s, %2 ms").arg(r.same_card).arg(r.between).toStdString());
    server->ClearStoredValues();  // the read gives the row's values, not what the last row wrote
    Outs("IDevControl.ReadCardTimeInterval", {{"out_same_card", r.same_card}, {"out_between_cards", r.between}});
    // A fresh read per row resets both the edits and the remembered values, which decide together
    // whether a text counts as changed.
    Read("tsRunMode");
    if (r.repeat_text != nullptr) Edit("edRepeatSpace")->setText(r.repeat_text);
    if (r.brush_text != nullptr) Edit("edBrushSpace")->setText(r.brush_text);
    server->ClearCalls();
    EXPECT_EQ(Write("tsRunMode"), 0);
    // Joining turns an empty list into an empty string, so one comparison covers both "nothing
    // sent" and "exactly this call"; a second call would make the texts differ.
    EXPECT_EQ(server->CallTexts("IDevControl.SetCardTimeInterval").join("").toStdString(),
              (r.sent.isEmpty() ? QString() : "IDevControl.SetCardTimeInterval" + r.sent).toStdString());
  }
}

// The device keeps each interval in 16 bits (seconds, milliseconds): a value beyond is refused
// with the reason and nothing is sent, where cut to 16 bits it would read back as another one.
TEST_F(ClockPages, IntervalsBeyondTheDevicesFieldsAreRefused) {
  struct Row {
    const char* repeat_text;
    const char* brush_text;
    const char* reason;
  };
  // The limit is 65535 in either unit. 1092 minutes are 65520 s and fit, 1093 are 65580 s and do
  // not; 65.536 s are 65536 ms, one too many. The last row breaks both limits and must name both
  // reasons in one text.
  const Row rows[] = {
      {"2000", "1", "同卡刷卡间隔应为0-1092分钟,"},
      {"1093", "1", "同卡刷卡间隔应为0-1092分钟,"},
      {"1", "65.536", "两次刷卡间隔应为0-65.535秒,"},
      {"99999", "70", "同卡刷卡间隔应为0-1092分钟,两次刷卡间隔应为0-65.535秒,"},
  };
  Outs("IDevControl.ReadCardTimeInterval", {{"out_same_card", 60}, {"out_between_cards", 1000}});
  Read("tsRunMode");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.repeat_text);
    // setText sends neither key nor focus events, so the key filter and the two-second check on
    // leaving the edit stay out of the way, and the limit tested is the one in the write step.
    Edit("edRepeatSpace")->setText(r.repeat_text);
    Edit("edBrushSpace")->setText(r.brush_text);
    server->ClearCalls();
    QString text;
    EXPECT_EQ(Write("tsRunMode", &text), 12);
    EXPECT_EQ(text, QStringLiteral("打卡时间间隔设置写失败,") + QString::fromUtf8(r.reason));
    EXPECT_TRUE(server->CallTexts("IDevControl.SetCardTimeInterval").isEmpty());
  }
  // The largest values the fields hold are sent.
  Edit("edRepeatSpace")->setText("1092");
  Edit("edBrushSpace")->setText("65.535");
  server->ClearCalls();
  // Both ends arrive unchanged: 1092 * 60 = 65520 and 65.535 * 1000 = 65535. A result one lower
  // would point to truncation when the decimals are converted.
  EXPECT_EQ(Write("tsRunMode"), 0);
  EXPECT_EQ(server->CallTexts("IDevControl.SetCardTimeInterval"),
            QStringList{"IDevControl.SetCardTimeInterval(1, 65520, 65535)"});
}

TEST_F(ClockPages, AFailedReadShowsZeroInTheTimeEditsAndLeavesTheRest) {
  ScriptClock();
  // The good read first puts values other than zero into the edits, so the zeros below can only
  // come from the failed read.
  Read("tsRunMode");
  server->ScriptCode("IDoorControl.ReadDoorOpenTime", 5);
  server->ScriptCode("IDevControl.ReadCardTimeInterval", 6);
  server->ScriptCode("IDevControl.ReadStateLampTime", 7);
  server->ScriptCode("IDevControl.ReadDeviceGroupSetup", 8);
  // Differs from the "1-3,9-9," of the first read, so finding it afterwards shows that the failed
  // step left the edit alone rather than restoring an old value.
  Widget<QPlainTextEdit>("meDeviceGroup")->setPlainText("5,");
  // The steps go on after a failure: the text collects all four in order, and the result is the
  // code of the last one, 8.
  EXPECT_EQ(Read("tsRunMode", 8), "门禁设置读取失败,打卡时间间隔设置读取失败,外设接口读取失败,设备分组标识读取失败,");
  for (const char* name : {"meLockTime", "edopenOut", "edRepeatSpace", "edBrushSpace", "eGoodLed", "eErrorLed"})
    EXPECT_EQ(Edit(name)->text(), "0") << name;
  EXPECT_EQ(Widget<QPlainTextEdit>("meDeviceGroup")->toPlainText(), "5,");
  EXPECT_EQ(Table("cdsWorkTime")->rowCount(), 2);
}

TEST_F(ClockPages, RaisedCallsGiveTheStepsFailureValueOrFailTheMember) {
  ScriptClock();
  server->ScriptRaised("IDevControl.ReadAllDeviceWorkMode", "gone");
  server->ScriptRaised("IDoorControl.ReadDoorOpenTime", "gone");
  // These two steps catch the raised error and turn it into -1 and their failure text, so the page
  // read still completes.
  EXPECT_EQ(Read("tsRunMode", -1), "工作模式读取失败,门禁设置读取失败,");
  // The work periods' failure escapes: the page member fails with the call's HRESULT.
  server->ScriptRaised("IDevControl.ReadDeviceWorkTime", "gone", std::nullopt, 0x80004005);
  const test::MemberCall read = Call("ReadPageSetup", {0, "", 0});
  EXPECT_FALSE(read.status.ok());
}

TEST_F(ClockPages, PeriodsAfterMidnightAndGroupsOutOfRangeAreRefused) {
  ScriptClock();
  Read("tsRunMode");
  server->ClearCalls();
  DatasetModel* periods = Table("cdsWorkTime");
  // One bad end refuses the whole work-time step: the first row is still valid, yet no words are
  // sent, so the device never gets half a table. The group step fails in the same way on 257.
  periods->Set(1, "EndTime", "24:30");
  Widget<QPlainTextEdit>("meDeviceGroup")->setPlainText("1-3,257,");
  QString text;
  EXPECT_EQ(Write("tsRunMode", &text), -1);
  EXPECT_EQ(text, "工作时间段写入失败,设备分组标识写入失败,");
  EXPECT_TRUE(SetCalls().isEmpty()) << SetCalls().join("\n").toStdString();

  // Adjacent periods go as one run and read back as one period.
  periods->Set(0, "EndTime", "10:00");
  periods->Set(1, "StartTime", "10:00");
  periods->Set(1, "EndTime", "12:00");
  Widget<QPlainTextEdit>("meDeviceGroup")->setPlainText("1-3,");
  EXPECT_EQ(Write("tsRunMode"), 0);
  const WorkSlotWords w = SlotsSet({{16, 23}});
  EXPECT_EQ(server->CallTexts("IDevControl.SetDeviceWorkTime"),
            QStringList{QString("IDevControl.SetDeviceWorkTime(1, %1, %2, %3, %4, %5, %6)")
                            .arg(w[0])
                            .arg(w[1])
                            .arg(w[2])
                            .arg(w[3])
                            .arg(w[4])
                            .arg(w[5])});
  // The device's answer is scripted anew with the words just sent, so the stored write must go
  // first. The read then refills the table from the slots, which cannot tell where one period
  // touched the next, and one row is left.
  server->ClearStoredValues();
  Outs("IDevControl.ReadDeviceWorkTime",
       {{"out_w1", w[0]}, {"out_w2", w[1]}, {"out_w3", w[2]}, {"out_w4", w[3]}, {"out_w5", w[4]}, {"out_w6", w[5]}});
  Read("tsRunMode");
  ASSERT_EQ(periods->rowCount(), 1);
  EXPECT_EQ(periods->Text(0, "StartTime") + "-" + periods->Text(0, "EndTime"), "08:00-12:00");
}

TEST_F(ClockPages, RingAndBacklightTablesGoAsTheirBlocks) {
  ScriptClock();
  Read("tsWorkMode");
  DatasetModel* rings = Table("cdsRing");
  DatasetModel* lights = Table("cdsLight");
  ASSERT_EQ(rings->rowCount(), 2);
  EXPECT_EQ(rings->Int(1, "Hour"), 12);
  EXPECT_EQ(rings->Int(1, "Minute"), 30);
  EXPECT_EQ(rings->Int(1, "continue"), 5);
  ASSERT_EQ(lights->rowCount(), 1);
  // Minutes of the day become clock times: 420 is 07:00 and 1260 is 21:00.
  EXPECT_EQ(lights->Text(0, "StartTime") + "-" + lights->Text(0, "EndTime"), "07:00-21:00");
  EXPECT_EQ(lights->Int(0, "Light"), 80);
  EXPECT_EQ(Cached("RingArray"), BlockHexText(*EncodeRingBlock({{0x3e, 8, 0, 0, 10}, {0x41, 12, 30, 0, 5}})));
  EXPECT_EQ(Cached("RingArray").size(), 660 * 3);

  // The weekday boxes follow the current ring row.
  auto* grid = Widget<QTableView>("dbgRing");
  // Bit d of the row's mask belongs to box CBweek<d>. 0x41 checks 0 and 6, 0x3e checks 1 to 5.
  // Going to the second row and back shows that the boxes are cleared as well as set.
  grid->setCurrentIndex(rings->index(1, 0));
  const char* boxes[] = {"CBweek0", "CBweek1", "CBweek2", "CBweek3", "CBweek4", "CBweek5", "CBweek6"};
  for (int d = 0; d < 7; ++d) EXPECT_EQ(Checked(boxes[d]), d == 0 || d == 6) << d;
  grid->setCurrentIndex(rings->index(0, 0));
  for (int d = 0; d < 7; ++d) EXPECT_EQ(Checked(boxes[d]), d >= 1 && d <= 5) << d;

  // A changed row sends the whole block with the row count; the fake reads it back as written.
  server->ClearCalls();
  // One field is changed in each table. The duration 7 must come back inside a complete block, and
  // 22:30 must be sent as 1350 minutes.
  rings->Set(1, "continue", 7);
  lights->Set(0, "EndTime", "22:30");
  EXPECT_EQ(Write("tsWorkMode"), 0);
  const QByteArray sent_rings = *EncodeRingBlock({{0x3e, 8, 0, 0, 10}, {0x41, 12, 30, 0, 7}});
  const QByteArray sent_lights = *EncodeLightBlock({{80, 420, 1350}});
  ASSERT_EQ(server->CallTexts("IDevControl.SetRingTime").size(), 1);
  EXPECT_TRUE(server->CallTexts("IDevControl.SetRingTime")[0].startsWith("IDevControl.SetRingTime(1, 2, "));
  // The fake files a write under the matching read method, with keys lacking the "out_" prefix.
  // The bytes are compared here because the call check above looks only at the device number and
  // row count.
  EXPECT_EQ(server->StoredValues(1, "IDevControl.ReadRingTime")->value("rings").toByteArray(), sent_rings);
  EXPECT_EQ(server->StoredValues(1, "IDisplayControl.ReadDisplayBackLight")->value("periods").toByteArray(),
            sent_lights);
  EXPECT_EQ(server->StoredValues(1, "IDisplayControl.ReadDisplayBackLight")->value("count").toInt(), 1);
  Read("tsWorkMode");
  EXPECT_EQ(rings->Int(1, "continue"), 7);
  EXPECT_EQ(lights->Text(0, "EndTime"), "22:30");

  // 34 ring rows or 9 backlight rows: refused, nothing sent.
  while (rings->rowCount() < 34) rings->Append();
  while (lights->rowCount() < 9) lights->Append();
  server->ClearCalls();
  QString text;
  EXPECT_EQ(Write("tsWorkMode", &text), -1);
  EXPECT_EQ(text, "打铃时间写入失败,打铃时间写入失败,");
  EXPECT_TRUE(server->CallTexts("IDevControl.SetRingTime").isEmpty());
  EXPECT_TRUE(server->CallTexts("IDisplayControl.SetDisplayBackLight").isEmpty());
}

TEST_F(ClockPages, ARingBlockOfMoreThan33EntriesShowsTheFirst33) {
  QByteArray block(700, '\0');
  // The hour is the second field, at byte 4 of each 20-byte entry, and is filled with i % 24 so
  // that a row shows which entry it came from.
  for (int i = 0; i < 35; ++i)
    if (20 * i + 4 < block.size()) block[20 * i + 4] = char(i % 24);
  Outs("IDevControl.ReadRingTime", {{"out_count", 40}, {"out_rings", block}});
  Outs("IDisplayControl.ReadDisplayBackLight", {{"out_count", 12}, {"out_periods", QByteArray(200, '\1')}});
  Read("tsWorkMode");
  EXPECT_EQ(Table("cdsRing")->rowCount(), 33);
  // The last row kept is entry 32, whose hour is 32 % 24 = 8.
  EXPECT_EQ(Table("cdsRing")->Int(32, "Hour"), 8);
  EXPECT_EQ(Table("cdsLight")->rowCount(), 8);
}

TEST_F(ClockPages, TheWifiEntryChosenIsLoadedAndSavedTrimmedAndNeverCached) {
  ScriptRule entry2;
  entry2.method = "IDevControl.ReadClockWIFI";
  // The first argument is the device number and the second the entry. value() gives an empty
  // string for a missing argument, so a shorter call simply does not match.
  entry2.matcher = [](const QStringList& args) { return args.value(1) == "2"; };
  entry2.outs = {{"out_security", 6}, {"out_name", "lab"}, {"out_password", "pw-two"}};
  server->Script(entry2);
  // Chosen before the read, because the selected entry is the one the read asks for; the matcher
  // answers only for 2.
  Widget<QComboBox>("cbwid")->setCurrentIndex(2);
  EXPECT_EQ(Read("tsWorkMode"), "");
  EXPECT_EQ(Widget<QComboBox>("cbwid")->currentIndex(), 2);
  EXPECT_EQ(Widget<QComboBox>("cbwstype")->currentText(), "WPA2-PSK(CCMP/AES)");
  EXPECT_EQ(Edit("edtwname")->text(), "lab");
  EXPECT_EQ(Edit("edtwpsw")->text(), "pw-two");
  EXPECT_EQ(Edit("edtwpsw")->echoMode(), QLineEdit::Password);
  // The cached lines keep values in plain text, so the key must not be among them, even though the
  // page holds it in an edit.
  for (const QString& line : setup->cache().Lines()) EXPECT_FALSE(line.contains("pw-two"));

  Edit("edtwname")->setText("  lab 2  ");
  Edit("edtwpsw")->setText(" pw-three ");
  server->ClearCalls();
  // The button saves this entry alone, without the page's other steps, so the complete call list
  // is a single setter with both texts trimmed at the ends.
  Widget<QPushButton>("btn7")->click();
  EXPECT_EQ(server->CallTexts(), QStringList{"IDevControl.SetClockWIFI(1, 2, 6, \"lab 2\", \"pw-three\")"});
  EXPECT_EQ(ui->RecordTexts(), (QStringList{"Beep: 2500: 100", "SystemBeep: : ", "MessageBox: 通知: 设置成功"}));

  // The entry in use: read into cbb1, its index written; a failed save shows no success.
  Outs("IDevControl.ReadClockWIFIID", {{"out_entry", 1}});
  Widget<QPushButton>("btn9")->click();
  EXPECT_EQ(Widget<QComboBox>("cbb1")->currentIndex(), 1);
  Widget<QComboBox>("cbb1")->setCurrentIndex(2);
  server->ClearCalls();
  // Drops the records of the first save and of btn9, so that the list below holds only the next
  // two clicks: a short beep for the entry number that was written, and a long one without a
  // message for the failed save.
  ui->ClearRecords();
  server->ScriptCode("IDevControl.SetClockWIFI", 3);
  Widget<QPushButton>("btn10")->click();
  Widget<QPushButton>("btn7")->click();
  EXPECT_EQ(server->CallTexts("IDevControl.SetClockWIFIID"), QStringList{"IDevControl.SetClockWIFIID(1, 2)"});
  EXPECT_EQ(ui->RecordTexts(), (QStringList{"Beep: 2500: 100", "Beep: 2500: 1000"}));
}

// The device keeps the network name and the key in 32 GBK bytes: the edits take no more, whole
// characters only, whether typed or set.
TEST_F(ClockPages, TheWifiTextsHoldAtMost32GbkBytes) {
  const QString han(20, QChar(0x4E2D));  // 40 GBK bytes
  for (const char* name : {"edtwname", "edtwpsw"}) {
    SCOPED_TRACE(name);
    // Each of these characters takes two bytes, so 16 fill the 32. With a leading "a" 15 fit,
    // making 31 bytes, and the sixteenth would need byte 33.
    Edit(name)->setText(han);
    EXPECT_EQ(Edit(name)->text(), QString(16, QChar(0x4E2D)));
    Edit(name)->setText(QStringLiteral("a") + han);
    EXPECT_EQ(Edit(name)->text(), QStringLiteral("a") + QString(15, QChar(0x4E2D))) << "never half a character";
    Edit(name)->setText(QString(40, QLatin1Char('x')));
    EXPECT_EQ(Edit(name)->text(), QString(32, QLatin1Char('x')));
  }
  // The key edit still holds the 32 letters from the loop, which is why they appear in the call.
  // Nothing was read, so the entry and the security type are both 0.
  Edit("edtwname")->setText(QStringLiteral("a") + han);
  server->ClearCalls();
  Widget<QPushButton>("btn7")->click();
  EXPECT_EQ(server->CallTexts("IDevControl.SetClockWIFI"),
            QStringList{QStringLiteral("IDevControl.SetClockWIFI(1, 0, 0, \"a%1\", \"%2\")")
                            .arg(QString(15, QChar(0x4E2D)), QString(32, QLatin1Char('x')))});
}

TEST_F(ClockPages, TheWifiStepsRunOnlyWhileTheGroupIsShown) {
  ScriptClock();
  // A consumption terminal hides the group: its read and write are left out.
  ScriptRule model;
  model.method = "IDevControl.ReadDeviceModel";
  model.outs = {{"out_type", kModelK57}};
  server->Script(model);
  // CheckModel asks for the model again and now gets the new type, which hides the group.
  // ScriptClock has WiFi values ready, so the missing calls are due to the hidden group and not to
  // an empty script.
  ASSERT_EQ(Call("CheckModel", {0}).Result(), 0);
  server->ClearCalls();
  Read("tsWorkMode");
  EXPECT_TRUE(server->CallTexts("IDevControl.ReadClockWIFI").isEmpty());
  EXPECT_EQ(Write("tsWorkMode"), 0);
  EXPECT_TRUE(server->CallTexts("IDevControl.SetClockWIFI").isEmpty());
}

// Page 0 of a clock with the work-mode read failing with 7 and the group read with 10060.
TEST_F(ClockPages, PageZeroReportsEachFailedReadAndTheLastCode) {
  ScriptClock();
  const test::MemberCall ok = Call("ReadPageSetup", {0, "", -1});
  EXPECT_EQ(ok.Result(), 0);
  EXPECT_EQ(ok.ErrMsg(), "");
  server->ScriptCode("IDevControl.ReadAllDeviceWorkMode", 7);
  // The two codes differ and the second is larger and later, so 10060 as the result shows that the
  // earlier 7 was overwritten.
  server->ScriptCode("IDevControl.ReadDeviceGroupSetup", 10060);
  const test::MemberCall failed = Call("ReadPageSetup", {0, "", -1});
  EXPECT_EQ(failed.Result(), 10060);
  EXPECT_EQ(failed.ErrMsg(), "工作模式读取失败,设备分组标识读取失败,");
}

// The add actions open the page's dialogs on a new row; a cancelled dialog adds nothing.
TEST_F(ClockPages, RowsAreAddedThroughTheirDialogsAndDeleted) {
  auto action = [this](const char* name) { return setup->findChild<QAction*>(QString::fromLatin1(name)); };
  // The answer runs later, when an action opens its dialog, so it keeps its own copy of fill. It
  // clicks the real OK button and returns the dialog's own result, so input the dialog refuses is
  // not reported as accepted.
  auto dialog = [](std::function<void(QDialog&)> fill) {
    return sim::UiAnswer::Dialog([fill](QDialog& d) {
      fill(d);
      d.findChild<QPushButton*>("btnOK")->click();
      return d.result();
    });
  };
  auto set_text = [](QDialog& d, const char* name, const QString& text) {
    d.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(text);
  };
  // Work periods, kept in the order of their start.
  DatasetModel* periods = Table("cdsWorkTime");
  // Answers are queued and used one per opened dialog. The later period is added first, so finding
  // 08:00 in row 0 proves the rows are sorted and not merely appended.
  for (const auto& period : {std::pair{"13:00", "18:00"}, std::pair{"08:00", "12:00"}})
    ui->Answer(dialog([period, set_text](QDialog& d) {
      set_text(d, "edStartTime", period.first);
      set_text(d, "edEndTime", period.second);
    }));
  action("actAddWorkTime")->trigger();
  action("actAddWorkTime")->trigger();
  ui->Answer(sim::UiAnswer::Dialog([](QDialog&) { return int(QDialog::Rejected); }));
  action("actAddWorkTime")->trigger();
  ASSERT_EQ(periods->rowCount(), 2);
  EXPECT_EQ(periods->Text(0, "StartTime") + "-" + periods->Text(0, "EndTime"), "08:00-12:00");
  EXPECT_EQ(periods->Text(1, "StartTime") + "-" + periods->Text(1, "EndTime"), "13:00-18:00");
  // The delete action works on the grid's current row, so the second one is selected to leave the
  // morning period.
  Widget<QTableView>("dbgWorkTime")->setCurrentIndex(periods->index(1, 0));
  action("actDelWorkTime")->trigger();
  ASSERT_EQ(periods->rowCount(), 1);
  EXPECT_EQ(periods->Text(0, "StartTime"), "08:00");

  // A ring time: the new row becomes current and the weekday boxes show its days.
  DatasetModel* rings = Table("cdsRing");
  ui->Answer(dialog([set_text](QDialog& d) {
    d.findChild<QTimeEdit*>("edRingTime")->setTime(QTime(7, 30, 15));
    set_text(d, "meDuration", "20");
    d.findChild<QCheckBox*>("CBweek1")->setChecked(true);
    d.findChild<QCheckBox*>("CBweek3")->setChecked(true);
  }));
  action("actAddRing")->trigger();
  ASSERT_EQ(rings->rowCount(), 1);
  // Weekday boxes 1 and 3 give 0x02 | 0x08 = 0x0a, and the time edit is split into its hour,
  // minute and second columns.
  EXPECT_EQ(RingEntry({rings->Int(0, "week"), rings->Int(0, "Hour"), rings->Int(0, "Minute"), rings->Int(0, "second"),
                       rings->Int(0, "continue")}),
            (RingEntry{0x0a, 7, 30, 15, 20}));
  EXPECT_TRUE(Checked("CBweek1"));
  EXPECT_TRUE(Checked("CBweek3"));
  EXPECT_FALSE(Checked("CBweek0"));
  ui->Answer(sim::UiAnswer::Dialog([](QDialog&) { return int(QDialog::Rejected); }));
  action("actAddRing")->trigger();
  EXPECT_EQ(rings->rowCount(), 1);
  action("actDelRing")->trigger();
  EXPECT_EQ(rings->rowCount(), 0);
  action("actDelRing")->trigger();  // an empty table: nothing to do

  // Backlight periods: eight at most; the ninth add shows no dialog.
  DatasetModel* lights = Table("cdsLight");
  // The dialog takes its start time from the clock. Fixing it at 06:45 makes the expected start
  // predictable, as the answer below fills only the end and the brightness.
  ui->SetNow(QDateTime(QDate(2026, 1, 5), QTime(6, 45)));
  ui->Answer(dialog([set_text](QDialog& d) {
    d.findChild<QTimeEdit*>("dtpEnd")->setTime(QTime(22, 0));
    set_text(d, "edBrightness", "90");
  }));
  action("actAddLight")->trigger();
  ASSERT_EQ(lights->rowCount(), 1);
  EXPECT_EQ(lights->Text(0, "StartTime") + "-" + lights->Text(0, "EndTime"), "06:45-22:00");
  EXPECT_EQ(lights->Int(0, "Light"), 90);
  while (lights->rowCount() < 8) lights->Append();
  ui->ClearRecords();
  // No answer is queued here, so the unchanged row count and the empty records together show that
  // the limit stops the action before a dialog opens.
  action("actAddLight")->trigger();
  EXPECT_EQ(lights->rowCount(), 8);
  EXPECT_TRUE(ui->RecordTexts().isEmpty());
  action("actDelLight")->trigger();
  EXPECT_EQ(lights->rowCount(), 7);
  // Every queued answer was used, so each dialog that was expected did open.
  EXPECT_EQ(ui->pending_answers(), 0u);
}

// --- input checks --------------------------------------------------------------------------------

void Type(QWidget* edit, QChar c) {
  // The filter judges the typed text, so ordinary characters carry key code 0 and only backspace
  // needs its real one. sendEvent delivers at once and does not take ownership, so the event may
  // live on the stack.
  QKeyEvent press(QEvent::KeyPress, c == QChar('\b') ? Qt::Key_Backspace : 0, Qt::NoModifier, QString(c));
  QApplication::sendEvent(edit, &press);
}

TEST_F(ClockPages, KeyFiltersDropAndBeepAtRefusedKeys) {
  struct Row {
    const char* edit;
    QString typed;
    QString kept;
    int beeps;
  };
  // A refused key is dropped alone and the rest still counts: "1.5" becomes "15" in the minutes
  // edit, which takes no decimal point. Each dropped key beeps once, so "a-2" keeps "2" after two
  // beeps.
  const Row rows[] = {
      {"edBrushSpace", "1.5x", "1.5", 1}, {"edBrushSpace", "a-2", "2", 2}, {"edRepeatSpace", "1.5", "15", 1},
      {"meLockTime", "12 ", "12", 1},     {"edopenOut", "+9", "9", 1},     {"eGoodLed", "300", "300", 0},
      {"eErrorLed", "e3", "3", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.edit);
    QLineEdit* edit = Edit(r.edit);
    edit->clear();
    ui->ClearRecords();
    for (QChar c : r.typed) Type(edit, c);
    EXPECT_EQ(edit->text(), r.kept);
    EXPECT_EQ(ui->RecordTexts(), QStringList(r.beeps, "SystemBeep: : "));
    Type(edit, QChar('\b'));
    EXPECT_EQ(edit->text(), r.kept.chopped(1)) << "backspace passes";
  }
  // Keys that type nothing pass.
  QLineEdit* edit = Edit("meLockTime");
  edit->setText("42");
  ui->ClearRecords();
  // Home carries no text, so there is nothing to judge and the key must still move the cursor to 0
  // without a beep.
  QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
  QApplication::sendEvent(edit, &home);
  EXPECT_EQ(edit->cursorPosition(), 0);
  EXPECT_TRUE(ui->RecordTexts().isEmpty());
  EXPECT_TRUE(IntervalKeyAccepted('.'));
  EXPECT_FALSE(DigitKeyAccepted('.'));
}

TEST_F(ClockPages, LeavingTheSwipeIntervalEditChecksIt) {
  struct Row {
    QString text;
    QString after;
    QStringList shown;
  };
  // Exactly 2 is allowed and anything above, even 2.0000001, is reported and set back to "2". Text
  // that is no number is reported but left in place for the user to correct.
  const Row rows[] = {
      {"1.5", "1.5", {}},
      {"2", "2", {}},
      {"2.0000001", "2", {"SystemBeep: : ", "MessageBox: 通知: 两次刷卡时间间隔不能超过2秒"}},
      {"3", "2", {"SystemBeep: : ", "MessageBox: 通知: 两次刷卡时间间隔不能超过2秒"}},
      {"abc", "abc", {"SystemBeep: : ", "MessageBox: 通知: 两次刷卡时间间隔输入不合法！"}},
      {"", "", {"SystemBeep: : ", "MessageBox: 通知: 两次刷卡时间间隔输入不合法！"}},
  };
  QLineEdit* edit = Edit("edBrushSpace");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text.toStdString());
    edit->setText(r.text);
    ui->ClearRecords();
    // The event is sent directly instead of moving the real focus, so the result does not depend
    // on the window being active. The reason matters: the check runs for Tab but not for a switch
    // to another window.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(edit->text(), r.after);
    EXPECT_EQ(ui->RecordTexts(), r.shown);
  }
  // Another window taking the focus is no leaving of the edit.
  edit->setText("abc");
  ui->ClearRecords();
  QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(edit, &away);
  EXPECT_TRUE(ui->RecordTexts().isEmpty());
  // The check looks at the edit it serves: another edit bound to it is checked itself.
  QLineEdit other(setup->pages()->Sheet("tsRunMode"));
  BindBrushSpaceExit(other, *ui);
  edit->setText("1");
  other.setText("5");
  ui->ClearRecords();
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&other, &out);
  EXPECT_EQ(other.text(), "2");
  EXPECT_EQ(edit->text(), "1");
}

TEST_F(ClockPages, TheWorkParameterPageRenders) {
  ScriptClock();
  Read("tsWorkMode");
  // The sheet must be the selected one before the group is checked, as a widget on a sheet that is
  // not showing counts as invisible; the picture also needs it in front.
  setup->SelectSheet(SheetPosition("tsWorkMode"));
  EXPECT_TRUE(setup->wifiGroup()->isVisible());
  SavePng("fdevsetup_tsWorkMode_read.png");
}

}  // namespace
}  // namespace qv::controls
