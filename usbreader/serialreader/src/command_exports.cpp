// One reader command on a serial port or the USB reader, and the search for a USB reader.
#include <cstring>
#include <memory>

#include "common/export_texts.h"
#include "common/guard.h"
#include "common/usb_product.h"
#include "serialreader/command_paths.h"
#include "serialreader/reader_commands.h"
#include "serialreader/serial_io.h"
#include "hid/command_block.h"
#include "hid/reader_exports.h"
#include "hid/usb_link.h"

namespace qv::serialreader {
namespace {

// A null struct, a null pointer and a zero or negative length all become an empty view, so a
// negative length is never cast to a huge size_t. Callers pass the empty view on as a command
// without bytes.
ByteView ViewOf(const QVByteText* text) {
  if (text == nullptr || text->bytes == nullptr || text->length <= 0) return {};
  return ByteView(text->bytes, static_cast<size_t>(text->length));
}

// The read starts only after the port took the whole write. A failed write and an empty reply both
// give nullopt, so callers cannot tell them apart.
std::optional<std::string> SerialCommand(int32_t handle, ByteView command) {
  if (!PublicFunc::ComWrite(handle, command)) return std::nullopt;
  const ByteText reply = PublicFunc::ComRead(handle);
  if (reply.empty()) return std::nullopt;
  return HexText(AsBytes(reply));
}

}  // namespace

std::string SendSimpleCommand(int32_t handle, ByteView command) {
  // Everything but handle 9 takes the serial path; ComWrite refuses handles that are no serial
  // port, which ends here as an empty text.
  if (handle != kUsbReaderHandle) return SerialCommand(handle, command).value_or("");
  const auto reply = usb::SendReaderCommand(usb::kCmdRfsimPassThrough, command);
  return reply ? HexText(*reply) : std::string();
}

}  // namespace qv::serialreader

using namespace qv::serialreader;

QV_API(const char*) SendSimpleCmd(int32_t handle, const QVByteText* command, int32_t) {
  // The returned pointer is this string's c_str(), so the string must outlive the call. Each
  // thread has its own, so calls on different threads do not overwrite each other's reply.
  thread_local std::string result;
  return qv::Guarded<const char*>("", [&] {
    result = SendSimpleCommand(handle, ViewOf(command));
    return result.c_str();
  });
}

QV_API(bool) SendComUsbCmd(int32_t handle, const QVByteText* command, char* reply_hex, uint16_t code, int32_t) {
  return qv::Guarded(false, [&] {
    if (reply_hex == nullptr) return false;
    reply_hex[0] = '\0';
    std::optional<std::string> reply;
    if (handle == kUsbReaderHandle) {
      std::string hex;
      const qv::ByteView data = ViewOf(command);
      // The text is taken over only when the command succeeded, so whatever a failed call left in
      // hex is dropped.
      if (qv::usb::USBSendCommand(data.data(), data.size(), &hex, nullptr, code)) reply = std::move(hex);
    } else {
      reply = SerialCommand(handle, ViewOf(command));
    }
    if (!reply) return false;
    qv::CopyOut(reply_hex, kReplyTextSize, *reply);
    return true;
  });
}

QV_API(int32_t) GetUSBDevList(char* path) {
  return qv::Guarded<int32_t>(0, [&]() -> int32_t {
    if (path == nullptr) return 0;
    auto list = std::make_unique<qv::usb::TUSBDevInfoList>();
    // With the list zeroed, a listing that fills in nothing leaves count at 0 and the loop does
    // not run.
    std::memset(list.get(), 0, sizeof *list);
    qv::usb::GetUSBDevInfoList(list.get(), false);
    const int32_t count = std::min(list->count, qv::usb::kMaxUSBDevices);
    for (int32_t i = 0; i < count; ++i) {
      const auto& d = list->devices[i];
      // Only readers are sent reader commands; other HID devices are left alone.
      if (!qv::IsSuiteUsbProduct(std::string_view(d.product, strnlen(d.product, sizeof d.product)))) continue;
      // The path field is read up to its own size, in case it is filled without a NUL; the string
      // copy then supplies the terminator that c_str() needs.
      const std::string device(d.path, strnlen(d.path, sizeof d.path));
      char version[qv::usb::kVersionTextSize];
      // The version is asked only of a device that opened. Returning from inside this branch skips
      // the close below, which is what keeps the found reader open for later commands.
      if (OpenUSBDevice(device.c_str()) && USBGetVersion(version) == 0) {
        qv::CopyOut(path, kDevicePathSize, device);
        return 1;
      }
      // Reached after a failed open as well as after a missing version reply. Path is not written
      // here, so a result of 0 leaves the caller's buffer as it was.
      CloseUSBDevice();
    }
    return 0;
  });
}
