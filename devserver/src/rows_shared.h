// What the rows of several interfaces share: making a device the device API's current device,
// the name-list counts two interfaces hand out (IListControl.ReadListCardCount,
// IDataControl.ReadListCardTotal, and as text IListControl.ReadDeviceNameListCount), and the
// conversions between the server's TNameList and the device API's name-list entry.
#pragma once
#include <cstdint>

#include "server_call.h"

namespace qv::devserver {

// Inside a row run under OnCurrentFamily: makes the device's link controller the device API's
// current one (the family's exports act on it), calling the device by its clock id. 0 done; 11
// for an old-protocol device (the family reaches current-protocol devices only); 16 when the
// device API could not connect it.
int32_t MakeCurrent(const Device& d);

struct ListCounts {
  int32_t state = 0;     // the device's list state byte
  int32_t capacity = 0;  // entries the device makes room for (0: an old-protocol clock does not say)
  int32_t white = 0;     // allowed: the allowed-card list and the name-list entries together
  int32_t black = 0;     // black-listed cards
  int32_t entries = 0;   // name-list entries (what a paged read goes through)
};

// Reads the counts of the device `d` (inside a row's run). A current-protocol device is read
// through the current-device family, so the row runs under OnCurrentFamily; an old-protocol
// clock gives its allowed and black counts. The device API's code (0 read).
int32_t ReadListCountsOn(const Device& d, ListCounts& counts);

// The same, as IListControl.ReadListCardCount and IDataControl.ReadListCardTotal hand them out:
// the list state, the capacity, the allowed and the black-listed counts (set only when read, 0).
int32_t ReadListCardCountOn(const Device& d, int32_t& out_state, int32_t& out_capacity, int32_t& out_white,
                            int32_t& out_black);

// A format an extended export reads as its length and "%.2x " text (the format bytes and their
// terminating zero), for the device `d` inside a row's run; the outputs are set only when the
// export answers 0. The export's code.
using HexFormatRead = int32_t (*)(int32_t handle, int32_t* length, char* text);
int32_t ReadHexFormatOn(const Device& d, HexFormatRead read, int32_t& out_length, QString& out_format);

// TNameList <-> the device API's entry. A text too long for its field is refused (false):
// cutting a card number would name another card.
bool ToEntry(const TNameList& in, TNameListEntry& out);
TNameList FromEntry(const TNameListEntry& in, int32_t dev_id);

}  // namespace qv::devserver
