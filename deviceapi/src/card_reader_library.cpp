#include "card_reader_library.h"

#include <dlfcn.h>

#include "common/guard.h"
#include "oldprotocol/iold_qv_protocol.h"

// The library's own types, by name only: its functions are called through their exact types.
struct QVByteText;
namespace qv::usb {
struct TUSBDevInfoList;
}

namespace qv::deviceapi::reader {
namespace {

using LibraryText = ::QVByteText;  // laid out as QvCountedText
using LibraryDeviceList = ::qv::usb::TUSBDevInfoList;  // the caller's 12,804-byte block

// The driver library's own handle, so a lookup finds its definition and not an export of the
// same name elsewhere. In a program that links the driver in, the program's own symbols.
void* DriverLibrary() {
  static void* const library = []() -> void* {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&CreateIOldQVProtocol), &info) == 0 || info.dli_fname == nullptr)
      return RTLD_DEFAULT;
    void* self = dlopen(nullptr, RTLD_LAZY);
    void* found = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    // The program itself: its exported symbols through the default scope.
    if (found == nullptr || found == self) return RTLD_DEFAULT;
    return found;
  }();
  return library;
}

template <class Fn>
Fn* Lookup(const char* name) {
  return reinterpret_cast<Fn*>(dlsym(DriverLibrary(), name));
}

// The functions as the driver library defines them.
using LibraryFunction_OpenUSBDevice = bool(const char*);
using LibraryFunction_CloseUSBDevice = bool();
using LibraryFunction_GetUSBDevInfoList = void(LibraryDeviceList*, bool);
using LibraryFunction_SendUsbNewCmd = bool(uint16_t, const LibraryText*, char*, int32_t);
using LibraryFunction_USBGetVersion = int32_t(char*);
using LibraryFunction_USBGetSerialNo = int32_t(char*, int32_t*);
using LibraryFunction_USBGetBlockData = int32_t(int32_t, char*, int32_t);
using LibraryFunction_USBSetBlockData = int32_t(int32_t, const char*, int32_t);
using LibraryFunction_USBGetAccount = int32_t(int32_t, char*, char*, double*, int32_t*, char*, int32_t);
using LibraryFunction_USBSetAccount = int32_t(int32_t, const char*, const char*, double, int32_t, const char*,
                                              int32_t);
using LibraryFunction_USBClearAccount = int32_t(int32_t, int32_t);
using LibraryFunction_USBSetCardPWD = int32_t(int32_t, const char*, int32_t);
using LibraryFunction_USBSetDevicePWD = int32_t(const char*);
using LibraryFunction_USBSetDevicePWDType = int32_t(int32_t);
using LibraryFunction_USBSetPWDSECTOR = int32_t(int32_t, const char*, int32_t);
using LibraryFunction_USBBlockCopyICCard = int32_t(uint8_t, int32_t);
using LibraryFunction_USBChargeICCard = int32_t(int32_t, double);
using LibraryFunction_USBUnChargeICCard = int32_t(int32_t, double);
using LibraryFunction_CheckCRC16 = bool(const char*);

}  // namespace

#define QV_DEFINE_PASSTHROUGH(name, result, params, names, args, failure)                 \
  result name params noexcept {                                                  \
    using Fn = LibraryFunction_##name;                                  \
    static Fn* const function = Lookup<Fn>(#name);                               \
    if (function == nullptr) return failure;                                     \
    return qv::GuardedWith<result>([] { return failure; }, [&] { return function args; }); \
  }
QV_CARD_READER_PASSTHROUGHS(QV_DEFINE_PASSTHROUGH)
#undef QV_DEFINE_PASSTHROUGH

}  // namespace qv::deviceapi::reader
