// The card-reader functions of this library as the driver object reaches them: one table of
// function pointers, so the forwarding operations can be checked against a recording layer.
#pragma once
#include "serialreader/reader_commands.h"
#include "serialreader/rfsim.h"
#include "serialreader/rfsim_codec.h"
#include "hid/reader_exports.h"

namespace qv {

// Each row pairs a field name with the function it points to, and the list is expanded twice: here
// for the fields, and in LibraryCardReaderLayer for their addresses. X(USBReadBlock,
// ::USBReadBlock) gives a field USBReadBlock and later the initialiser &::USBReadBlock. A new
// function therefore needs one row, plus a declaration visible through the includes above. The
// leading :: selects the global function; MakeSimCommand and SimSetSectorKeys come from
// qv::serialreader instead. A target must not be overloaded, because taking its address without a
// wanted type would then be ambiguous.
#define QV_CARD_READER_FUNCTIONS(X)                                                                   \
  X(GetUSBDevList, ::GetUSBDevList)                                                                   \
  X(USBSetDevicePWD, ::USBSetDevicePWD)                                                               \
  X(USBGetDevicePWDState, ::USBGetDevicePWDState)                                                     \
  X(USBSetDevicePWDType, ::USBSetDevicePWDType)                                                       \
  X(USBSetDeviceState, ::USBSetDeviceState)                                                           \
  X(USBReadStatus, ::USBReadStatus)                                                                   \
  X(USBGetVersion, ::USBGetVersion)                                                                   \
  X(USBReadSerialNo, ::USBReadSerialNo)                                                               \
  X(USBReadBlock, ::USBReadBlock)                                                                     \
  X(USBWriteBlock, ::USBWriteBlock)                                                                   \
  X(USBSetSectorKeys, ::USBSetSectorKeys)                                                             \
  X(USBReadSerialNoEx, ::USBReadSerialNoEx)                                                           \
  X(USBReadBlockEx, ::USBReadBlockEx)                                                                 \
  X(USBWriteBlockEx, ::USBWriteBlockEx)                                                               \
  X(USBIncrementValue, ::USBIncrementValue)                                                           \
  X(USBDecrementValue, ::USBDecrementValue)                                                           \
  X(USBTestStatus, ::USBTestStatus)                                                                   \
  X(USBSetSectorKeysEx, ::USBSetSectorKeysEx)                                                         \
  X(USBGetSerialNo, ::USBGetSerialNo)                                                                 \
  X(USBGetBlockData, ::USBGetBlockData)                                                               \
  X(USBSetBlockData, ::USBSetBlockData)                                                               \
  X(USBGetAccount, ::USBGetAccount)                                                                   \
  X(USBSetAccount, ::USBSetAccount)                                                                   \
  X(USBClearAccount, ::USBClearAccount)                                                               \
  X(USBSetCardPWD, ::USBSetCardPWD)                                                                   \
  X(USBSetCardPWDAB, ::USBSetCardPWDAB)                                                               \
  X(USBSetPWDSECTOR, ::USBSetPWDSECTOR)                                                               \
  X(USBChargeICCard, ::USBChargeICCard)                                                               \
  X(USBUnChargeICCard, ::USBUnChargeICCard)                                                           \
  X(USBBlockCopyICCard, ::USBBlockCopyICCard)                                                         \
  X(MakeSimCommand, qv::serialreader::MakeSimCommand)                                                 \
  X(GetSimCardSn, ::GetSimCardSn)                                                                     \
  X(SimRequest, ::SimRequest)                                                                         \
  X(SimHalt, ::SimHalt)                                                                               \
  X(SimAuthentication, ::SimAuthentication)                                                           \
  X(SimGetBlockData, ::SimGetBlockData)                                                               \
  X(SimSetBlockData, ::SimSetBlockData)                                                               \
  X(SimSetAccount, ::SimSetAccount)                                                                   \
  X(SimClearAccount, ::SimClearAccount)                                                               \
  X(SimGetAccount, ::SimGetAccount)                                                                   \
  X(SimIncrement, ::SimIncrement)                                                                     \
  X(SimDecrement, ::SimDecrement)                                                                     \
  X(SimTransfer, ::SimTransfer)                                                                       \
  X(SimSetSectorKeys, qv::serialreader::SimSetSectorKeys)                                             \
  X(SimSetCardAB, ::SimSetCardAB)                                                                     \
  X(SimRequestSN, ::SimRequestSN)                                                                     \
  X(SendSimpleCmd, ::SendSimpleCmd)                                                                   \
  X(SendComUsbCmd, ::SendComUsbCmd)                                                                   \
  X(SendNewProtocolCmd, ::SendNewProtocolCmd)                                                         \
  X(SendUsbNewCmd, ::SendUsbNewCmd)

// A plain aggregate of function pointers with no default values. The driver's operations call
// through these fields without testing them, so a replacement layer must fill in each one that
// will be used; a field left out of a brace initialiser becomes null, and calling it is undefined.
// Replacing a pointer redirects just that operation, which lets a recording function stand in for
// a real reader.
struct CardReaderLayer {
// The type is taken from the function itself, so a changed signature changes the field too, and a
// replacement with other parameters or another result fails to compile. Pointer types carry no
// default arguments, so calls through the table must spell out each argument. The semicolon
// belongs to this macro because the list puts no separator between rows.
#define QV_CARD_READER_FIELD(name, target) decltype(&target) name;
  // Fields appear in row order, and the library's table is initialised by position from the same
  // list. Keep both expansions on this one list: with a separately written order, two functions of
  // equal signature, such as USBReadBlock and USBReadBlockEx, could change places without a
  // compile error.
  QV_CARD_READER_FUNCTIONS(QV_CARD_READER_FIELD)
#undef QV_CARD_READER_FIELD
};

// The library's own card-reader functions.
const CardReaderLayer& LibraryCardReaderLayer();

}  // namespace qv
