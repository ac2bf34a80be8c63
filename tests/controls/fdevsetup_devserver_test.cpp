// End to end in one process: the setup control on the device server QuorvanexDrv over a simulated
// device of each class on loopback UDP (K63 clock, K95 door controller, K57 canteen terminal).
// Every sheet the class shows is read, changed, written, changed again on the screen and read
// back: the sheet then shows everything as it was written.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <vector>

#include "devserver/device_server.h"
#include "served_device.h"
#include "setup/fdevsetup.h"
#include "setup/setup_pages.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

// A widget's property set to a value.
struct Property {
  const char* widget;
  const char* name;
  QVariant value;
};
using Edit = std::function<void(TFDevSetup&)>;

Edit Set(std::vector<Property> properties) {
  return [properties](TFDevSetup& setup) {
    for (const Property& p : properties) {
      QWidget* widget = FindWidget(&setup, QString::fromLatin1(p.widget));
      ASSERT_NE(widget, nullptr) << p.widget;
      ASSERT_TRUE(widget->setProperty(p.name, p.value)) << p.widget << "." << p.name;
    }
  };
}
// A cell of a tree list set to a text.
Edit SetTreeCell(const char* tree, int row, int column, const char* text) {
  return [=](TFDevSetup& setup) {
    auto* list = qobject_cast<QTreeWidget*>(FindWidget(&setup, QString::fromLatin1(tree)));
    ASSERT_NE(list, nullptr) << tree;
    ASSERT_LT(row, list->topLevelItemCount()) << tree;
    list->topLevelItem(row)->setText(column, QString::fromUtf8(text));
  };
}
Edit Both(Edit a, Edit b) {
  return [a, b](TFDevSetup& setup) {
    a(setup);
    b(setup);
  };
}
const Edit kNoEdit = [](TFDevSetup&) {};

struct SheetCase {
  const char* name;   // the test's name
  const char* model;  // the simulated device
  const char* sheet;
  Edit change;        // what the user changes before the write
  Edit scramble;      // what the screen shows before the read back
};

// What a sheet shows a user can change: texts of editable line edits, check and radio states, combo
// choices, list and grid cells; by object name. The icon editor's width choice is the editor's
// own state (a write picks one when none is chosen), not a device value.
std::map<QString, QVariant> Shown(QWidget* sheet) {
  std::map<QString, QVariant> shown;
  for (QWidget* w : sheet->findChildren<QWidget*>()) {
    const QString name = w->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || name == QLatin1String("cbICONWidth")) continue;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      if (!edit->isReadOnly()) shown[name] = edit->text();
    } else if (auto* box = qobject_cast<QAbstractButton*>(w); box && box->isCheckable()) {
      shown[name] = box->isChecked();
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      shown[name] = combo->currentIndex();
    } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model() != nullptr) {
      QStringList cells;
      const QAbstractItemModel* model = view->model();
      for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) cells << model->index(r, c).data().toString();
      shown[name] = cells;
    }
  }
  return shown;
}

std::string Text(const QVariant& value) {
  return (value.canConvert<QStringList>() && value.typeId() == QMetaType::QStringList
              ? value.toStringList().join(QLatin1Char('|'))
              : value.toString())
      .toStdString();
}

class SetupOnDeviceServer : public test::ControlFixture, public testing::WithParamInterface<SheetCase> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(device_.Start(settings_folder(), QStringLiteral("设备"), GetParam().model, "4.20"));
    context.server = [](QString& e) { return devserver::Connect(e); };
    setup = MakeControl<TFDevSetup>(QStringLiteral("FDevSetup"));
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(ControlFixture::Set("Dev_id", 1));
  }
  void TearDown() override {
    DestroyControl();
    device_.Stop();
  }
  // Runs a member with an empty ErrMsg: its result, and its text in `text`.
  int Member(const char* name, QString* text = nullptr) {
    const test::MemberCall call = Call(name, {QString(), 0});
    EXPECT_TRUE(call.status.ok()) << call.status.message.toStdString();
    if (text) *text = call.ErrMsg();
    return call.Result();
  }

  test::ServedDevice device_;
  TFDevSetup* setup = nullptr;
};

TEST_P(SetupOnDeviceServer, ReadChangeWriteAndReadBack) {
  const SheetCase& c = GetParam();
  ASSERT_EQ(Call("CheckModel", {0}).Result(), 0);
  const int position = SheetPosition(QString::fromLatin1(c.sheet));
  ASSERT_TRUE(setup->pages()->isTabVisible(position)) << "the class shows the sheet";
  setup->SelectSheet(position);
  QWidget* sheet = setup->pages()->Sheet(QString::fromLatin1(c.sheet));

  QString text;
  ASSERT_EQ(Member("ReadSetup", &text), 0) << text.toStdString();
  ASSERT_NO_FATAL_FAILURE(c.change(*setup));
  ASSERT_EQ(Member("WriteSetup", &text), 0) << text.toStdString();
  const std::map<QString, QVariant> written = Shown(sheet);

  ASSERT_NO_FATAL_FAILURE(c.scramble(*setup));
  ASSERT_EQ(Member("ReadSetup", &text), 0) << text.toStdString();
  const std::map<QString, QVariant> read_back = Shown(sheet);
  for (const auto& [name, value] : written) {
    auto it = read_back.find(name);
    ASSERT_NE(it, read_back.end()) << name.toStdString();
    EXPECT_TRUE(it->second == value) << name.toStdString() << ": written " << Text(value) << ", read back "
                                     << Text(it->second);
  }
}

// The values of each change differ from the simulator's own, the scrambled ones from both. The
// language of the fonts sheet is not changed: the device server reads every device's language as 0.
const SheetCase kCases[] = {
    // The clock.
    {"ClockRunMode", "K63", "tsRunMode",
     Set({{"meLockTime", "text", "9"}, {"edRepeatSpace", "text", "30"}, {"eGoodLed", "text", "300"},
          {"cbA1", "checked", true}}),
     Set({{"meLockTime", "text", ""}, {"edRepeatSpace", "text", "1"}, {"eGoodLed", "text", ""},
          {"cbA1", "checked", false}})},
    {"ClockDisplay", "K63", "tsDisplaySetup", kNoEdit, kNoEdit},
    {"ClockWorkParameters", "K63", "tsWorkMode",
     Set({{"edtwname", "text", QStringLiteral("办公室网络")}, {"cbwstype", "currentIndex", 4},
          {"edtwpsw", "text", "secret12"}}),
     Set({{"edtwname", "text", ""}, {"cbwstype", "currentIndex", 0}, {"edtwpsw", "text", ""}})},
    {"ClockDisplayEx", "K63", "tsDisplaySetupEx",
     Set({{"cbCardResultType", "checked", true}, {"edConnection", "text", QStringLiteral("联机中")}}),
     Set({{"cbCardResultType", "checked", false}, {"edConnection", "text", ""}})},
    {"ClockRecordFormats", "K63", "tsClockRecordFmt",
     Set({{"cbSaveInput1", "checked", true}, {"cbSaveReader", "checked", true}, {"cbReturnInput1", "checked", true}}),
     Set({{"cbSaveInput1", "checked", false}, {"cbSaveReader", "checked", false},
          {"cbReturnInput1", "checked", false}})},
    {"ClockListFormat", "K63", "tsClockListCardFmt", Set({{"CBcontrl", "checked", true}}),
     Set({{"CBcontrl", "checked", false}})},
    {"ClockCardReading", "K63", "tsICCardSetup", kNoEdit, kNoEdit},
    {"ClockInitialisation", "K63", "tsInitSetup", kNoEdit, kNoEdit},
    {"ClockFonts", "K63", "tsFonts", kNoEdit, kNoEdit},
    {"ClockInterface", "K63", "tsInterfaceParam", Set({{"cbIN1Fun", "currentIndex", 1}}),
     Set({{"cbIN1Fun", "currentIndex", 3}})},
    // The door controller.
    {"DoorSettings", "K95", "tsDoorSetup",
     Set({{"cbCorrectType", "currentIndex", 1}, {"edDoorTheSameCard", "text", "120"},
          {"cbBlackLight", "currentIndex", 2}}),
     Set({{"cbCorrectType", "currentIndex", 0}, {"edDoorTheSameCard", "text", "5"},
          {"cbBlackLight", "currentIndex", 0}})},
    {"DoorTimetable", "K95", "tsTimeGroup", kNoEdit, kNoEdit},
    {"DoorWorkMode", "K95", "tsDoorWorkMode", Set({{"Radio9", "checked", true}}), Set({{"Radio10", "checked", true}})},
    {"DoorFonts", "K95", "tsFonts", kNoEdit, kNoEdit},
    {"DoorCardReading", "K95", "tsICCardSetup", kNoEdit, kNoEdit},
    {"DoorInitialisation", "K95", "tsInitSetup", kNoEdit, kNoEdit},
    // The canteen terminal.
    {"CanteenRunMode", "K57:9", "tsRunMode", Set({{"eGoodLed", "text", "250"}}), Set({{"eGoodLed", "text", ""}})},
    {"CanteenDisplay", "K57:9", "tsDisplaySetup", kNoEdit, kNoEdit},
    {"CanteenWorkParameters", "K57:9", "tsWorkMode", kNoEdit, kNoEdit},
    {"CanteenDisplayEx", "K57:9", "tsDisplaySetupEx", Set({{"cbCardResultType", "checked", true}}),
     Set({{"cbCardResultType", "checked", false}})},
    {"CanteenConsumption", "K57:9", "tsConsumeSetup",
     Set({{"edperMaxExpend", "text", "20"}, {"edDayMaxExpend", "text", "100"}, {"cballowtime", "checked", true}}),
     Set({{"edperMaxExpend", "text", ""}, {"edDayMaxExpend", "text", ""}, {"cballowtime", "checked", false}})},
    {"CanteenMenuAndAid", "K57:9", "tsMenuAIDSetup", SetTreeCell("lvPriceList", 2, 1, "3.5"),
     SetTreeCell("lvPriceList", 2, 1, "0")},
    {"CanteenRecordFormats", "K57:9", "tsConsumeRecordFmt",
     Set({{"cbMark", "checked", true}, {"cbRess", "checked", true}}),
     Set({{"cbMark", "checked", false}, {"cbRess", "checked", false}})},
    {"CanteenNameListFormat", "K57:9", "tsConsumeNameListFmt", Set({{"cbLCCSN", "checked", true}}),
     Set({{"cbLCCSN", "checked", false}})},
    {"CanteenCardResults", "K57:9", "tsConsumeCardResult",
     Both(Set({{"edtNormal", "text", QStringLiteral("欢迎光临")}}), Set({{"cbchk1", "checked", true}})),
     Set({{"edtNormal", "text", ""}, {"cbchk1", "checked", false}})},
    {"CanteenCardFormat", "K57:9", "tsConsumeCardFormat", Set({{"cbCPUAuthorMode", "currentIndex", 1}}),
     Set({{"cbCPUAuthorMode", "currentIndex", 0}})},
    {"CanteenCardReading", "K57:9", "tsICCardSetup", kNoEdit, kNoEdit},
    {"CanteenFonts", "K57:9", "tsFonts", kNoEdit, kNoEdit},
    {"CanteenInitialisation", "K57:9", "tsInitSetup", kNoEdit, kNoEdit},
};

INSTANTIATE_TEST_SUITE_P(Sheets, SetupOnDeviceServer, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::controls
