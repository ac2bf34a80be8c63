// The pieces every page is built from: the control's own wrappers, the step chain and its
// outcome, the dispatcher, the widget makers and values, edit marks and handlers that cannot
// throw.
#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "controls/control_helpers.h"
#include "controls/forms.h"
#include "controls/page_pattern.h"
#include "controls/server_wrappers.h"
#include "ctlserver/fake_device_server.h"
#include "scriptedui/scripted_ui_services.h"

namespace qv::controls {
namespace {

// Checks the parts a control page is assembled from, with a fake device server and a scripted UI
// standing in for the real ones. The fixture tests build a control or a dispatcher on that pair;
// the Forms tests build a sheet from one sample table and work its widgets by value, by key events
// or by mouse. Call results become step codes or exceptions, and an Outcome collects the failing
// codes and texts that a dispatcher run leaves behind. User edits reach the sheet marks through a
// callback, which a live FillGuard holds back.
constexpr int32_t kHresult = static_cast<int32_t>(0x800706BAu);  // the RPC server is unavailable

// GoogleTest makes a new fixture object for each test, so the connection count and the recorded UI
// texts start fresh and can be compared as absolute values.
struct PatternTest : testing::Test {
  std::shared_ptr<sim::FakeDeviceServer> server = sim::FakeDeviceServer::Create();
  std::shared_ptr<sim::ScriptedUiServices> ui = std::make_shared<sim::ScriptedUiServices>();
  // Built from the two members above, so it must stay declared after them: members are initialised
  // in declaration order.
  ControlContext context{server->Factory(), ui};
};

// Writes each event as one string, so a single list comparison checks which event came, its
// arguments and the order of arrival.
class Sink : public IListControlEvents {
 public:
  QStringList seen;
  // The arguments arrive as maximum, then position, but are written the other way round: max 2,
  // position 1 gives "201 1/2".
  void OnAfterDownLoad(int32_t max, int32_t position, bool&) override { seen << QStringLiteral("201 %1/%2").arg(position).arg(max); }
  void OnReadNameList(int32_t max, int32_t position, bool&) override { seen << QStringLiteral("202 %1/%2").arg(position).arg(max); }
};

// A control that shows list progress: its sink is handed to the list wrapper.
class ListingControl : public ControlFrame {
 public:
  // The looked-up class is dereferenced at once, so the name must be one that FindControlClass
  // knows.
  ListingControl(const ControlContext& context, Sink* sink)
      : ControlFrame(*FindControlClass(QStringLiteral("FRealReadData")), context, nullptr), sink_(sink) {}

 protected:
  IListControlEvents* ListEventsSink() override { return sink_; }

 private:
  // Not owned. The test declares its sink before the control, so the sink is destroyed after it.
  Sink* sink_;
};

TEST_F(PatternTest, AControlHoldsOneSetOfWrappersMadeOnFirstUseWithItsListSink) {
  Sink sink;
  ListingControl control(context, &sink);
  ServerWrappers& set = control.server();
  EXPECT_EQ(&set, &control.server()) << "one set per control";
  EXPECT_EQ(server->connections(), 0) << "making the set connects nothing";

  // Scripts one server method to fire two events with maximum 2 and positions 1 and 2; the strings
  // expected from the sink follow from these.
  sim::ScriptRule rule;
  rule.method = "IListControl.DownLoadNameList";
  rule.events = {{IListControlEvents::kOnAfterDownLoad, 2, 1}, {IListControlEvents::kOnAfterDownLoad, 2, 2}};
  server->Script(rule);
  TNameListArray names(server->Factory());
  EXPECT_TRUE(set.List.DownLoadNameList(3, 0, &names).ok());
  EXPECT_EQ(sink.seen, (QStringList{"201 1/2", "201 2/2"}));
  // Called twice on purpose of the count below: the second call must reuse the connection opened
  // by the first.
  EXPECT_TRUE(set.Dev.TestConnect(3).ok());
  EXPECT_TRUE(set.Dev.TestConnect(3).ok());
  EXPECT_EQ(server->connections(), 3) << "the array, the list wrapper and the device wrapper, once each";

  // A worker's set is its own: its calls make their own connections.
  std::unique_ptr<ServerWrappers> worker = control.MakeWorkerWrappers();
  ASSERT_NE(worker.get(), &set);
  EXPECT_TRUE(worker->Dev.TestConnect(3).ok());
  // The same device call as before now raises the count from 3 to 4, because the worker's wrapper
  // does not share the control's connection.
  EXPECT_EQ(server->connections(), 4);
}

// Separates the two ways a call can go wrong: a returned code passes through unchanged, while a
// raised call has no code and becomes either the caller's substitute value or a RaisedError.
TEST(StepChain, StepCodeThrowIfRaisedAndOutcome) {
  const CallResult ok = CallResult::Code(0);
  const CallResult failed = CallResult::Code(7);
  const CallResult raised = CallResult::Raised(QStringLiteral("server gone"), kHresult);
  EXPECT_EQ(StepCode(ok, 9), 0);
  EXPECT_EQ(StepCode(failed, 9), 7);
  EXPECT_EQ(StepCode(raised, 9), 9) << "a raised call gives the step's own failure value";
  EXPECT_EQ(ThrowIfRaised(failed), 7);
  try {
    ThrowIfRaised(raised);
    // Reached only if nothing was thrown; without it a ThrowIfRaised that returned normally would
    // pass unnoticed.
    ADD_FAILURE() << "a raised call goes on to the host";
  } catch (const RaisedError& e) {
    EXPECT_EQ(e.hresult(), kHresult);
    EXPECT_EQ(e.message(), "server gone");
  }

  Outcome outcome;
  // Step returns true for a failing code, so a caller can branch on it; code 0 returns false and
  // its text is dropped.
  EXPECT_FALSE(outcome.Step(0, "never shown,"));
  EXPECT_TRUE(outcome.Step(7, "first failed,"));
  // The false argument keeps the text out of the outcome, yet the step still counts as failed for
  // the caller.
  EXPECT_TRUE(outcome.Step(3, "not reported,", false));
  EXPECT_TRUE(outcome.Step(10060, "second failed,"));
  // A later success does not clear an earlier failure: the result stays 10060 and both texts
  // remain.
  EXPECT_FALSE(outcome.Step(0, "fine,"));
  EXPECT_EQ(outcome.result(), 10060) << "the last failing step's code";
  EXPECT_EQ(outcome.text(), "first failed,second failed,") << "texts appended as they are";
  QString replaced = "host text|";
  outcome.ReplaceErrMsg(replaced);
  EXPECT_EQ(replaced, "first failed,second failed,");
  QString appended = "host text|";
  outcome.AppendToErrMsg(appended);
  EXPECT_EQ(appended, "host text|first failed,second failed,");
  EXPECT_EQ(Outcome(1).result(), 1) << "a member may start from its own result";
}

TEST_F(PatternTest, TheDispatcherRunsASheetsStepsInOrderThroughTheChain) {
  StepDispatcher steps;
  QStringList ran;
  // Makes a step that notes its name and returns a fixed result. The name and result are captured
  // by value because the returned lambda outlives this call; the list is captured by reference and
  // must outlive the dispatcher's runs.
  auto body = [&ran](QString name, CallResult result) -> StepBody {
    return [&ran, name, result] {
      ran << name;
      return result;
    };
  };
  struct Row {
    StepSpec spec;
    CallResult result;
  };
  // The codes come out as 0, 7, 5, -2 and 0. The raised call takes its FailureValue of -2, which
  // is the last failure and so the result; "quiet failed," is missing from the text because that
  // row is not reported.
  const std::vector<Row> rows = {
      {StepSpec("ok", "ok failed,"), CallResult::Code(0)},
      {StepSpec("coded", "coded failed,").Beeps(), CallResult::Code(7)},
      {StepSpec("quiet", "quiet failed,").NotReported(), CallResult::Code(5)},
      {StepSpec("caught", "caught failed,").FailureValue(-2), CallResult::Raised("gone")},
      {StepSpec("beeping", "").Beeps(), CallResult::Code(0)},
  };
  // Registration order is the run order, and steps are kept apart by sheet and by kind.
  for (const Row& r : rows) steps.Register("tsOne", StepKind::kRead, r.spec, body(r.spec.name, r.result));
  steps.Register("tsTwo", StepKind::kWrite, StepSpec("stop", "stop failed,").Stops(),
                 body("stop", CallResult::Code(4)));
  steps.Register("tsTwo", StepKind::kWrite, StepSpec("after", "after failed,"),
                 body("after", CallResult::Code(0)));
  steps.Register("tsThree", StepKind::kRead, StepSpec("raising", "raising failed,").RaisedIsMemberError(),
                 body("raising", CallResult::Raised("no server", kHresult)));

  Outcome read;
  // True although three steps fail: the return value says that steps exist for this sheet and
  // kind, and the failures are in the outcome.
  EXPECT_TRUE(steps.Run("tsOne", StepKind::kRead, read, *ui));
  EXPECT_EQ(ran, (QStringList{"ok", "coded", "quiet", "caught", "beeping"}));
  EXPECT_EQ(read.text(), "coded failed,caught failed,");
  EXPECT_EQ(read.result(), -2);
  // The beep differs with the step's result: the failing "coded" row gives 1000 as its last
  // number, the succeeding "beeping" row gives 100.
  EXPECT_EQ(ui->RecordTexts(), (QStringList{"Beep: 2500: 1000", "Beep: 2500: 100"})) << "only the rows that beep";

  // The step bodies all append to this one list, so it is emptied before the next run is compared.
  ran.clear();
  Outcome write;
  EXPECT_TRUE(steps.Run("tsTwo", StepKind::kWrite, write, *ui));
  EXPECT_EQ(ran, QStringList{"stop"}) << "a stopping step's failure ends the sheet";
  EXPECT_EQ(write.result(), 4);

  Outcome none;
  // tsTwo has write steps but no read steps, so a read finds nothing to run, just as an unknown
  // sheet does.
  EXPECT_FALSE(steps.Run("tsTwo", StepKind::kRead, none, *ui));
  EXPECT_FALSE(steps.Run("tsNone", StepKind::kWrite, none, *ui));
  // A sheet appears once, at the place of its first registration, even though tsTwo was registered
  // twice.
  EXPECT_EQ(steps.Sheets(), (QStringList{"tsOne", "tsTwo", "tsThree"}));

  Outcome raised;
  try {
    // With RaisedIsMemberError the raised call is not turned into a failure code but leaves Run as
    // an exception that keeps its HRESULT.
    steps.Run("tsThree", StepKind::kRead, raised, *ui);
    ADD_FAILURE() << "the member's error escapes to its Guard";
  } catch (const RaisedError& e) {
    EXPECT_EQ(e.hresult(), kHresult);
  }
}

// The keys differ from their positions, so mixing up the two combo kinds shows: index 1 holds key
// 0, while key 255 sits at index 2.
const PickList kPicks = {{16, "sixteen"}, {0, "zero"}, {255, "off"}};

// One widget for each kind the tests handle, with limits small enough to be exceeded by a short
// input.
PageSpec SamplePage() {
  PageSpec page;
  page.sheet = "tsSample";
  page.caption = "Sample";
  page.widgets = {
      WidgetSpec("edText", WidgetKind::kEdit, "Text:").Max(6).Masked().Note("(6)"),
      WidgetSpec("edName", WidgetKind::kGbkEdit, "Name:").Max(5),
      WidgetSpec("cbFlag", WidgetKind::kCheck, "Flag"),
      WidgetSpec("rgMode", WidgetKind::kRadioGroup, "Mode").Picks(kPicks),
      WidgetSpec("cbIndex", WidgetKind::kComboIndex, "Index:").Picks(kPicks),
      WidgetSpec("cbKey", WidgetKind::kComboKey, "Key:").Picks(kPicks),
      WidgetSpec("seCount", WidgetKind::kSpin, "Count:").Range(1, 99),
  };
  return page;
}

TEST(Forms, WidgetsAreBuiltFromThePageTableAndKeepTheirValuesByKind) {
  PageControl pages("PageControl1");
  const PageSpec page = SamplePage();
  QWidget* sheet = BuildPage(pages, page);
  ASSERT_EQ(pages.Sheet("tsSample"), sheet);
  EXPECT_EQ(pages.Sheet("Sample"), sheet) << "a sheet is found by its tab text too";
  EXPECT_TRUE(pages.ShowSheet("tsSample"));
  EXPECT_FALSE(pages.ShowSheet("tsNone"));
  EXPECT_EQ(pages.ActiveSheetName(), "tsSample");

  struct Case {
    const char* name;
    WidgetKind kind;
    QVariant initial;
    QVariant set;
    QVariant expected;
  };
  // Values are cut or clamped to the table's limits: seven characters become 6, and 120 becomes
  // 99. The GBK edit counts bytes, so 2 + 2 + 2 exceeds 5 and the last character goes whole. The
  // two cbKey rows depend on their order, since the second starts from the 255 set by the first.
  const Case cases[] = {
      {"edText", WidgetKind::kEdit, "", "1234567", "123456"},
      {"edName", WidgetKind::kGbkEdit, "", QStringLiteral("ab张三"), QStringLiteral("ab张")},
      {"cbFlag", WidgetKind::kCheck, false, true, true},
      {"rgMode", WidgetKind::kRadioGroup, -1, 2, 2},
      {"cbIndex", WidgetKind::kComboIndex, 0, 1, 1},
      {"cbKey", WidgetKind::kComboKey, 16, 255, 255},
      {"cbKey", WidgetKind::kComboKey, 255, 77, 77},  // no item of that key: none shown, the key kept
      {"seCount", WidgetKind::kSpin, 1, 120, 99},
  };
  for (const Case& c : cases) {
    QWidget* w = FindWidget(sheet, c.name);
    ASSERT_NE(w, nullptr) << c.name;
    EXPECT_EQ(WidgetValue(w, c.kind), c.initial) << c.name;
    EXPECT_TRUE(SetWidgetValue(w, c.kind, c.set)) << c.name;
    EXPECT_EQ(WidgetValue(w, c.kind), c.expected) << c.name;
  }
  // Follows from the last cbKey row: 77 matches no pick, so nothing is selected while the value
  // still reads 77.
  EXPECT_EQ(FindWidget(sheet, "cbKey")->property("currentIndex").toInt(), -1);
  EXPECT_FALSE(SetWidgetValue(FindWidget(sheet, "cbFlag"), WidgetKind::kEdit, "x")) << "not an edit";
  auto* masked = qobject_cast<QLineEdit*>(FindWidget(sheet, "edText"));
  EXPECT_EQ(masked->echoMode(), QLineEdit::Password);
  // The note label can be found by the widget's name with "note" put in front.
  EXPECT_NE(sheet->findChild<QWidget*>("noteedText"), nullptr);
}

// Types characters QTest's key tables do not know (Chinese), as an input method hands them over.
void TypeText(QWidget* w, const QString& text) {
  // Goes by UTF-16 unit, so it suits characters that take a single unit, as those used here do.
  for (QChar c : text) {
    QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

TEST(Forms, AGbkEditTakesWhatFitsAndNeverCutsACharacter) {
  PageControl pages("PageControl1");
  QWidget* sheet = BuildPage(pages, SamplePage());
  auto* name = qobject_cast<QLineEdit*>(FindWidget(sheet, "edName"));
  ASSERT_NE(name, nullptr);
  QTest::keyClicks(name, "abcd");
  TypeText(name, QStringLiteral("张"));  // two bytes: 4 + 2 > 5
  EXPECT_EQ(name->text(), "abcd");
  QTest::keyClick(name, Qt::Key_Backspace);
  // Backspace left "abc", 3 bytes. The Chinese character brings it to exactly 5, so the x that
  // follows no longer fits.
  TypeText(name, QStringLiteral("张x"));
  EXPECT_EQ(name->text(), QStringLiteral("abc张"));
  // Three characters need 6 bytes. A limit of 5 keeps two of them, 4 bytes, rather than half of
  // the third.
  EXPECT_EQ(GbkPrefixOf(QStringLiteral("一二三"), 5), QStringLiteral("一二"));
  EXPECT_EQ(GbkPrefixOf(QStringLiteral("一二三"), 0), QString());
}

TEST(Forms, EditsMarkTheSheetButTheControlsOwnFillingDoesNot) {
  PageControl pages("PageControl1");
  const PageSpec page = SamplePage();
  QWidget* sheet = BuildPage(pages, page);
  SheetMarks marks;
  // The callback holds references to the marks and the page, so both must live as long as edits
  // can happen.
  WatchEdits(sheet, page, [&] { marks.MarkEdited(page.sheet); });
  {
    // The guard works by scope: the block around it ends the filling, and edits made later count
    // again.
    FillGuard filling(sheet);
    SetWidgetValue(FindWidget(sheet, "edText"), WidgetKind::kEdit, "42");
    SetWidgetValue(FindWidget(sheet, "cbKey"), WidgetKind::kComboKey, 0);
  }
  EXPECT_FALSE(marks.Touched(page.sheet));
  marks.MarkRead(page.sheet);
  EXPECT_TRUE(marks.Read(page.sheet));
  EXPECT_FALSE(marks.Edited(page.sheet));

  marks.Reset();
  EXPECT_FALSE(marks.Touched(page.sheet));
  auto* check = qobject_cast<QCheckBox*>(FindWidget(sheet, "cbFlag"));
  // A real click outside any guard marks the sheet as edited, but does not make it count as read.
  QTest::mouseClick(check, Qt::LeftButton);
  EXPECT_TRUE(marks.Edited(page.sheet));
  EXPECT_FALSE(marks.Read(page.sheet));
}

TEST(Forms, AHandlerThatThrowsIsCaughtLoggedAndTheNextTriggerStillRuns) {
  QTemporaryDir logs;
  ASSERT_TRUE(logs.isValid());
  // Sends the error log to a temporary folder; it has to be set before the first handler fails.
  qputenv("QV_PATHS_LOGDIR", logs.path().toLocal8Bit());
  QObject owner;
  int runs = 0;
  QAction* action = MakeAction(&owner, "ActFail", "Fail", [&] {
    // Counted before the throw, so a total of 2 proves that the first exception did not stop the
    // second trigger.
    ++runs;
    throw RaisedError(kHresult, "no server");
  });
  EXPECT_EQ(action->objectName(), "ActFail");
  action->trigger();
  action->trigger();
  EXPECT_EQ(runs, 2);
  QPushButton button;
  ConnectHandler(&button, &QPushButton::clicked, &button, "plain", [] { throw std::runtime_error("bad"); });
  QTest::mouseClick(&button, Qt::LeftButton);
  // An int is no std::exception and carries no message, so the log gets a fixed text instead.
  RunHandler("other", [] { throw 5; });
  // Removed again so that later tests in this process do not log to a folder that is deleted with
  // this test.
  qunsetenv("QV_PATHS_LOGDIR");
  QFile log(logs.filePath(kControlsErrorLog));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromLocal8Bit(log.readAll()).split("\r\n", Qt::SkipEmptyParts);
  // Two lines from the action, one from the button and one from the direct call. Only the line
  // ends are compared, as text may precede the handler's name.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[0].endsWith("ActFail: no server")) << lines[0].toStdString();
  EXPECT_TRUE(lines[2].endsWith("plain: bad"));
  EXPECT_TRUE(lines[3].endsWith("other: unexpected failure"));
}

}  // namespace
}  // namespace qv::controls
