// The control host run as a program, offscreen, the way a person or a script drives it.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "support/golden_image.h"

namespace qv::controls {
namespace {

struct HostRun {
  int exit_code = -1;
  QByteArray out;
  QByteArray err;
};

// Runs controlhost with `args` to its end (it ends by itself when given a screenshot or calls).
HostRun RunHost(const QStringList& args) {
  QProcess process;
  process.start(QStringLiteral(QV_CONTROLHOST), args);
  HostRun run;
  if (!process.waitForFinished(-1)) return run;
  run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

TEST(ControlHost, DeviceListWindowMatchesItsGolden) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString png = dir.filePath("host.png");
  const HostRun run = RunHost({"--class", "FDevMgr", "--screenshot", png});
  ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
  EXPECT_TRUE(test::MatchesGolden(QImage(png), "controlhost_fdevmgr"));
}

}  // namespace
}  // namespace qv::controls
