// The helpers every control shares.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "controls/control_frame.h"
#include "controls/control_helpers.h"
#include "ctlserver/fake_device_server.h"
#include "scriptedui/scripted_ui_services.h"
#include "platform/settings.h"

namespace qv::controls {
namespace {

// Only code 0 gets the 100 ms beep. The positive 7 counts as a failure just like -1 and sounds for
// 1000 ms. A fresh ui per row keeps exactly one record to look at.
TEST(ControlHelpers, BeepResultSoundsLongOnFailureAndGivesTheCodeBack) {
  struct Row {
    int32_t code;
    const char* ms;
  };
  for (Row r : {Row{0, "100"}, Row{-1, "1000"}, Row{7, "1000"}}) {
    sim::ScriptedUiServices ui;
    EXPECT_EQ(BeepResult(ui, r.code), r.code);
    ASSERT_EQ(ui.records().size(), 1u);
    EXPECT_EQ(ui.records()[0].Text(), QString("Beep: 2500: ") + r.ms) << r.code;
  }
}

TEST(ControlHelpers, ByteArraysToAndFromBuffers) {
  const QByteArray ten("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a", 10);
  // The 0x55 fill shows which bytes were written. The source holds 10 bytes and the buffer 660, so
  // 650 must still read 0x55 afterwards.
  std::vector<char> buffer(660, '\x55');
  VariantToBuffer(QVariant(ten), buffer.data(), 660);
  EXPECT_EQ(QByteArray(buffer.data(), 10), ten);
  EXPECT_EQ(std::count(buffer.begin() + 10, buffer.end(), '\x55'), 650) << "the other 650 bytes as they were";

  std::vector<char> three(3, '\x55');
  // With room for 3 bytes, only the first 3 of the 10 are copied. The size argument is the limit
  // that keeps the copy inside the buffer.
  VariantToBuffer(QVariant(ten), three.data(), 3);
  EXPECT_EQ(QByteArray(three.data(), 3), ten.left(3));
  // Qt could convert the string "0102" to a byte array, so this row shows that the variant's type
  // decides, not whether it can be converted.
  for (const QVariant& not_an_array : {QVariant(), QVariant(QStringLiteral("0102")), QVariant(5)}) {
    std::vector<char> untouched(4, '\x55');
    VariantToBuffer(not_an_array, untouched.data(), 4);
    EXPECT_EQ(QByteArray(untouched.data(), 4), QByteArray(4, '\x55'));
  }

  auto fresh = VariantToNewBuffer(QVariant(ten), 16);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(*fresh, ten + QByteArray(6, '\0')) << "bytes past a shorter array are zero";
  // An empty array and a null variant give no buffer at all, not one of 16 zero bytes, so callers
  // must test the result before using it.
  EXPECT_FALSE(VariantToNewBuffer(QVariant(QByteArray()), 16));
  EXPECT_FALSE(VariantToNewBuffer(QVariant(), 16));

  // The length is passed because the data begins with a zero byte, which would end a C string at
  // once.
  EXPECT_EQ(BufferToVariant("\x00\xff", 2), QByteArray("\x00\xff", 2));
}

// ShowMsg beeps first, then picks the box by kind, ignoring case. "yn" returns the user's answer,
// "OK" and "err" return true, and an unknown or empty kind only beeps and returns false.
TEST(ControlHelpers, ShowMsgByKind) {
  struct Row {
    const char* kind;
    std::optional<sim::UiAnswer> answer;
    bool result;
    const char* shown;  // what the box or question was, after the system beep
  };
  const Row rows[] = {
      {"OK", std::nullopt, true, "MessageBox: 通知: saved"},
      {"err", std::nullopt, true, "MessageBox: ERROR: saved"},
      {"yn", sim::UiAnswer::Yes(), true, "AskOkCancel: : saved"},
      {"YN", sim::UiAnswer::No(), false, "AskOkCancel: : saved"},
      {"", std::nullopt, false, nullptr},
      {"other", std::nullopt, false, nullptr},
  };
  for (const Row& r : rows) {
    sim::ScriptedUiServices ui;
    // The answer has to be queued before ShowMsg runs, because the question is asked and answered
    // within that call.
    if (r.answer) ui.Answer(*r.answer);
    EXPECT_EQ(ShowMsg(ui, QStringLiteral("saved"), r.kind), r.result) << r.kind;
    QStringList expected{"SystemBeep: : "};
    if (r.shown != nullptr) expected << QString::fromUtf8(r.shown);
    EXPECT_EQ(ui.RecordTexts(), expected) << r.kind;
    for (const auto& rec : ui.records()) EXPECT_FALSE(rec.owned) << "boxes of no owner window";
    // Record 0 is the system beep, so the question itself is record 1.
    if (QString(r.kind).toUpper() == "YN") {
      EXPECT_EQ(ui.records()[1].icon, MsgIcon::kInformation);
    }
  }
}

// Minutes are rounded down to 00 or 30, and an hour that is no number or is above 24 becomes 00.
// So "7x:45" gives hour 00 and minute 30, while "24:59" keeps its hour and gives "24:30".
TEST(ControlHelpers, CheckHalfHourNormalisesTheEdit) {
  struct Row {
    const char* in;
    const char* out;
  };
  for (Row r : {Row{"7x:45", "00:30"}, Row{"08:10", "08:00"}, Row{"24:59", "24:30"}, Row{"25:00", "00:00"},
                Row{"12:30", "12:30"}, Row{"09:29", "09:00"}}) {
    QLineEdit edit(QString::fromLatin1(r.in));
    EXPECT_TRUE(CheckHalfHour(edit));
    EXPECT_EQ(edit.text(), r.out) << r.in;
  }
}

// The required version comes first. The device's value is rounded to two decimals before
// comparing: 4.049 becomes 4.05 and meets 4.05, but 4.114 becomes 4.11 and misses 4.12.
TEST(ControlHelpers, VersionAtLeastComparesTwoDecimals) {
  struct Row {
    double required, device;
    bool at_least;
  };
  for (Row r : {Row{4.05, 4.049, true}, Row{4.12, 4.114, false}, Row{4.12, 4.12, true}, Row{4.05, 4.0, false},
                Row{4.05, 5.0, true}})
    EXPECT_EQ(VersionAtLeast(r.required, r.device), r.at_least) << r.required << " " << r.device;
  EXPECT_EQ(BoolToInt(true), 1);
  EXPECT_EQ(WeekdayNames().size(), 7);
  // The list starts on Sunday, so an index into it counts from Sunday as 0.
  EXPECT_EQ(WeekdayNames()[0], QStringLiteral("星期日"));
}

// Only "auto", in any case, looks at the locale: zh_TW and zh_HK give CHT, while zh_CN and en_US
// give CHS. An explicit value comes back as written, so "cht" is not raised to upper case.
TEST(ControlHelpers, AutoLanguageFollowsTheLocale) {
  struct Row {
    const char* value;
    const char* locale;
    const char* language;
  };
  for (Row r : {Row{"CHS", "zh_TW", "CHS"}, Row{"cht", "zh_CN", "cht"}, Row{"Auto", "zh_TW", "CHT"},
                Row{"AUTO", "zh_HK", "CHT"}, Row{"auto", "zh_CN", "CHS"}, Row{"AUTO", "en_US", "CHS"}})
    EXPECT_EQ(ResolveLanguage(r.value, r.locale), r.language) << r.value << " " << r.locale;
}

// The settings folder override and the language value outlive a test, so TearDown resets both.
// Otherwise the next test would read from a deleted folder or start with this one's language.
struct TimeClockIniTest : testing::Test {
  QTemporaryDir dir;
  void SetUp() override { platform::SetSettingsDirOverride(dir.path().toStdString()); }
  void TearDown() override {
    platform::SetSettingsDirOverride({});
    SetLanguageValue({});
  }
  // Binary mode keeps CR LF and GBK bytes as given. The temporary stream closes at the end of the
  // statement, so the file is complete before anything reads it.
  void Write(const std::string& bytes) { std::ofstream(TimeClockIniPath().toStdString(), std::ios::binary) << bytes; }
  std::string Read() {
    std::ifstream in(TimeClockIniPath().toStdString(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(TimeClockIniTest, LanguageSettingDecidesTranslation) {
  EXPECT_TRUE(GetExeFolder().endsWith('/'));
  LoadLanguageSetting();
  EXPECT_EQ(LanguageValue(), "CHS") << "no file: the default";

  Write("[Settings]\r\nLanguage=cht\r\n");
  LoadLanguageSetting();
  EXPECT_EQ(LanguageValue(), "cht") << "kept as written";
  EXPECT_EQ(TranslateText(QStringLiteral("简体中文")), QStringLiteral("简体中文")) << "only exactly CHT translates";

  Write("[Settings]\r\nLanguage=CHT\r\n");
  LoadLanguageSetting();
  EXPECT_EQ(TranslateText(QStringLiteral("简体中文 OK")), QStringLiteral("簡體中文 OK"));
}

// Another program's TimeClock.ini: GBK texts, CR LF, comments and sections of its own.
TEST_F(TimeClockIniTest, RewritingOneKeyKeepsEveryOtherByte) {
  // Each line holds something a careless rewrite would lose: a GBK comment and value, a second
  // section, blanks around "=" and at a line's end, and a line that is no key at all.
  const std::string original =
      "; \xbf\xbc\xc7\xda settings\r\n"  // GBK comment
      "[Settings]\r\n"
      "Language=CHS\r\n"
      "Company=\xc9\xee\xdb\xda\r\n"     // GBK value
      "ShowGrid=1\r\n"
      "[SQL]\r\n"
      "Server = db01 \r\n"
      "junk line without equals\r\n";
  Write(original);
  EXPECT_EQ(ReadIniText(TimeClockIniPath(), "Settings", "Company", ""), QStringLiteral("深圳"));

  ASSERT_TRUE(WriteIniText(TimeClockIniPath(), "Settings", "Language", "CHS"));
  EXPECT_EQ(Read(), original) << "the same value rewrites the file byte for byte";

  ASSERT_TRUE(WriteIniText(TimeClockIniPath(), "Settings", "Language", "AUTO"));
  std::string expected = original;
  // 12 is the length of "Language=CHS". The rest of the expected text stays as it was, line ends
  // included.
  expected.replace(expected.find("Language=CHS"), 12, "Language=AUTO");
  EXPECT_EQ(Read(), expected) << "only the key's line changes";

  ASSERT_TRUE(WriteIniText(TimeClockIniPath(), "Settings", "Company", QStringLiteral("广州")));
  EXPECT_NE(Read().find("Company=\xb9\xe3\xd6\xdd\r\n"), std::string::npos) << "written in GBK";
}

// options.ini, the font files, the dialogs' start folder and the card-list manager's TimeClock.ini
// live in the current folder, which a control fixes when it is created.
TEST(ControlHelpers, CurrentFolderIsTheContextsElseTheWorkingDirectoryAtCreation) {
  QTemporaryDir named, other;
  ControlContext context{sim::FakeDeviceServer::Create()->Factory(), std::make_shared<sim::ScriptedUiServices>()};
  const QString working = QString::fromStdString(std::filesystem::current_path().string()) + '/';
  // With no folder named in the context, the process's working directory is used. The result ends
  // in a slash in both cases, so file names can be appended directly.
  EXPECT_EQ(CurrentFolder(context), working);

  context.current_folder = named.path();
  EXPECT_EQ(CurrentFolder(context), named.path() + '/');
  EXPECT_EQ(OptionsIniPath(context), named.path() + "/options.ini");
  EXPECT_EQ(FontFilePath(context, true), named.path() + "/font/big_font.bin");
  EXPECT_EQ(FontFilePath(context, false), named.path() + "/font/small_font.bin");
  EXPECT_EQ(CardListIniPath(context), named.path() + "/TimeClock.ini");
  EXPECT_NE(CardListIniPath(context), TimeClockIniPath()) << "the language setting stays in the host folder";

  context.current_folder.clear();
  const std::filesystem::path before = std::filesystem::current_path();
  std::unique_ptr<ControlFrame> control(createControl("FManageCard", nullptr, context));
  // This check stands before the directory change, so a failed creation ends the test with the
  // process still in its old folder.
  ASSERT_NE(control, nullptr);
  std::filesystem::current_path(other.path().toStdString());
  EXPECT_EQ(CurrentFolder(control->context()), working) << "a later change of directory does not move it";
  // The working directory belongs to the whole process. It is put back before `other` is destroyed
  // and its folder removed, and so that later tests start where they expect.
  std::filesystem::current_path(before);
}

TEST(ControlHelpers, DeviceTextsInSimplifiedOrTraditionalCharacters) {
  ::unsetenv("QV_CONTROLS_TRADITIONALTEXT");
  // The variable is cleared first so that the caller's environment cannot decide the result. Both
  // settings are tried in one process, so the conversion has to follow the variable's present
  // value.
  EXPECT_EQ(FromDeviceText(QStringLiteral("简体中文")), QStringLiteral("简体中文"));
  EXPECT_EQ(ToDeviceText(QStringLiteral("简体中文")), QStringLiteral("简体中文"));
  ::setenv("QV_CONTROLS_TRADITIONALTEXT", "1", 1);
  EXPECT_EQ(FromDeviceText(QStringLiteral("简体中文 K20")), QStringLiteral("簡體中文 K20"));
  EXPECT_EQ(ToDeviceText(QStringLiteral("簡體中文 K20")), QStringLiteral("簡體中文 K20"))
      << "written in traditional characters";
  ::unsetenv("QV_CONTROLS_TRADITIONALTEXT");
}

}  // namespace
}  // namespace qv::controls
