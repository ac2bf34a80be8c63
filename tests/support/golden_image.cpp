/*
 * Compares a rendered control with a stored PNG and explains a mismatch. MatchesGolden first makes
 * sure that there is an image and that the pinned fonts are in use, then either rewrites the
 * golden or has GoldenDiff count the differing pixels and draw them. Environment variables select
 * the rewriting and the folder where failed renderings and their diffs are saved.
 */
#include "support/golden_image.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <cstdlib>

namespace qv::test {
namespace {

// The tolerance is per channel and inclusive: with 2, a red of 100 matches 102 but not 103,
// however close the other channels are.
bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// Whether the pinned fonts are the ones in use: the Chinese UI font resolves to the pinned one.
bool PinnedFonts() {
  // QFontInfo reports the font actually matched, while the QFont itself would only repeat the
  // requested name.
  return QFontInfo(QFont(QStringLiteral("宋体"))).family() == QLatin1String("WenQuanYi Zen Hei");
}

}  // namespace

QString ControlGoldenFolder() { return QStringLiteral(QV_CONTROLS_GOLDEN_DIR); }

QImage GoldenDiff(const QImage& expected, const QImage& actual, int tolerance, int* differing) {
  const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
  const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
  // The diff spans the larger width and height, and a pixel that only one image has, or neither,
  // counts as differing. A 10x10 golden against a 12x10 rendering gives at least 20.
  const int w = std::max(e.width(), a.width());
  const int h = std::max(e.height(), a.height());
  QImage diff(w, h, QImage::Format_ARGB32);
  int count = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool in_e = x < e.width() && y < e.height();
      const bool in_a = x < a.width() && y < a.height();
      if (in_e && in_a && Near(e.pixel(x, y), a.pixel(x, y), tolerance)) {
        // Matching pixels become a pale grey between 192 and 255 (192 + 255 / 4), so the control
        // stays recognisable and the red differences stand out.
        const int g = 192 + qGray(e.pixel(x, y)) / 4;
        diff.setPixel(x, y, qRgb(g, g, g));
      } else {
        ++count;
        diff.setPixel(x, y, qRgb(255, 0, 0));
      }
    }
  if (differing != nullptr) *differing = count;
  return diff;
}

testing::AssertionResult MatchesGolden(const QImage& actual, const QString& name, const GoldenOptions& options) {
  if (actual.isNull()) return testing::AssertionFailure() << "no image rendered for " << name.toStdString();
  if (!PinnedFonts())
    return testing::AssertionFailure() << "the pinned fonts are not in use: run with FONTCONFIG_FILE naming "
                                          "controls/fonts/fonts.conf (as ctest does)";
  const QString folder = options.folder.isEmpty() ? ControlGoldenFolder() : options.folder;
  const QString golden_path = QDir(folder).filePath(name + ".png");
  // Reached only after the image and font checks, so an empty rendering or one with other fonts
  // can't replace a golden. Nothing is compared in this mode.
  if (qEnvironmentVariable("QV_UPDATE_GOLDENS") == QLatin1String("1")) {
    QDir().mkpath(folder);
    if (!actual.save(golden_path, "PNG"))
      return testing::AssertionFailure() << "cannot write the golden " << golden_path.toStdString();
    return testing::AssertionSuccess() << "golden " << golden_path.toStdString() << " rewritten";
  }
  const QImage expected(golden_path);
  int differing = 0;
  QImage diff;
  if (!expected.isNull()) {
    diff = GoldenDiff(expected, actual, options.tolerance, &differing);
    // Sizes must agree even when allowed_pixels would cover the extra strip.
    if (expected.size() == actual.size() && differing <= options.allowed_pixels) return testing::AssertionSuccess();
  }
  testing::AssertionResult failure = testing::AssertionFailure();
  if (expected.isNull())
    failure << "no golden " << golden_path.toStdString() << " (QV_UPDATE_GOLDENS=1 writes it)";
  else
    failure << name.toStdString() << ": " << differing << " pixels differ beyond " << options.tolerance
            << " (rendered " << actual.width() << "x" << actual.height() << ", golden " << expected.width() << "x"
            << expected.height() << ")";
  const QString out = qEnvironmentVariable("QV_SCREENSHOT_DIR");
  if (!out.isEmpty()) {
    QDir().mkpath(out);
    const QString rendered = QDir(out).filePath(name + ".png");
    actual.save(rendered, "PNG");
    failure << "; rendered image: " << rendered.toStdString();
    // The diff is null when there was no golden to compare with; then only the rendering is saved.
    if (!diff.isNull()) {
      const QString diff_path = QDir(out).filePath(name + ".diff.png");
      diff.save(diff_path, "PNG");
      failure << ", diff: " << diff_path.toStdString();
    }
  }
  return failure;
}

}  // namespace qv::test
