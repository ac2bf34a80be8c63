// The control host run as a program, offscreen, the way a person or a script drives it.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>

#include "support/controlhost_run.h"
#include "support/golden_image.h"

namespace qv::controls {
namespace {

using test::HostRun;

// QV_CONTROLHOST is a string literal set by the build and names the program to start. `env` holds
// NAME=value entries to add and `unset` the names to remove from the child's environment.
HostRun RunHost(const QStringList& args, const QStringList& env = {}, const QStringList& unset = {}) {
  return test::RunControlHost(QStringLiteral(QV_CONTROLHOST), args, {.env = env, .unset = unset});
}

TEST(ControlHost, DeviceListWindowMatchesItsGolden) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString png = dir.filePath("host.png");
  const HostRun run = RunHost({"--class", "FDevMgr", "--screenshot", png});
  // The exit code is asserted before the image is read, so a host that failed to start is reported
  // with its own error text and not as a picture mismatch.
  ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
  EXPECT_TRUE(test::MatchesGolden(QImage(png), "controlhost_fdevmgr"));
}

TEST(ControlHost, ControlAloneMatchesItsGolden) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString png = dir.filePath("alone.png");
  const HostRun run = RunHost({"--class", "FDevMgr", "--control-only", "--size", "480x200", "--screenshot", png});
  ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
  const QImage image(png);
  // With --control-only the picture is the control itself, so it has exactly the size asked for.
  // Checking this first tells a wrong size from wrong drawing.
  EXPECT_EQ(image.size(), QSize(480, 200));
  EXPECT_TRUE(test::MatchesGolden(image, "controlhost_fdevmgr_alone"));
}

// Outs left empty, as the host's panel invites, take their type's default instead of failing the
// call with a type mismatch.
TEST(ControlHost, CallWithEmptyOutsSucceedsOverTheHostWindow) {
  // Arguments follow the member's name, each after a "|". "AddDevice|" thus passes one empty
  // argument, which stands for the out value Result.
  const HostRun run = RunHost({"--class", "FDevMgr", "--call", "AddDevice|", "--quit"});
  EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
  const auto calls = run.With("call");
  ASSERT_EQ(calls.size(), 1) << run.out.toStdString();
  EXPECT_EQ(calls[0].value("call").toString(), "AddDevice");
  EXPECT_TRUE(calls[0].value("ok").toBool());
  EXPECT_EQ(calls[0].value("hresult").toString(), "0x00000000");
  EXPECT_EQ(calls[0].value("Result"), QJsonValue(0));
  // The out value is reported twice, directly in the line and again under "outs".
  EXPECT_EQ(calls[0].value("outs").toObject(), (QJsonObject{{"Result", 0}}));

  // "AddDevice||7" passes two arguments, an empty one and 7, where the member takes one. The call
  // is refused with an error code, still reported as a line, and the exit code becomes 1.
  const HostRun extra = RunHost({"--class", "FDevMgr", "--call", "AddDevice||7", "--quit"});
  EXPECT_EQ(extra.exit_code, 1) << "an argument too many is not dropped";
  const auto refused = extra.With("call");
  ASSERT_EQ(refused.size(), 1) << extra.out.toStdString();
  EXPECT_FALSE(refused[0].value("ok").toBool());
  EXPECT_EQ(refused[0].value("hresult").toString(), "0x8002000e");
}

TEST(ControlHost, ActionsRunInCommandLineOrderAndReportAsJsonLines) {
  // Options are given both as "--set x" and "--set=x". A failed action does not stop those after
  // it: NoSheet, NoProperty and NoMember fail, yet the last --set still runs. The failures only
  // show in the lines and in exit code 1.
  const HostRun run = RunHost({"--class", "FDevSetup", "--set", "Dev_id=3", "--call=ReadSetup||", "--set",
                               "HideWorkMode=true", "--set", "ControlForm.toolTip=tip", "--show", "NoSheet",
                               "--set", "NoProperty=1", "--call", "NoMember", "--set=Dev_id=", "--quit"});
  EXPECT_EQ(run.exit_code, 1) << "some actions could not be done";
  // One list is built from the three kinds of line so that their order across kinds is compared
  // too. Lines with none of these keys, such as events, are left out.
  QStringList order;
  for (const QJsonObject& l : run.lines) {
    if (l.contains("set")) order << "set " + l.value("set").toString() + " " + (l.value("ok").toBool() ? "ok" : "no");
    if (l.contains("call")) order << "call " + l.value("call").toString() + " " + l.value("hresult").toString();
    if (l.contains("show")) order << "show " + l.value("show").toString() + " " + (l.value("ok").toBool() ? "ok" : "no");
  }
  // The final "set Dev_id ok" comes from "--set=Dev_id=", so an empty value is accepted.
  EXPECT_EQ(order, (QStringList{"set Dev_id ok", "call ReadSetup 0x00000000", "set HideWorkMode ok",
                                "set ControlForm.toolTip ok", "show NoSheet no", "set NoProperty no",
                                "call NoMember 0x80020003", "set Dev_id ok"}))
      << run.out.toStdString();
  // front() on an empty list is undefined, hence the assert. OnCreate comes ahead of the first
  // action's line.
  ASSERT_FALSE(run.lines.isEmpty());
  EXPECT_EQ(run.lines.front(), (QJsonObject{{"event", "OnCreate"}})) << "events are reported too";
}

// --help and --list-classes print without a display (no platform could be opened here).
TEST(ControlHost, HelpAndClassListNeedNoDisplay) {
  // The xcb platform needs an X display, and both display variables are removed, so a host that
  // opened its platform before answering would fail here.
  const QStringList no_display{"QT_QPA_PLATFORM=xcb"};
  const HostRun classes = RunHost({"--list-classes"}, no_display, {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(classes.exit_code, 0) << classes.err.toStdString();
  ASSERT_EQ(classes.lines.size(), 7);
  EXPECT_EQ(classes.lines[4].value("class").toString(), "FManageCard");
  EXPECT_EQ(classes.lines[4].value("class_id").toString(), "{C5AAE3C8-F5ED-4E04-86D0-12995D76E167}");

  const HostRun help = RunHost({"--help"}, no_display, {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(help.exit_code, 0) << help.err.toStdString();
  for (const char* option : {"--set", "--show", "--call", "--control-only", "--list-classes", "--quit"})
    EXPECT_TRUE(help.out.contains(option)) << option;

  // Wrong arguments end with code 2, apart from the 1 used for actions that failed. They are also
  // checked before the platform is opened, or the message would be about the missing display.
  const HostRun bad = RunHost({"--class", "NoSuchControl"}, no_display, {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_TRUE(bad.err.contains("unknown class")) << bad.err.toStdString();
  const HostRun bad_server = RunHost({"--server", "fkae"}, no_display, {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(bad_server.exit_code, 2) << "a misspelt server is no silent fake";
  EXPECT_TRUE(bad_server.err.contains("--server wants fake or real")) << bad_server.err.toStdString();
}

}  // namespace
}  // namespace qv::controls
