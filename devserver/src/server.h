// The server object (one per process) and the connections that join it.
//
// Links: every device-table link key (COM port; address and port; USB number) has one Link,
// made on first use and kept for the life of the process. Its mutex is held for the whole of one
// call, so calls on one link never overlap; devices on one multi-drop line share the Link. A
// link is open while a call runs on it or while a bracket (OpenDevice ... CloseDevice, per
// connection and Dev_id) holds it.
//
// Device events run on the calling thread while the call holds its link. A call the host makes
// from inside one on the same link (or another current-family call) is refused with kLinkBusy
// rather than waiting on its own thread's lock; see CallLock.
#pragma once
#include <QString>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/file_io.h"
#include "server_call.h"

namespace qv::devserver {

// A call's hold on one of the server's call mutexes (a link's, the current-device family's).
// Every thread knows the mutexes it holds this way. Taking one again on the same thread (a call
// from inside a device event the outer call fires under that mutex) is refused at once: waiting
// would never end, and running the nested call would call another clock on the link in the
// middle of the outer call's exchange. A wait that would close a circle of threads, each
// waiting on a mutex the next one holds (nested calls taking two links in opposite orders), is
// refused the same way. Any other wait is the plain one-after-the-other of calls on a link.
class CallLock {
 public:
  explicit CallLock(std::mutex& mutex);
  ~CallLock();
  CallLock(const CallLock&) = delete;
  CallLock& operator=(const CallLock&) = delete;
  // False: refused (kLinkBusy); nothing is held.
  bool taken() const { return taken_; }
  // Whether this thread holds `mutex` through a CallLock.
  static bool HeldHere(const std::mutex& mutex);

 private:
  std::mutex* mutex_;
  bool taken_ = false;
};

struct Link {
  std::mutex mutex;
  // Guarded by mutex:
  int32_t handle = 0;      // 0: closed
  int32_t called = -1;     // the clock id called on it (-1: none)
  bool current_protocol = false;
  struct Bracket {
    const Connection* owner;
    int32_t dev_id;
  };
  std::vector<Bracket> brackets;

  // Connections that ended (CloseAll) while a call they could not wait for held the link: their
  // brackets are dropped when that call lets the link go. Guarded by leaving_mutex, which is
  // never held while waiting for anything else.
  std::mutex leaving_mutex;
  std::vector<const Connection*> leaving;
};

// What OpenDevice reports of the called device.
struct DeviceIdentity {
  int32_t model = 0;
  double version = 0;
  int32_t protocol_kind = 0;
  QString type_text;
};

enum class CallMode { kAnyDevice, kCurrentProtocol, kCurrentFamily };

class Server {
 public:
  static Server& Instance();

  // Runs one call on the device (see OnDevice in server_call.h).
  CallResult Run(int32_t dev_id, CallMode mode, const DeviceRun& run);
  // The bracket: opens and calls the device and keeps its link open for `owner` until Close.
  CallResult Open(const Connection& owner, int32_t dev_id, DeviceIdentity& identity);
  CallResult Close(const Connection& owner, int32_t dev_id);
  // Ends every bracket of `owner`.
  void CloseAll(const Connection& owner);
  // Opens, calls the device and reads its clock, inside or outside a bracket.
  CallResult Test(int32_t dev_id);

  // The device table. The file is read again whenever it changed on disk (another host saved
  // it); a version that does not load leaves the last one that did in use and is the table's
  // problem until the file loads again.
  std::filesystem::path TableFile();
  DeviceListError UseTable(const std::filesystem::path& file, int* line);
  std::vector<DeviceEntry> Devices();
  DeviceListError Problem(int* line);
  // One change: under the table's lock file, the file as it is on disk now, changed and saved.
  // A file that does not load is never saved over: the change is refused with the file's reason.
  DeviceListError Edit(const std::function<DeviceListError(DeviceList&)>& edit);
  std::optional<DeviceEntry> Find(int32_t dev_id);

  // For tests: whether the link of that device is open now.
  bool LinkOpen(int32_t dev_id);

 private:
  Server();
  Link& LinkFor(const DeviceLink& where);
  // Under the link's lock: opens the link when it is closed and calls the clock unless a bracket
  // holds the link with that clock called. 0 ready; 16 when the link does not open; the link's
  // time-out (7, or 10060 on a network link) when the clock does not answer the call. The link is
  // closed after a failure (a bracket that holds it keeps holding: the next call opens it again).
  int32_t Ready(Link& link, const DeviceEntry& entry);

  // Under table_mutex_: the file's name when none is set yet; the file read again when it
  // changed since it was read last.
  void ChooseTableFile();
  void Refresh();
  // Under table_mutex_: what reading the file at `stamp` gave.
  void Remember(DeviceListError error, int line, DeviceList list, const std::optional<platform::FileStamp>& stamp);

  std::mutex edit_mutex_;   // one change of this process at a time (the lock file orders processes)
  std::mutex table_mutex_;  // the members below
  std::filesystem::path table_file_;
  DeviceList table_;  // the last version that loaded
  bool table_loaded_ = false;
  std::optional<platform::FileStamp> table_stamp_;  // of the version read last (none: no file)
  DeviceListError table_problem_ = DeviceListError::kNone;
  int table_problem_line_ = 0;

  std::mutex links_mutex_;
  std::map<std::string, std::unique_ptr<Link>> links_;

  std::mutex current_family_mutex_;
};

class Connection final : public controls::IDeviceServer {
 public:
  Connection();
  ~Connection() override;

  controls::IDevControl& DevControl() override { return dev_; }
  controls::ICardControl& CardControl() override { return card_; }
  controls::IDisplayControl& DisplayControl() override { return display_; }
  controls::IDoorControl& DoorControl() override { return door_; }
  controls::IDataControl& DataControl() override { return data_; }
  controls::ITestControl& TestControl() override { return test_; }
  controls::IListControl& ListControl() override { return list_; }
  controls::IMealControl& MealControl() override { return meal_; }
  controls::IPhotoControl& PhotoControl() override { return photo_; }
  controls::IUDiskControl& UDiskControl() override { return udisk_; }
  std::shared_ptr<INameListArray> CreateNameListArray() override;
  void SetListEvents(controls::IListControlEvents* sink) override;

  controls::IListControlEvents* Events() const;
  std::shared_ptr<void>& LocalSlot(std::type_index type, const std::function<std::shared_ptr<void>()>& make);

 private:
  class NoTestControl final : public controls::ITestControl {};

  mutable std::mutex mutex_;
  controls::IListControlEvents* events_ = nullptr;
  std::map<std::type_index, std::shared_ptr<void>> locals_;

  Rows<controls::IDevControl> dev_{*this};
  Rows<controls::ICardControl> card_{*this};
  Rows<controls::IDisplayControl> display_{*this};
  Rows<controls::IDoorControl> door_{*this};
  Rows<controls::IDataControl> data_{*this};
  NoTestControl test_;
  Rows<controls::IListControl> list_{*this};
  Rows<controls::IMealControl> meal_{*this};
  Rows<controls::IPhotoControl> photo_{*this};
  Rows<controls::IUDiskControl> udisk_{*this};
};

}  // namespace qv::devserver
