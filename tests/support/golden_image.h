// Golden-screenshot comparison for the GUI tests. A rendered image is held against the PNG of
// the same name in a goldens folder, pixel by pixel with a small tolerance per colour channel.
// The screens render with the pinned fonts (controls/fonts/fonts.conf, set by the GUI tests'
// environment), so a golden is the same on every machine that has those fonts.
//
// On a mismatch the rendered image (<name>.png) and a diff (<name>.diff.png: the golden faded to
// grey, differing pixels red) are written to $QV_SCREENSHOT_DIR when set. With
// QV_UPDATE_GOLDENS=1 the rendered image replaces the golden and the comparison passes.
#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

namespace qv::test {

struct GoldenOptions {
  // Where the goldens live; empty: the controls' goldens (tests/controls/goldens).
  QString folder;
  // Largest difference of one colour channel that still counts as equal.
  int tolerance = 24;
  // How many pixels may differ beyond the tolerance.
  int allowed_pixels = 0;
};

// The controls' goldens folder in the source tree.
QString ControlGoldenFolder();

// Compares `actual` with <folder>/<name>.png.
testing::AssertionResult MatchesGolden(const QImage& actual, const QString& name, const GoldenOptions& options = {});

// The differences of two images as a diff image; the number of pixels beyond the tolerance goes
// to `differing` (images of different sizes differ in every pixel outside the common part).
QImage GoldenDiff(const QImage& expected, const QImage& actual, int tolerance, int* differing);

}  // namespace qv::test
