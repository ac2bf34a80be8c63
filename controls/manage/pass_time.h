// The pass-time periods of the card-list manager: the days of the week and the periods of the
// day in which a downloaded card is valid.
//
// The control keeps them as the pass-time list, texts in groups of three (a triple per set of
// weekdays): the begin times of the set's periods as HHMM one after the other, the end times
// likewise, and the week mask in decimal (bit 0 Sunday ... bit 6 Saturday; 127 every day). A
// triple is added per distinct mask, in the order the masks first occur among the rows. A list
// without rows is the single triple "0000", "2400", "127".
//
// Every entry sent to a device carries one set only: the first triple.
#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace qv::controls {

// The first triple of a pass-time list, as an entry carries it.
struct PassTimeTriple {
  QString begin;     // "0800" or "08001300" ...
  QString end;
  int32_t week = 0;  // the mask; 0 when its text is no number
  bool operator==(const PassTimeTriple&) const = default;
};

// The list every control starts with and the one a dialog without rows gives.
QStringList DefaultPassTimeList();
// The first triple of the list; the default one for a list shorter than a triple.
PassTimeTriple FirstPassTimeTriple(const QStringList& list);

// One row of the dialog: a period of the day and the days it applies on (Sunday first).
struct PassTimeRow {
  QString begin = QStringLiteral("00:00");  // "HH:MM"
  QString end = QStringLiteral("00:00");
  std::array<bool, 7> days{true, true, true, true, true, true, true};  // a new row: every day

  int32_t Week() const;
  void SetWeek(int32_t mask);
  bool operator==(const PassTimeRow&) const = default;
};

// The rows a list stands for: one per period of each triple, in order; the days from the mask
// (a mask text that is no number gives no days). A begin text is cut into periods of four digits.
std::vector<PassTimeRow> PassTimeRowsOf(const QStringList& list);
// The list the rows stand for (the rows taken in the order given); the default for no rows.
QStringList PassTimeListOf(const std::vector<PassTimeRow>& rows);
// How many day sets (triples) the list holds.
int PassTimeSets(const QStringList& list);

}  // namespace qv::controls
