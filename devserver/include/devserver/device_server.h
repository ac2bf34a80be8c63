// The device server QuorvanexDrv in the host's process. One server object per process holds the
// device table and the open links; Connect gives a connection to it (what a control's wrapper
// holds). Connections may be opened and used from any thread: calls on one link run one after
// the other, calls on different links run in parallel.
//
// The device table comes from the file named by the setting [DeviceServer] DeviceTable (a path;
// relative to the settings folder; default "devices.txt" there), read when the server starts,
// or from the file UseDeviceTable names. Its format: devserver/device_list.h.
#pragma once
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "controls/device_server.h"
#include "devserver/device_list.h"
#include "devserver/export.h"

namespace qv::devserver {

// Result codes the server itself gives (every other code comes from the device API).
inline constexpr int32_t kTableNotLoaded = 2;     // the device table file does not load (the read error)
inline constexpr int32_t kBooleanFailure = 9;    // a yes/no export said no
inline constexpr int32_t kNotMapped = 11;        // no device operation answers this method
inline constexpr int32_t kUnknownDevice = 12;    // Dev_id not in the device table
// The device's link is in use by a call of this same thread, e.g. a call from inside a device
// event (or by a call of another thread that itself waits on this thread's call). Refused at
// once instead of waiting for ever; the device API's code 13 ("not completed").
inline constexpr int32_t kLinkBusy = 13;
inline constexpr int32_t kOpenFailed = 16;       // the link did not open
// A device that does not answer the call gives its link's time-out (7; 10060 on a network link),
// the communication failures the list managers retry on.

// A new connection to the process's server (started on first use). Never fails; `error` is left
// alone.
QV_DEVSERVER_EXPORT std::shared_ptr<controls::IDeviceServer> Connect(QString& error);
// Connect as the controls' factory.
QV_DEVSERVER_EXPORT controls::DeviceServerFactory Factory();

// ---- The device table ---------------------------------------------------------------------
// The file the table is read from and saved to.
QV_DEVSERVER_EXPORT std::filesystem::path DeviceTableFile();
// Reads the table from `file` (which becomes the table file); on a refused file the table in use
// is kept and `line` names the bad line (see DeviceList::Load).
QV_DEVSERVER_EXPORT DeviceListError UseDeviceTable(const std::filesystem::path& file, int* line = nullptr);
// The devices of the table file. The file is read again when it changed on disk (another host
// saved it); a missing file is an empty table. While the file does not load, the last version
// that did stays in use (none: empty) and DeviceTableProblem says why.
QV_DEVSERVER_EXPORT std::vector<DeviceEntry> Devices();
// Why the table file does not load now (kNone when it does or is missing); `line` (when given)
// names the bad line as DeviceList::Load does.
QV_DEVSERVER_EXPORT DeviceListError DeviceTableProblem(int* line = nullptr);
// Add, change and remove entries; each saves the table file. A change holds the table's lock file
// ("<table>.lock") while it reads the file as it is on disk, changes it and puts the new file in
// its place, so the changes of several hosts on one table all land. A file that does not load is
// never saved over: the change is refused with the file's reason (DeviceTableProblem names its
// line). An entry whose link changes keeps the old link until no call or bracket uses it.
QV_DEVSERVER_EXPORT DeviceListError AddDevice(const DeviceEntry& entry);
QV_DEVSERVER_EXPORT DeviceListError ChangeDevice(const DeviceEntry& entry);
QV_DEVSERVER_EXPORT DeviceListError RemoveDevice(int32_t dev_id);

}  // namespace qv::devserver
