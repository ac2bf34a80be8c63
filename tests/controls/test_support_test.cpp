// The controls tests' own support: the control fixture and the golden compare.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "controls/control_helpers.h"
#include "support/control_fixture.h"
#include "support/golden_image.h"

namespace qv::controls {
namespace {

using FixtureTest = test::ControlFixture;

// The working folder and the program's folder are two separate temporary folders. Paths are
// compared in canonical form, because a temporary path may run through a symbolic link and be
// spelt in two ways.
TEST_F(FixtureTest, TheControlRunsInTheTemporaryFoldersOnTheFakeServer) {
  EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(current_folder()).canonicalFilePath());
  EXPECT_EQ(QFileInfo(GetExeFolder()).canonicalFilePath(), QFileInfo(settings_folder()).canonicalFilePath());
  EXPECT_NE(current_folder(), settings_folder());

  ControlFrame* control = MakeControl("{DDF13250-DF4B-432A-A7DD-6AB78B1131E8}");
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->classInfo().coclass, "FDevSetup");
  // Compares addresses: the control must use the fixture's own UI object, or its records and
  // answers would not reach the tests.
  EXPECT_EQ(&control->ui(), ui.get());
  EXPECT_EQ(QFileInfo(CurrentFolder(control->context())).canonicalFilePath(),
            QFileInfo(current_folder()).canonicalFilePath());
  EXPECT_TRUE(Set("Dev_id", 7));
  EXPECT_EQ(control->property("Dev_id").toInt(), 7);
  EXPECT_FALSE(Set("NoSuchProperty", 1));

  bool destroyed = false;
  // Connected to the first control only, so the flag can be set only by that one going away;
  // `control` must not be used after the next MakeControl.
  QObject::connect(control, &ControlFrame::OnDestroy, [&] { destroyed = true; });
  MakeControl("FDevMgr");
  EXPECT_TRUE(destroyed) << "a new control replaces the one before";
}

TEST_F(FixtureTest, CallGivesStatusResultAndErrMsg) {
  ASSERT_NE(MakeControl("FDevMgr"), nullptr);
  test::MemberCall call = Call("AddDevice", {QVariant()});
  EXPECT_TRUE(call.status.ok());
  EXPECT_EQ(call.Result(), 0);
  // An unknown member is reported through the call's status.
  EXPECT_EQ(Call("NoSuchMember", {}).status.hresult, kDISP_E_MEMBERNOTFOUND);
}

QImage Filled(QSize size, QRgb colour) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // The old value is read before it is overwritten, and had_ tells a variable set to empty from
  // one not set at all, which qgetenv alone cannot.
  ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used here
  // do.
  const char* name_;
  QByteArray old_;
  bool had_;
};

TEST(GoldenCompare, ToleranceMismatchOutputAndUpdate) {
  QTemporaryDir goldens, out;
  ASSERT_TRUE(goldens.isValid() && out.isValid());
  ScopedEnv screenshots("QV_SCREENSHOT_DIR", out.path().toUtf8());
  // Keeps a run started with golden updating switched on from rewriting the golden instead of
  // comparing.
  ScopedEnv update("QV_UPDATE_GOLDENS", "0");
  const test::GoldenOptions options{goldens.path()};
  const QImage white = Filled({8, 6}, qRgb(255, 255, 255));
  ASSERT_TRUE(white.save(goldens.filePath("screen.png")));

  QImage near = white;
  // Red is 15 and blue 5 away from white, which still passes.
  near.setPixel(3, 3, qRgb(240, 255, 250));
  EXPECT_TRUE(test::MatchesGolden(near, "screen", options)) << "within the tolerance";

  QImage off = white;
  off.setPixel(2, 1, qRgb(255, 0, 0));
  off.setPixel(5, 4, qRgb(0, 0, 0));
  const testing::AssertionResult r = test::MatchesGolden(off, "screen", options);
  EXPECT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("2 pixels differ"), std::string::npos) << r.message();
  const QImage written(out.filePath("screen.png"));
  // A loaded PNG may come in another pixel format, so it is converted before the comparison.
  EXPECT_EQ(written.convertToFormat(QImage::Format_ARGB32), off);
  const QImage diff(out.filePath("screen.diff.png"));
  ASSERT_FALSE(diff.isNull());
  // The diff image marks a differing pixel red and leaves a matching one some other colour.
  EXPECT_EQ(diff.pixel(2, 1), qRgb(255, 0, 0));
  EXPECT_NE(diff.pixel(0, 0), qRgb(255, 0, 0));

  EXPECT_FALSE(test::MatchesGolden(Filled({8, 7}, qRgb(255, 255, 255)), "screen", options)) << "another size";
  EXPECT_FALSE(test::MatchesGolden(white, "missing", options));
  // A missing golden fails the compare, yet the image is still written out.
  EXPECT_TRUE(QFileInfo::exists(out.filePath("missing.png")));

  {
    // Limited to this block: its end puts back "0", so the last check really compares with the
    // rewritten golden.
    ScopedEnv rewrite("QV_UPDATE_GOLDENS", "1");
    EXPECT_TRUE(test::MatchesGolden(off, "screen", options));
  }
  EXPECT_TRUE(test::MatchesGolden(off, "screen", options)) << "the golden was rewritten";
}

}  // namespace
}  // namespace qv::controls
