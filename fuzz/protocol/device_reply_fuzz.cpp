// Device replies as the identity, device-setting and service operations unpack them: the fuzz
// input is the data of a well-framed reply (so the input reaches the decoders rather than the
// CRC check), handed to the driver through an in-process transport, plus the device type code
// conversions on the raw bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/qvframe.h"
#include "device_type.h"
#include "qvprotocol.h"
#include "replay_transport.h"

using namespace qv;
using namespace qv::protocol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const ByteView reply(data + 1, size - 1);
  volatile uint32_t sink = 0;

  // The conversions on the raw bytes, and back.
  if (auto named = DeviceTypeCodeToName(reply)) sink = sink + static_cast<uint32_t>(named->name.size());
  const std::string name(reinterpret_cast<const char*>(reply.data()), reply.size() < 16 ? reply.size() : 16);
  if (auto code = NameToDeviceTypeCode(name)) sink = sink + (*code)[3];

  ComPtr<ICommClass> comm(new fuzzing::ReplayTransport(reply));
  ComPtr<QVProtocol> driver(new QVProtocol(comm));
  driver->SetClockID(1);
  char text_a[1024], text_b[1024];
  uint8_t block_a[1024], block_b[1024], block_c[1024];
  double version = 0;
  int32_t a = 0, b = 0, c = 0, d = 0, e = 0;
  int64_t serial = 0;
  uint8_t* owned = nullptr;
  uint8_t check = 0;
  switch (data[0] % 12) {
    case 0:
      driver->GetClockVersion(text_a, &version, text_b);
      break;
    case 1:
      driver->InsideNewReadDeviceTypeEx(text_a, &version, &a, &b, &c, text_b);
      break;
    case 2:
      driver->CmdReadDeviceTypeAndEdition(block_a, block_b, block_c, &a);
      break;
    case 3:
      a = data[0];
      driver->PrivateReadMemory(1, 0, &a, &owned, &check);
      std::free(owned);
      break;
    case 4:
      driver->PrivateDeviceFunction(1, &a, &owned, 0);
      std::free(owned);
      break;
    case 5:
      driver->ReadEMAPKey(block_a, &a);
      break;
    case 6:
      driver->PrivateReadLanIPAndMac(block_a, block_a + 4, block_a + 8, &a, &b, &c, block_a + 12);
      break;
    case 7:
      driver->PrivateReadDeviceSerial(&a, &serial);
      driver->ReadDeviceID(&a, &serial);
      break;
    case 8:
      driver->CmdReadDeviceCustomMask(text_a);
      break;
    case 9:
      driver->ReadCardTimeInterval(&a, &b);
      driver->ReadAllDeviceWorkMode(block_a);
      driver->ReadPhotoType(&a);
      break;
    case 10:
      driver->SetPhotoType(data[0] & 3);
      driver->ReadSoundSet(&a, &b, &c);
      driver->ReadAutoCorrectTime(&a, &b, &c);
      break;
    default:
      driver->SetDeviceTypeEx("063CT", "x");
      driver->CmdReadCOMOuterModule(1, &d);
      driver->ReadClockBaudRate(0, &e);
      break;
  }
  for (int32_t v : {a, b, c, d, e}) sink = sink + static_cast<uint32_t>(v);
  sink = sink + check + (version > 0 && version < 1e6 ? static_cast<uint32_t>(version) : 0u);
  return 0;
}
