// The card-reader functions of the old-protocol driver's library, reached by name in that
// library. The device API exports the same names, so a plain call would reach the device API's
// own export; each is looked up in the library that holds CreateIOldQVProtocol instead.
//
// QV_CARD_READER_PASSTHROUGHS(X): X(name, result, (parameters), (names), (arguments), failure):
// the export's parameters and their names, the arguments the library's function takes, and the
// result when the library or the function cannot be found.
#pragma once
#include <cstdint>

#include "deviceapi/quorvanex.h"

// clang-format off
#define QV_CARD_READER_PASSTHROUGHS(X) \
  X(OpenUSBDevice, bool, (const char* path), (path), (path), false) \
  X(CloseUSBDevice, bool, (void), (), (), false) \
  X(GetUSBDevInfoList, void, (void* list, bool keepAll), (list, keepAll), (list, keepAll), void()) \
  /* the command travels in 16 bits */ \
  X(SendUsbNewCmd, bool, (int32_t command, const QvCountedText* data, char* reply, int32_t timeoutMs), (command, data, reply, timeoutMs), (static_cast<uint16_t>(command), data, reply, timeoutMs), false) \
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
  X(CheckCRC16, bool, (const char* hex), (hex), (hex), false)
// clang-format on

namespace qv::deviceapi::reader {

// Each forwards to the library's function of the same name and returns its result (the failure
// value when the library's function cannot be found). No link is involved.
#define QV_DECLARE_PASSTHROUGH(name, result, params, names, args, failure) result name params noexcept;
QV_CARD_READER_PASSTHROUGHS(QV_DECLARE_PASSTHROUGH)
#undef QV_DECLARE_PASSTHROUGH

}  // namespace qv::deviceapi::reader
