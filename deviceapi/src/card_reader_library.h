// The card-reader functions of the old-protocol driver's library, reached by name in that
// library, and the device API's members that share those names. The device API exports the same names, so a plain call would reach the device API's
// own export; each is looked up in the library that holds CreateIOldQVProtocol instead.
//
// QV_CARD_READER_PASSTHROUGHS(X): X(name, result, (parameters), (names), (arguments), failure):
// the export's parameters and their names, the arguments the library's function takes, and the
// result when the library or the function cannot be found. The library's Booleans (C++ bool)
// go out as 32-bit QvBool 0/1.
#pragma once
#include <cstdint>

#include "deviceapi/quorvanex.h"

// clang-format off
#define QV_CARD_READER_PASSTHROUGHS(X) \
  X(OpenUSBDevice, QvBool, (const char* path), (path), (path), 0) \
  X(CloseUSBDevice, QvBool, (void), (), (), 0) \
  X(GetUSBDevInfoList, void, (void* list, bool keepAll), (list, keepAll), (static_cast<LibraryDeviceList*>(list), keepAll), void()) \
  /* the command travels in 16 bits */ \
  X(SendUsbNewCmd, QvBool, (int32_t command, const QvCountedText* data, char* reply, int32_t timeoutMs), (command, data, reply, timeoutMs), (static_cast<uint16_t>(command), reinterpret_cast<const LibraryText*>(data), reply, timeoutMs), 0) \
  X(USBGetVersion, int32_t, (char* version), (version), (version), -1) \
  X(USBGetSerialNo, int32_t, (char* serial, int32_t* kind), (serial, kind), (serial, kind), -1) \
  X(USBGetBlockData, int32_t, (int32_t block, char* hex, int32_t kind), (block, hex, kind), (block, hex, kind), -1) \
  X(USBSetBlockData, int32_t, (int32_t block, const char* hex, int32_t kind), (block, hex, kind), (block, hex, kind), -1) \
  X(USBGetAccount, int32_t, (int32_t sector, char* name, char* cardNumber, double* balance, int32_t* count, char* account, int32_t kind), (sector, name, cardNumber, balance, count, account, kind), (sector, name, cardNumber, balance, count, account, kind), -1) \
  X(USBSetAccount, int32_t, (int32_t sector, const char* name, const char* cardNumber, double balance, int32_t count, const char* account, int32_t kind), (sector, name, cardNumber, balance, count, account, kind), (sector, name, cardNumber, balance, count, account, kind), -1) \
  X(USBClearAccount, int32_t, (int32_t sector, int32_t kind), (sector, kind), (sector, kind), -1) \
  X(USBSetCardPWD, int32_t, (int32_t sector, const char* key, int32_t kind), (sector, key, kind), (sector, key, kind), -1) \
  X(USBSetDevicePWD, int32_t, (const char* password), (password), (password), -1) \
  X(USBSetDevicePWDType, int32_t, (int32_t type), (type), (type), -1) \
  X(USBSetPWDSECTOR, int32_t, (int32_t sector, const char* hex, int32_t kind), (sector, hex, kind), (sector, hex, kind), -1) \
  X(USBBlockCopyICCard, int32_t, (uint8_t source, int32_t destination), (source, destination), (source, destination), -1) \
  X(USBChargeICCard, int32_t, (int32_t block, double amount), (block, amount), (block, amount), -1) \
  X(USBUnChargeICCard, int32_t, (int32_t block, double amount), (block, amount), (block, amount), -1) \
  X(CheckCRC16, QvBool, (const char* hex), (hex), (hex), 0)

// The members that take a link and share their names with the library's functions. Each is an
// export row (the columns of QV_EXPORT in export_rows.h) followed by the argument names the
// shared library's export of the same name passes on: reader_exports.cpp defines the members
// in namespace qv::deviceapi::reader, passthrough/ exports them.
#define QV_CARD_READER_LINK_MEMBERS(X) \
  X(QvBool, SimRequest, (int32_t handle, char* cardId), handle, 0, 0, AsBool(old.SimRequest(handle, cardId)), (handle, cardId)) \
  X(QvBool, SimRequestSN, (int32_t handle, uint8_t* serial), handle, 0, 0, AsBool(old.SimRequestSN(handle, serial)), (handle, serial)) \
  X(QvBool, SimAuthentication, (int32_t handle, int32_t p1, int32_t p2, int32_t p3, const char* key), handle, 0, 0, AsBool(old.SimAuthentication(handle, p1, p2, p3, key)), (handle, p1, p2, p3, key)) \
  X(QvBool, SimGetBlockData, (int32_t handle, int32_t block, char* hex), handle, 0, 0, AsBool(old.SimGetBlockData(handle, block, hex)), (handle, block, hex)) \
  X(QvBool, SimSetBlockData, (int32_t handle, int32_t block, const char* hex), handle, 0, 0, AsBool(old.SimSetBlockData(handle, block, hex)), (handle, block, hex)) \
  X(QvBool, SimGetAccount, (int32_t handle, int32_t sector, const char* key, char* name, char* cardNumber, double* balance, int32_t* count, char* account), handle, 0, 0, AsBool(old.SimGetAccount(handle, sector, key, name, cardNumber, balance, count, account)), (handle, sector, key, name, cardNumber, balance, count, account)) \
  X(QvBool, SimSetAccount, (int32_t handle, int32_t sector, const char* key, const char* name, const char* cardNumber, double balance, int32_t count, const char* account), handle, 0, 0, AsBool(old.SimSetAccount(handle, sector, key, name, cardNumber, balance, count, account)), (handle, sector, key, name, cardNumber, balance, count, account)) \
  X(QvBool, SimClearAccount, (int32_t handle, int32_t sector, const char* key), handle, 0, 0, AsBool(old.SimClearAccount(handle, sector, key)), (handle, sector, key)) \
  /* the driver's value operations take whole money units */ \
  X(QvBool, SimIncrement, (int32_t handle, int32_t block, double amount), handle, 0, 0, WholeUnits(amount) ? AsBool(old.SimIncrement(handle, block, static_cast<int32_t>(amount))) : 0, (handle, block, amount)) \
  X(QvBool, SimDecrement, (int32_t handle, int32_t block, double amount), handle, 0, 0, WholeUnits(amount) ? AsBool(old.SimDecrement(handle, block, static_cast<int32_t>(amount))) : 0, (handle, block, amount)) \
  X(QvBool, SimTransfer, (int32_t handle, int32_t block), handle, 0, 0, AsBool(old.SimTransfer(handle, block)), (handle, block)) \
  X(QvBool, SimSetCardAB, (int32_t handle, int32_t sector, const char* newKey, const char* oldKey), handle, 0, 0, AsBool(old.SimSetCardAB(handle, sector, newKey, oldKey)), (handle, sector, newKey, oldKey)) \
  /* the reader command code travels in 16 bits */ \
  X(QvBool, SendComUsbCmd, (int32_t handle, const QvCountedText* command, char* replyHex, int32_t code, int32_t value), handle, 0, 0, AsBool(old.SendComUsbCmd(handle, CountedTextOf(command), replyHex, code & 0xFFFF, value)), (handle, command, replyHex, code, value))
// clang-format on

namespace qv::deviceapi::reader {

// Each forwards to the library's function of the same name and returns its result (the failure
// value when the library's function cannot be found). No link is involved.
#define QV_DECLARE_PASSTHROUGH(name, result, params, names, args, failure) result name params noexcept;
QV_CARD_READER_PASSTHROUGHS(QV_DECLARE_PASSTHROUGH)
#undef QV_DECLARE_PASSTHROUGH

// The link members: the link's old-protocol object with the handle as the reader's port.
#define QV_DECLARE_LINK_MEMBER(Result, Name, Params, Policy, Unknown, Current, Old, Names) Result Name Params noexcept;
QV_CARD_READER_LINK_MEMBERS(QV_DECLARE_LINK_MEMBER)
#undef QV_DECLARE_LINK_MEMBER

}  // namespace qv::deviceapi::reader
