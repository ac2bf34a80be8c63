// The record-format sheet tsClockRecordFmt (which fields a clock stores in a record, and which it
// returns to the host) and the list-format sheet tsClockListCardFmt (which fields a name-list
// entry holds) of the setup control.
//
// A format is a byte sequence ending with a 0 byte, exchanged with the device as text: two
// lower-case hex digits and a blank per byte, the terminator included. The pages' check boxes
// and length combos map to field codes (card number 0x80 + length, employee number 143 +
// length, name 159 + length, custom fields 175/191/207/223 + length, and single codes for the
// other fields); a read checks the boxes of the codes it finds, a write builds the bytes in its
// fixed order. A write whose text equals the one last read (or sent) makes no set call.
//
// Cache keys: "RecordSaveFormat", "RecordReturnFormat", "ListCardSaveFmt".
#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

#include "controls/device_server.h"

namespace qv::controls {

class SetupSheet;
// Build the sheets and register their steps (RecordSaveFormat, RecordReturnFormat;
// ListCardFormat).
void AttachRecordFormatSheet(SetupSheet& sheet);
void AttachListFormatSheet(SetupSheet& sheet);

// The longest format the devices exchange, in bytes.
inline constexpr int kMaxFormatBytes = 1024;
// Bytes as format text: "%.2x " per byte.
QString FormatText(const QByteArray& bytes);
// Format text as bytes: the text padded with blanks to a multiple of three characters, one byte
// per three characters (one or two hex digits, either case, then blanks); nullopt for a group
// that is no such number or more than kMaxFormatBytes bytes.
std::optional<QByteArray> FormatBytes(const QString& text);

// The record return-format coupling: a return box is cleared at once when the box of its stored
// field is not checked. The pairs (return box, store box).
struct ReturnCoupling {
  const char* return_box;
  const char* store_box;
};
extern const ReturnCoupling kReturnCouplings[9];

}  // namespace qv::controls
