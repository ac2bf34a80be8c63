// The frame every control shares: creation by class id, the standard properties acting on the
// widget, the standard events, and members that report failures as statuses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "controls/control_frame.h"
#include "controls/not_built.h"
#include "ctlserver/fake_device_server.h"
#include "scriptedui/scripted_ui_services.h"

namespace qv::controls {
namespace {

// A control of this test's own, to see the frame from inside.
class ProbeControl : public ControlFrame {
  Q_OBJECT
 public:
  // Borrows the class record of FRealReadData, since the probe has none of its own. The lookup
  // result is dereferenced unchecked, so that name must stay registered. The log must outlive the
  // control because the destructor still writes to it.
  ProbeControl(const ControlContext& context, QStringList* log)
      : ControlFrame(*FindControlClass("FRealReadData"), context, nullptr), log_(log) {}
  // C++ runs this body before the base class destructor, so the entry lands ahead of anything
  // ControlFrame emits while it is being torn down.
  ~ProbeControl() override { *log_ << "clean-up"; }

  // moc records type names as written, so the return type carries its full namespace to stay
  // resolvable from outside it. The throw happens inside the lambda, which lets Guard turn it into
  // a status carrying this hresult and text.
  Q_INVOKABLE qv::controls::MemberStatus Raise(int hresult) {
    return Guard([&] { throw RaisedError(hresult, "raised by the server"); });
  }
  Q_INVOKABLE qv::controls::MemberStatus Throw() {
    return Guard([&] { throw std::runtime_error("broken"); });
  }
  // ErrMsg is both input and output: the new text is appended to what the caller passed. Both
  // reference parameters are assigned inside Guard, and the caller sees them only if the invoker
  // copies them back.
  Q_INVOKABLE qv::controls::MemberStatus Fill(const QString& in, QString& ErrMsg, int& Result) {
    return Guard([&] {
      ErrMsg = ErrMsg + in;
      Result = in.size();
    });
  }
  Q_INVOKABLE qv::controls::MemberStatus Later() { return NotBuilt("Later"); }

 private:
  // Borrowed from the test, never deleted here.
  QStringList* log_;
};

// Members are initialised in declaration order, so context has to stay below server and ui, which
// it uses. GoogleTest builds a new fixture for each test, so connection and call counts start
// afresh.
struct FrameTest : testing::Test {
  std::shared_ptr<sim::FakeDeviceServer> server = sim::FakeDeviceServer::Create();
  std::shared_ptr<sim::ScriptedUiServices> ui = std::make_shared<sim::ScriptedUiServices>();
  ControlContext context{server->Factory(), ui};
};

// The counts at the end cover the whole loop plus the later creation by name. Two calls in total,
// both GetDeviceList, leave no room for a call from another control.
TEST_F(FrameTest, EveryClassIdCreatesItsControlWithoutAServerCallButTheDeviceList) {
  for (const ControlClassInfo& info : ControlClasses()) {
    std::unique_ptr<ControlFrame> control(createControl(info.class_id, nullptr, context));
    ASSERT_NE(control, nullptr) << info.coclass.toStdString();
    EXPECT_EQ(control->objectName(), info.window_class);
    // Compares addresses, not contents: the control must refer to the table's own entry. The loop
    // variable therefore has to be a reference, as a copy would have a different address.
    EXPECT_EQ(&control->classInfo(), &info);
  }
  std::unique_ptr<ControlFrame> by_name(createControl("FDevMgr", nullptr, context));
  EXPECT_NE(by_name, nullptr);
  EXPECT_EQ(createControl("{00000000-0000-0000-0000-000000000000}", nullptr, context), nullptr);
  EXPECT_EQ(createControl("", nullptr, context), nullptr);
  // Only the card-list and name-list managers call at creation: they list the server's devices.
  EXPECT_EQ(server->connections(), 2);
  EXPECT_EQ(server->CallTexts("IDevControl.GetDeviceList").size(), server->Calls().size());
  EXPECT_EQ(server->Calls().size(), 2u);
  EXPECT_TRUE(ui->records().empty());
}

TEST_F(FrameTest, StandardPropertiesActOnTheWidget) {
  std::unique_ptr<ControlFrame> c(createControl("FRealReadData", nullptr, context));
  // isVisible() is true only for a widget that has been shown, so the Visible checks below need
  // this first.
  c->show();
  auto* scroll = c->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);

  c->setProperty("Visible", false);
  EXPECT_TRUE(c->isHidden());
  EXPECT_FALSE(c->property("Visible").toBool());
  c->setProperty("Visible", true);
  EXPECT_TRUE(c->isVisible());

  c->setProperty("Enabled", false);
  EXPECT_FALSE(c->isEnabled());
  c->setProperty("Enabled", true);

  c->setProperty("Caption", QStringLiteral("设备"));
  EXPECT_EQ(c->windowTitle(), QStringLiteral("设备"));

  c->setProperty("Color", 0x00FF8000);  // OLE colour: blue FF, green 80, red 00
  EXPECT_EQ(c->palette().color(QPalette::Window), QColor(0x00, 0x80, 0xFF));
  EXPECT_TRUE(c->autoFillBackground());
  // The set high bit marks a system colour index instead of an RGB value. The literal does not fit
  // a signed int, hence the cast, which keeps the bits and stores an int in the variant.
  c->setProperty("Color", static_cast<int>(0x8000000Fu));
  EXPECT_FALSE(c->autoFillBackground()) << "a system colour gives the palette back";

  QFont font(QStringLiteral("Arial"), 14);
  c->setProperty("Font", font);
  EXPECT_EQ(c->font().pointSize(), 14);
  EXPECT_EQ(c->property("Font").value<QFont>().family(), QStringLiteral("Arial"));

  struct BorderRow {
    int style;
    int shape;
    int shadow;
  };
  for (BorderRow r : {BorderRow{afbNone, QFrame::NoFrame, QFrame::Plain}, BorderRow{afbSingle, QFrame::Box, QFrame::Plain},
                      BorderRow{afbSunken, QFrame::Panel, QFrame::Sunken},
                      BorderRow{afbRaised, QFrame::Panel, QFrame::Raised}}) {
    c->setProperty("AxBorderStyle", r.style);
    EXPECT_EQ(c->frameShape(), r.shape) << r.style;
    // Without a frame there is no shadow to draw, so the shadow given in the afbNone row is not
    // compared.
    if (r.style != afbNone) {
      EXPECT_EQ(c->frameShadow(), r.shadow) << r.style;
    }
  }

  c->setProperty("AutoScroll", false);
  EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  c->setProperty("AutoScroll", true);
  EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

  // The properties without a Qt counterpart keep what they are given.
  struct Kept {
    const char* name;
    QVariant value;
  };
  for (const Kept& k : {Kept{"AutoSize", true}, Kept{"PixelsPerInch", 120}, Kept{"PrintScale", poPrintToFit},
                        Kept{"Scaled", false}, Kept{"DropTarget", true}, Kept{"HelpFile", QStringLiteral("a.hlp")},
                        Kept{"ScreenSnap", true}, Kept{"SnapBuffer", 4}, Kept{"DoubleBuffered", true}}) {
    // setProperty() returns false for an undeclared name yet stores it as a dynamic property.
    // Reading the value back would then succeed anyway, so it is this result that proves the
    // property is declared.
    EXPECT_TRUE(c->setProperty(k.name, k.value)) << k.name;
    EXPECT_EQ(c->property(k.name), k.value) << k.name;
  }
  EXPECT_FALSE(c->property("AlignDisabled").toBool());
  EXPECT_EQ(c->property("VisibleDockClientCount").toInt(), 0);
  EXPECT_FALSE(c->setProperty("Active", true)) << "Active has no put accessor";
}

TEST_F(FrameTest, EventsWithoutAConnectedHostInvokeNothing) {
  auto* c = createControl("FDevMgr", nullptr, context);
  c->resize(200, 100);
  c->show();
  QTest::mouseClick(c, Qt::LeftButton);
  QTest::mouseDClick(c, Qt::LeftButton);
  c->repaint();
  QCoreApplication::processEvents();
  // Deleted by hand because destruction without a listener is part of what is tested. It follows
  // processEvents(), so queued events are delivered while the control still exists.
  delete c;  // destroyed with nobody listening
  EXPECT_TRUE(ui->records().empty());
}

TEST_F(FrameTest, StandardEventsReachAConnectedHost) {
  QStringList log;
  std::unique_ptr<ControlFrame> c(createControl("FRealReadData", nullptr, context));
  // OnCreate comes through the event loop, so a host connecting right after creation gets it.
  QObject::connect(c.get(), &ControlFrame::OnCreate, [&] { log << "OnCreate"; });
  QObject::connect(c.get(), &ControlFrame::OnClick, [&] { log << "OnClick"; });
  QObject::connect(c.get(), &ControlFrame::OnDblClick, [&] { log << "OnDblClick"; });
  QCoreApplication::processEvents();
  EXPECT_EQ(log, QStringList{"OnCreate"});
  c->resize(120, 80);
  c->show();
  log.clear();
  QTest::mouseClick(c.get(), Qt::LeftButton, {}, QPoint(10, 10));
  // A simulated double click also contains ordinary presses and releases, which may add further
  // entries. The checks below therefore look for each name instead of comparing the whole log.
  QTest::mouseDClick(c.get(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(log.contains("OnClick"));
  EXPECT_TRUE(log.contains("OnDblClick"));
  bool painted = false;
  QObject::connect(c.get(), &ControlFrame::OnPaint, [&] { painted = true; });
  // repaint() paints at once, but does nothing on a widget that is not visible, so the window has
  // to be on screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(c.get()));
  c->repaint();
  EXPECT_TRUE(painted);
}

TEST_F(FrameTest, OnDestroyComesAfterTheControlsOwnCleanUp) {
  QStringList log;
  auto* c = new ProbeControl(context, &log);
  // The signal arrives when the ProbeControl part is already gone, so the handler touches nothing
  // but the log.
  QObject::connect(c, &ControlFrame::OnDestroy, [&] { log << "OnDestroy"; });
  delete c;
  EXPECT_EQ(log, (QStringList{"clean-up", "OnDestroy"}));
}

// The host's key handler sees each character key and may suppress (0) or replace it.
TEST_F(FrameTest, KeyPressCanBeSuppressedOrReplaced) {
  struct Row {
    const char* what;
    bool preview;
    qint16 from;  // the handler's target key
    qint16 to;    // what it makes of it
    const char* typed;
    const char* edit_shows;
    // Counts handler calls, not characters that get through: "abca" with a suppressed gives 4
    // events but shows "bc".
    int events;
  };
  const Row rows[] = {
      {"preview, unchanged", true, 'a', 'a', "abc", "abc", 3},
      {"preview, a suppressed", true, 'a', 0, "abca", "bc", 4},
      {"preview, a replaced by x", true, 'a', 'x', "abc", "xbc", 3},
      {"preview, a replaced by a Chinese character", true, 'a', 0x4E2D, "ab", "中b", 2},
      {"no preview: the edit takes its keys first", false, 'a', 0, "abc", "abc", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::unique_ptr<ControlFrame> c(createControl("FRealReadData", nullptr, context));
    auto* edit = new QLineEdit(c->form());
    c->setProperty("KeyPreview", r.preview);
    int events = 0;
    // The key is passed by reference and read back after the signal returns, so the handler must
    // run directly. A queued call could not hand its change back in time.
    QObject::connect(c.get(), &ControlFrame::OnKeyPress, c.get(), [&](qint16& key) {
      ++events;
      // The key is a signed 16-bit value; 0x4E2D is 20013, below the limit of 32767, so the
      // Chinese character passes through unchanged.
      if (key == r.from) key = r.to;
    }, Qt::DirectConnection);
    c->show();
    edit->setFocus();
    QTest::keyClicks(edit, r.typed);
    EXPECT_EQ(edit->text(), QString::fromUtf8(r.edit_shows));
    EXPECT_EQ(events, r.events);
  }
}

// Keys go to the control itself and no edit is added to take them, so q arrives although
// KeyPreview is never set.
TEST_F(FrameTest, KeysNoChildTakesReachTheHostWithoutPreview) {
  std::unique_ptr<ControlFrame> c(createControl("FRealReadData", nullptr, context));
  QList<qint16> keys;
  QObject::connect(c.get(), &ControlFrame::OnKeyPress, c.get(), [&](qint16& key) { keys << key; });
  c->show();
  QTest::keyClicks(c.get(), "q");
  QTest::keyClick(c.get(), Qt::Key_Shift);  // no character: no event
  EXPECT_EQ(keys, QList<qint16>{'q'});
}

TEST_F(FrameTest, MembersReturnAStatusAndNeverThrow) {
  QStringList log;
  ProbeControl probe(context, &log);
  struct Row {
    const char* member;
    QVariantList args;
    int32_t hresult;
    QString message;
  };
  // The first two rows fail inside the member and the last two before it runs: one name is
  // unknown, and Fill gets one argument instead of three. 0x80070005 becomes -2147024891 as a
  // signed value, so both sides are cast alike.
  const Row rows[] = {
      {"Raise", {static_cast<int>(0x80070005)}, static_cast<int32_t>(0x80070005), "raised by the server"},
      {"Throw", {}, kE_UNEXPECTED, "broken"},
      {"Fill", {"abc", "x:", 0}, kS_OK, ""},
      {"Missing", {}, kDISP_E_MEMBERNOTFOUND, "no member named Missing"},
      {"Fill", {"abc"}, kDISP_E_BADPARAMCOUNT, "Fill takes 3 arguments"},
  };
  for (const Row& r : rows) {
    // InvokeMember writes results back into the list, so it gets a copy and the const row stays as
    // it was.
    QVariantList args = r.args;
    MemberStatus s = InvokeMember(&probe, r.member, args);
    EXPECT_EQ(s.hresult, r.hresult) << r.member;
    EXPECT_EQ(s.message, r.message) << r.member;
  }
  // Fill appends "abc" to "x:", giving "x:abc", and replaces the 0 with the input's length, 3. The
  // list must be a named variable so the written values can be inspected.
  QVariantList args{"abc", "x:", 0};
  ASSERT_TRUE(InvokeMember(&probe, "Fill", args).ok());
  EXPECT_EQ(args[1].toString(), "x:abc") << "in/out text written back";
  EXPECT_EQ(args[2].toInt(), 3) << "result written back";

  // Members whose behaviour is not in this build say so instead of pretending success.
  QVariantList none;
  const MemberStatus later = InvokeMember(&probe, "Later", none);
  EXPECT_EQ(later.hresult, kE_NOTIMPL);
  EXPECT_EQ(later.message, "Later is not available in this build");
  // Neither building the probe nor invoking its members opened a server connection.
  EXPECT_EQ(server->connections(), 0);
}

}  // namespace
}  // namespace qv::controls

#include "control_frame_test.moc"
