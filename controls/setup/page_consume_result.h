// The sheet tsConsumeCardResult of the setup control: what a consumption terminal shows for each
// card-punch result, its sound switches, its alarm and list-check bits and its card intervals.
//
// The 22 result texts travel as one text, each slot's text followed by CR; a slot holds at most
// 50 GBK bytes (51 with its terminating zero), so every edit is bounded to 50 bytes while typing
// and never cut inside a character. Texts pass through the device-text conversion both ways.
// Of the eight run-mode values only the 4th (alarm bits) and the 8th (general bits) are shown;
// the page writes 0, 0, 0, alarm, 0, 0, 0, general. The second card interval is kept in
// thousandths and shown with two decimals in the float edit se11 (0-9999).
//
// Steps (read and write, by name): ConsumeCardResultTexts, ConsumeSounds, ConsumeRunMode,
// ConsumeSwipeInterval. Nothing of this page goes into the setting cache.
#pragma once
#include <QString>
#include <QStringList>
#include <array>

#include "controls/device_server.h"

namespace qv::controls {

class SetupSheet;
void AttachConsumeCardResultSheet(SetupSheet& sheet);

// The result slots in the order they travel: the edit's name and its label.
struct CardResultSlot {
  const char* field;
  const char* label;
};
inline constexpr int kCardResultSlots = 22;
inline constexpr int kCardResultSlotBytes = 50;  // without the terminating zero
extern const std::array<CardResultSlot, kCardResultSlots> kCardResultSlotTable;

// The device's result text split into the 22 slots: a line per slot (CR, LF or CR LF end a
// line), at most 50 GBK bytes each; missing lines are empty.
QStringList CardResultSlotsOf(const QString& device_text);
// The slot texts joined for the device: each trimmed, cut to 50 GBK bytes and followed by CR.
QString CardResultTextOf(const QStringList& lines);

}  // namespace qv::controls
