// The two swipe-interval edits a setup sheet shows: the interval before the same card counts
// again (whole seconds, or whole minutes) and the interval between two cards (seconds with
// milliseconds). They are read from the device and written back as one call each.
//
// An edit that still shows the text of the last read stands for the value read, so a value the
// text rounds (seconds shown as minutes) is written back as it was. Otherwise the edit's text is
// taken as an exact decimal; a text that is no number stands for 0. The device keeps 16 bits of
// each (seconds, milliseconds): a value beyond them is refused and nothing is sent.
#pragma once
#include <QString>
#include <cstdint>

#include "controls/device_server.h"

class QLineEdit;

namespace qv::controls {

class TFDevSetup;

class SwipeIntervalEdits {
 public:
  // `same_card_unit`: the seconds a unit of the same-card edit counts (1 or 60).
  explicit SwipeIntervalEdits(int32_t same_card_unit) : same_card_unit_(same_card_unit) {}

  // Reads both intervals into the edits and the setting cache (TheSaveCard, BetweenToCard); a
  // failed read shows "0" in both.
  CallResult Read(TFDevSetup& control, QLineEdit& same_card, QLineEdit& between);
  // The code of a refused value.
  static constexpr int32_t kBadValue = 12;
  // Writes both intervals unless the cache holds them already; a value beyond its field is
  // refused with kBadValue and explained to the control.
  CallResult Write(TFDevSetup& control, const QLineEdit& same_card, const QLineEdit& between);

 private:
  int32_t same_card_unit_;
  // What the last read showed (empty when there was none), and the values it read.
  QString shown_same_card_;
  QString shown_between_;
  int32_t read_same_card_ = 0;
  int32_t read_between_ = 0;
};

}  // namespace qv::controls
