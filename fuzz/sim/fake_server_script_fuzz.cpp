// The fake device server's answer scripts are JSON files that tests and the control host load:
// whatever the bytes, a load either takes the script or refuses it with a reason, and a script
// taken once is taken again.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "ctlserver/fake_device_server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto server = qv::sim::FakeDeviceServer::Create();
  QString error;
  if (!server->LoadScript(json, &error)) {
    if (error.isEmpty()) __builtin_trap();
    return 0;
  }
  if (!server->LoadScript(json, &error)) __builtin_trap();
  return 0;
}
