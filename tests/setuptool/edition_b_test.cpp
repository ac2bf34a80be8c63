// Edition B: eight models and the first eighteen exports, so a device API without the
// device-type functions is enough; its window without the initialise button and the device-type
// group, with the status bar's edit.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "access_code.h"
#include "device_api_binding.h"
#include "device_dialogs.h"
#include "editions.h"
#include "fake_device_api.h"
#include "main_window.h"
#include "scriptedui/scripted_ui_services.h"

namespace qv::setuptool {
namespace {

TEST(EditionBTest, EightModelsWithoutK68AndK64) {
  EXPECT_EQ(EditionModels(), (QStringList{"K20", "K21", "K57", "K94", "K09", "K69", "K63", "K91"}));
  EXPECT_FALSE(kEdition.init_button);
  EXPECT_FALSE(kEdition.type_group);
  EXPECT_TRUE(kEdition.status_switch);
}

// Both calls ask for the same kEdition.export_count and differ in the library they load. A library
// without InitK20 binds because that export lies beyond the count; one without SearchLanDevice is
// refused, and the error has to name it.
TEST(EditionBTest, BindsWithoutTheDeviceTypeExportsButNotWithoutAnotherExport) {
  QString error;
  EXPECT_TRUE(DeviceApiBinding::Bind(QV_STUB_DEVICE_API_NO_INITK20, kEdition.export_count, &error))
      << error.toStdString();
  EXPECT_FALSE(DeviceApiBinding::Bind(QV_STUB_DEVICE_API_NO_SEARCH, kEdition.export_count, &error));
  EXPECT_TRUE(error.contains("SearchLanDevice"));
}

TEST(EditionBTest, TheWindowHidesEditionAsFunctionsAndItsDeviceDialogOffersEightModels) {
  testing::FakeDeviceApi fake;
  auto ui = std::make_shared<sim::ScriptedUiServices>();
  QTemporaryDir dir;
  TFrmClockMain window(fake.api(), ui, dir.path().toStdString());
  EXPECT_EQ(window.windowTitle(), "新K20设置工具 - 客户版");
  // The window is never shown here, so isVisible() would be false for every child. isHidden()
  // tells a child that was hidden explicitly from one merely waiting for its parent to be shown.
  EXPECT_TRUE(window.init_button->isHidden());
  EXPECT_TRUE(window.type_group->isHidden());
  EXPECT_FALSE(window.status_edit->isHidden());

  QStringList offered;
  // The answer must be queued before AddDevice(), which runs the dialog. The lambda copies the
  // item texts while the dialog still exists, and its cast relies on that dialog being a
  // TFrmClockInfo.
  ui->Answer(sim::UiAnswer::Dialog([&](QDialog& d) {
    const QComboBox& models = *static_cast<TFrmClockInfo&>(d).model;
    for (int i = 0; i < models.count(); ++i) offered << models.itemText(i);
    return int(QDialog::Rejected);
  }));
  window.AddDevice();
  EXPECT_EQ(offered, (QStringList{"K20", "K21", "K57", "K94", "K09", "K69", "K63", "K91"}));
  // Covers building the window as well as the rejected dialog: neither may call the device API.
  EXPECT_TRUE(fake.calls().empty());
}

// The access code as the settings hold it: QV_TICKBENCH_ACCESSCODE stands for [Tickbench]
// AccessCode. Few iterations keep the tests quick; the program's default is far more.
class AccessCodeSetting {
 public:
  explicit AccessCodeSetting(const QString& code) {
    setenv("QV_TICKBENCH_ACCESSCODE", MakeAccessCodeSetting(code, 1000).c_str(), 1);
  }
  ~AccessCodeSetting() { unsetenv("QV_TICKBENCH_ACCESSCODE"); }
  // A copy's destructor would unset the variable while the first object still relies on it.
  AccessCodeSetting(const AccessCodeSetting&) = delete;
  AccessCodeSetting& operator=(const AccessCodeSetting&) = delete;
};

class HiddenSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    window_ = std::make_unique<TFrmClockMain>(fake_.api(), ui_, dir_.path().toStdString());
    // Fixes the starting page: Internal() also asks for page 0, and that result must not rest on
    // the page the window happens to open with.
    window_->pages->setCurrentWidget(window_->upgrade_page);
  }
  // Sends key events instead of setting the text, so the edit handles them as it would a keyboard.
  // An empty text sends no characters, which makes Type("", true) a bare Enter.
  void Type(const QString& text, bool enter) {
    QTest::keyClicks(window_->status_edit, text);
    if (enter) QTest::keyClick(window_->status_edit, Qt::Key_Return);
  }
  // Requires all signs of the switch together, so a partly switched window counts as not internal.
  // Pages are looked up by widget, which keeps the tab checks independent of where the two tabs
  // stand.
  bool Internal() const {
    const QTabWidget& pages = *window_->pages;
    return !window_->customer_edition() && window_->windowTitle() == "新K20设置工具 - 内部版" &&
           pages.isTabVisible(pages.indexOf(window_->internal_page)) &&
           pages.isTabVisible(pages.indexOf(window_->serial_page)) && !window_->clear_records_button->isHidden() &&
           pages.currentIndex() == 0;
  }

  QTemporaryDir dir_;
  testing::FakeDeviceApi fake_;
  std::shared_ptr<sim::ScriptedUiServices> ui_ = std::make_shared<sim::ScriptedUiServices>();
  // Declared last so that it is destroyed first, while the API, the UI services and the folder it
  // was given still exist.
  std::unique_ptr<TFrmClockMain> window_;
};

TEST_F(HiddenSwitch, TheCodeTrimmedAndInAnyCaseSwitchesOnEnter) {
  AccessCodeSetting setting("Bench-Key 7");
  // The two spaces in front and the one behind are trimmed, and b and k match B and K; the space
  // before the 7 belongs to the code and has to be typed.
  Type("  bench-key 7 ", false);
  EXPECT_TRUE(window_->customer_edition()) << "typing without Enter does nothing";
  EXPECT_EQ(window_->windowTitle(), "新K20设置工具 - 客户版");
  QTest::keyClick(window_->status_edit, Qt::Key_Return);
  EXPECT_TRUE(Internal());
  EXPECT_TRUE(window_->status_edit->text().isEmpty()) << "the typed code does not stay on screen";
  EXPECT_TRUE(fake_.calls().empty());
  EXPECT_TRUE(ui_->records().empty());
}

TEST_F(HiddenSwitch, AWrongCodeOrNoSettingDoesNothing) {
  {
    AccessCodeSetting setting("Bench-Key 7");
    // The first lacks the inner space, the second differs in its last character, and the other two
    // are empty after trimming.
    for (const QString& wrong : {QString("bench-key7"), QString("Bench-Key 8"), QString(""), QString("   ")}) {
      Type(wrong, true);
      EXPECT_TRUE(window_->customer_edition()) << wrong.toStdString();
      // The edit is cleared after a wrong code too; otherwise the next text would be appended to
      // this one.
      EXPECT_TRUE(window_->status_edit->text().isEmpty());
    }
  }
  // Unset: nothing matches, not even an empty line.
  for (const QString& typed : {QString("Bench-Key 7"), QString(""), QString("pbkdf2-sha256")}) {
    // The inner scope has ended and unset the variable, so even the code that was right a moment
    // ago must fail.
    Type(typed, true);
    EXPECT_TRUE(window_->customer_edition()) << typed.toStdString();
  }
  EXPECT_EQ(window_->windowTitle(), "新K20设置工具 - 客户版");
}

TEST(AccessCode, SaltedHashComparedAfterTrimmingAndCaseFolding) {
  const std::string a = MakeAccessCodeSetting("Straße", 1000);
  const std::string b = MakeAccessCodeSetting("Straße", 1000);
  EXPECT_NE(a, b) << "each setting has its own salt";
  EXPECT_EQ(a.find("Stra"), std::string::npos) << "the code itself is not in the setting";
  for (const std::string& setting : {a, b}) {
    // Trimming takes the tab as well as the space. Folding case leaves ß a letter of its own, so
    // it matches in "STRAßE" while a plain s in its place does not.
    EXPECT_TRUE(AccessCodeMatches(" straße\t", setting));
    EXPECT_TRUE(AccessCodeMatches("STRAßE", setting));
    EXPECT_FALSE(AccessCodeMatches("strase", setting));
  }
  // Malformed settings match nothing.
  const std::string hash = a.substr(a.rfind(':') + 1);
  // A setting reads name:iterations:salt:hash. In turn these are empty, the bare code, another
  // hash name, zero iterations, an empty salt, a hash two characters short, and a fifth field
  // behind a good setting.
  for (const std::string& bad : {std::string(""), std::string("Straße"), "sha1:1000:00:" + hash,
                                  "pbkdf2-sha256:0:00ff:" + hash, "pbkdf2-sha256:1000::" + hash,
                                  "pbkdf2-sha256:1000:00ff:" + hash.substr(2), a + ":x"})
    EXPECT_FALSE(AccessCodeMatches("Straße", bad)) << bad;
}

}  // namespace
}  // namespace qv::setuptool
