// The Tickbench programs as installers start them: the device API bound at start (a library
// lacking an export stops the program with a message), the libraries each program needs, and
// the offscreen screenshots of its pages.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/controlhost_run.h"

namespace {

using qv::test::HostRunOptions;
using qv::test::RunControlHost;

const QString kEditionA = QStringLiteral(QV_TICKBENCH_A);
const QString kEditionB = QStringLiteral(QV_TICKBENCH_B);

struct Program {
  QTemporaryDir settings;  // conf.ini lands here, never beside the program
  // The program on `library`; with none, on the device API it finds itself.
  HostRunOptions With(const QString& library = {}) const {
    HostRunOptions options{{"QV_SETTINGS_DIR=" + settings.path()}};
    if (library.isEmpty())
      options.unset << "QV_TICKBENCH_DEVICEAPI";
    else
      options.env << "QV_TICKBENCH_DEVICEAPI=" + library;
    return options;
  }
};

TEST(ProgramTest, ALibraryLackingAnImportedExportStopsTheProgramWithItsName) {
  struct Case {
    QString program;
    QString library;
    const char* named;
  };
  const Case cases[] = {
      {kEditionA, QV_STUB_DEVICE_API_NO_INITK20, "InitK20"},
      {kEditionA, QV_STUB_DEVICE_API_NO_SEARCH, "SearchLanDevice"},
      {kEditionB, QV_STUB_DEVICE_API_NO_SEARCH, "SearchLanDevice"},
      {kEditionB, "/nonexistent/libQuorvanex.so", "/nonexistent/libQuorvanex.so"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.toStdString() + " " + c.library.toStdString());
    Program program;
    QTemporaryDir out;
    const QString png = out.filePath("never.png");
    const auto run = RunControlHost(c.program, {"--screenshot", png}, program.With(c.library));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.contains(c.named)) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(png));
  }
}

TEST(ProgramTest, EditionBStartsOnALibraryWithoutTheDeviceTypeExports) {
  Program program;
  QTemporaryDir out;
  const QString png = out.filePath("b.png");
  const auto run = RunControlHost(kEditionB, {"--screenshot", png}, program.With(QV_STUB_DEVICE_API_NO_INITK20));
  EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
  EXPECT_FALSE(QImage(png).isNull());
}

// The dynamic section's NEEDED entries, as readelf lists them.
QStringList NeededLibraries(const QString& program) {
  QProcess readelf;
  readelf.start("readelf", {"-d", program});
  if (!readelf.waitForFinished()) return {};
  QStringList needed;
  for (const QByteArray& line : readelf.readAllStandardOutput().split('\n'))
    if (line.contains("(NEEDED)")) needed << QString::fromUtf8(line.mid(line.indexOf('[') + 1).chopped(1));
  return needed;
}

TEST(ProgramTest, NeitherProgramNeedsTheControlLibrary) {
  for (const QString& program : {kEditionA, kEditionB}) {
    SCOPED_TRACE(program.toStdString());
    const QStringList needed = NeededLibraries(program);
    // The list was read: the programs are Qt Widgets programs.
    EXPECT_TRUE(needed.filter("libQt6Widgets").size() == 1) << needed.join(' ').toStdString();
    EXPECT_TRUE(needed.filter("QuorvanexX").isEmpty()) << needed.join(' ').toStdString();
  }
}

TEST(ProgramTest, EachPageRendersOffscreenAndAnUnknownPageIsRefused) {
  Program program;
  const QString shots = qEnvironmentVariable("QV_SCREENSHOT_DIR");
  ASSERT_FALSE(shots.isEmpty());
  struct Shot {
    QString program;
    QString page;
    QString file;
  };
  const Shot shots_to_take[] = {
      {kEditionA, "", "tickbench_a.png"},
      {kEditionB, "", "tickbench_b.png"},
      {kEditionA, "设备升级", "tickbench_a_upgrade.png"},
      {kEditionA, "补采记录", "tickbench_a_records.png"},
  };
  for (const Shot& s : shots_to_take) {
    SCOPED_TRACE(s.file.toStdString());
    const QString png = QDir(shots).filePath(s.file);
    QFile::remove(png);
    QStringList args{"--screenshot", png};
    if (!s.page.isEmpty()) args << "--page" << s.page;
    const auto run = RunControlHost(s.program, args, program.With());
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_FALSE(QImage(png).isNull());
  }
  // No such page, and a page the customer edition hides.
  for (const QString& page : {QStringLiteral("nothing"), QStringLiteral("设置序列号")}) {
    QTemporaryDir out;
    const auto run =
        RunControlHost(kEditionA, {"--screenshot", out.filePath("x.png"), "--page", page}, program.With());
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(page)) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(out.filePath("x.png")));
  }
}

// The access code's setting is made by the program from a code on standard input; the code
// itself never shows.
TEST(ProgramTest, MakeAccessCodePrintsTheSaltedSetting) {
  const auto make = [](const QByteArray& input, QString* out) {
    QProcess process;
    process.start(kEditionB, {"--make-access-code"});
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) return -1;
    *out = QString::fromUtf8(process.readAllStandardOutput());
    return process.exitCode();
  };
  QString first, second;
  ASSERT_EQ(make("Secret Word\n", &first), 0);
  ASSERT_EQ(make("Secret Word\n", &second), 0);
  const QRegularExpression form("^\\[Tickbench\\]\nAccessCode=pbkdf2-sha256:100000:[0-9a-f]{32}:[0-9a-f]{64}\n$");
  EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
  EXPECT_NE(first, second) << "a fresh salt each time";
  EXPECT_FALSE(first.contains("secret", Qt::CaseInsensitive));
  QString none;
  EXPECT_EQ(make("  \n", &none), 2);
  EXPECT_TRUE(none.isEmpty());
}

}  // namespace
