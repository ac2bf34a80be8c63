// One device operation of the window: the busy cursor while it runs and the entry's link closed
// when it ends, whatever happened in between.
#pragma once
#include "link_helpers.h"
#include "uiservices/ui_services.h"

namespace qv::setuptool {

class DeviceOperation {
 public:
  DeviceOperation(const DeviceApi& api, controls::IUiServices& ui, TClockInfo& info)
      : api_(api), ui_(ui), info_(info) {
    ui_.SetBusy(true);
  }
  ~DeviceOperation() {
    CloseDeviceLink(api_, info_);
    ui_.SetBusy(false);
  }
  DeviceOperation(const DeviceOperation&) = delete;
  DeviceOperation& operator=(const DeviceOperation&) = delete;

 private:
  const DeviceApi& api_;
  controls::IUiServices& ui_;
  TClockInfo& info_;
};

}  // namespace qv::setuptool
