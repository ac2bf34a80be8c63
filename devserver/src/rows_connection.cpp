// The connection rows: the device list, the OpenDevice ... CloseDevice bracket, CloseDriver, and
// the two connection tests. The rest of IDevControl is in rows_dev.cpp, of IDataControl in
// rows_data.cpp.
#include "controls/device_table.h"
#include "server.h"
#include "server_call.h"

namespace qv::devserver {

// A table file that does not load is a failure, so that a control keeps the list it has rather
// than showing no devices as if there were none.
QV_ROW(IDevControl, GetDeviceList, (QByteArray& out_table, int32_t& out_count)) {
  const std::vector<DeviceEntry> devices = Server::Instance().Devices();
  out_table.clear();
  out_count = 0;
  if (Server::Instance().Problem(nullptr) != DeviceListError::kNone) return Code(kTableNotLoaded);
  for (const DeviceEntry& e : devices) {
    if (out_count == controls::kDeviceTableCapacity) break;
    out_table += controls::MakeDeviceRecord({e.dev_id, e.name});
    ++out_count;
  }
  return Code(0);
}

// Outs: the model code, the firmware version, the protocol kind and the device type text.
QV_ROW(IDevControl, OpenDevice,
       (int32_t Dev_id, int32_t& out_value1, double& out_version, int32_t& out_value2, QString& out_text)) {
  DeviceIdentity identity;
  const CallResult result = Server::Instance().Open(connection(), Dev_id, identity);
  out_value1 = identity.model;
  out_version = identity.version;
  out_value2 = identity.protocol_kind;
  out_text = identity.type_text;
  return result;
}

QV_ROW(IDevControl, CloseDevice, (int32_t Dev_id)) {
  return Server::Instance().Close(connection(), Dev_id);
}

QV_ROW(IDevControl, CloseDriver, ()) {
  Server::Instance().CloseAll(connection());
  return Code(0);
}

QV_ROW(IDevControl, TestConnect, (int32_t Dev_id)) {
  return Server::Instance().Test(Dev_id);
}

// The outs carry nothing: the callers test the result only.
QV_ROW(IDataControl, CheckConnect, (int32_t Dev_id, int32_t& out_value1, QByteArray& out_data, int32_t& out_value2)) {
  out_value1 = 0;
  out_data.clear();
  out_value2 = 0;
  return Server::Instance().Test(Dev_id);
}

}  // namespace qv::devserver
