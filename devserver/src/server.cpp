#include "server.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <thread>

#include "common/result_codes.h"
#include "platform/settings.h"

namespace qv::devserver {

namespace {

// The identity record GetDeviceType copies (QV_CLOCK_IDENTITY_SIZE bytes): firmware version
// (double) at 0, protocol kind at 8, device type text at 16 (16 bytes), model code at 32.
constexpr size_t kIdentityVersion = 0;
constexpr size_t kIdentityProtocolKind = 8;
constexpr size_t kIdentityTypeText = 16;
constexpr size_t kIdentityTypeTextSize = 16;
constexpr size_t kIdentityModel = 32;
// Protocol kinds above this one speak the current protocol; an old-protocol device is kind 1.
constexpr int32_t kLastOldProtocolKind = 3;
constexpr int32_t kOldProtocolKind = 1;

int32_t OpenLink(const DeviceLink& where) {
  switch (where.kind) {
    case DeviceLink::Kind::kSerial:
      return ::OpenCommPort(where.com_port, where.baud);
    case DeviceLink::Kind::kNetwork:
      return ::OpenClientSocket(where.address.c_str(), where.port);
    case DeviceLink::Kind::kUsb:
      return ::OpenClientSocket("USB", where.port);
  }
  return 0;
}

// A device that does not answer its call is a communication failure, as its link reports one:
// the socket time-out on a network link, the serial time-out on the others. Callers retry on
// these codes; a link that does not open at all stays 16.
int32_t NoAnswer(const DeviceLink& where) {
  return where.kind == DeviceLink::Kind::kNetwork ? static_cast<int32_t>(kWsaTimedOut) : static_cast<int32_t>(kTimeout);
}

// The identity of the device called on the handle: the identity record for a current-protocol
// device, the model and version exports for an old-protocol one.
DeviceIdentity ReadIdentity(int32_t handle) {
  DeviceIdentity id;
  uint8_t record[QV_CLOCK_IDENTITY_SIZE] = {};
  if (::GetDeviceType(handle, record) == 0) {
    std::memcpy(&id.version, record + kIdentityVersion, sizeof id.version);
    std::memcpy(&id.protocol_kind, record + kIdentityProtocolKind, sizeof id.protocol_kind);
    std::memcpy(&id.model, record + kIdentityModel, sizeof id.model);
    const char* text = reinterpret_cast<const char*>(record + kIdentityTypeText);
    id.type_text = FromGbk(std::string_view(text, strnlen(text, kIdentityTypeTextSize)));
    if (id.protocol_kind > kLastOldProtocolKind) return id;
  }
  id = DeviceIdentity{};
  int32_t value = 0;
  ::GetClockModel(handle, &id.model, &id.version, &value);
  // Asked for what it leaves behind as well: the old-protocol driver keeps the device's class,
  // on which the commands it sends later depend.
  ::GetClockVersionOrd(handle, 1);
  id.protocol_kind = kOldProtocolKind;
  GbkBuffer<1024> text;
  if (::GetClockVersion(handle, text) != 0) id.type_text = text.Text();
  return id;
}

bool CurrentProtocol(int32_t handle) {
  uint8_t record[QV_CLOCK_IDENTITY_SIZE] = {};
  if (::GetDeviceType(handle, record) != 0) return false;
  int32_t kind = 0;
  std::memcpy(&kind, record + kIdentityProtocolKind, sizeof kind);
  return kind > kLastOldProtocolKind;
}

// Who holds and who waits for the call mutexes, to refuse a wait that would close a circle.
struct LockGraph {
  std::mutex mutex;
  std::map<const std::mutex*, std::thread::id> owner;    // a CallLock's mutex, its holder
  std::map<std::thread::id, const std::mutex*> waiting;  // a thread waiting in CallLock, for what
};

// Never destroyed, as the server.
LockGraph& Graph() {
  static LockGraph* const graph = new LockGraph;
  return *graph;
}

// The mutexes this thread holds through CallLocks, in the order taken.
thread_local std::vector<const std::mutex*> t_held;

// Whether this thread waiting on `mutex` would close a circle: its holder waits, directly or
// through other threads, on a mutex this thread holds. Under the graph's mutex.
bool WaitClosesCircle(const LockGraph& graph, const std::mutex& mutex) {
  const std::thread::id self = std::this_thread::get_id();
  auto holder = graph.owner.find(&mutex);
  // Each thread waits on at most one mutex, so a walk longer than the holders names one twice.
  for (size_t steps = 0; holder != graph.owner.end() && steps <= graph.owner.size(); ++steps) {
    if (holder->second == self) return true;
    const auto waits = graph.waiting.find(holder->second);
    if (waits == graph.waiting.end()) return false;
    holder = graph.owner.find(waits->second);
  }
  return false;
}

void Shut(Link& link) {
  if (link.handle != 0) {
    ::UnCallClock(link.handle);
    ::ClosePortHandle(link.handle);
  }
  link.handle = 0;
  link.called = -1;
  link.current_protocol = false;
}

// Under the link's lock: drops the brackets of the connections that ended while the lock was
// held, and shuts the link when that leaves it without a bracket.
void DropLeaving(Link& link) {
  std::vector<const Connection*> leaving;
  {
    std::lock_guard lock(link.leaving_mutex);
    leaving.swap(link.leaving);
  }
  if (leaving.empty()) return;
  const auto before = link.brackets.size();
  std::erase_if(link.brackets, [&](const Link::Bracket& b) { return std::ranges::find(leaving, b.owner) != leaving.end(); });
  if (before != link.brackets.size() && link.brackets.empty()) Shut(link);
}

void Leave(Link& link, const Connection& owner) {
  std::lock_guard lock(link.leaving_mutex);
  link.leaving.push_back(&owner);
}

// A call's hold on a link: its CallLock, and on letting go the brackets of connections that
// ended meanwhile are dropped.
class LinkHold {
 public:
  explicit LinkHold(Link& link) : link_(link), lock_(link.mutex) {}
  ~LinkHold() {
    if (lock_.taken()) DropLeaving(link_);
  }
  LinkHold(const LinkHold&) = delete;
  LinkHold& operator=(const LinkHold&) = delete;
  bool taken() const { return lock_.taken(); }

 private:
  Link& link_;
  CallLock lock_;
};

}  // namespace

// ---- Call locks ---------------------------------------------------------------------------

CallLock::CallLock(std::mutex& mutex) : mutex_(&mutex) {
  if (HeldHere(mutex)) return;
  LockGraph& graph = Graph();
  std::unique_lock lock(graph.mutex);
  if (!mutex.try_lock()) {
    // A thread that holds nothing closes no circle: the wait is plain serialisation.
    if (!t_held.empty() && WaitClosesCircle(graph, mutex)) return;
    const std::thread::id self = std::this_thread::get_id();
    graph.waiting[self] = &mutex;
    lock.unlock();
    mutex.lock();
    lock.lock();
    graph.waiting.erase(self);
  }
  graph.owner[&mutex] = std::this_thread::get_id();
  t_held.push_back(&mutex);
  taken_ = true;
}

CallLock::~CallLock() {
  if (!taken_) return;
  LockGraph& graph = Graph();
  std::lock_guard lock(graph.mutex);
  graph.owner.erase(mutex_);
  std::erase(t_held, mutex_);
  mutex_->unlock();
}

bool CallLock::HeldHere(const std::mutex& mutex) { return std::ranges::find(t_held, &mutex) != t_held.end(); }

// Never destroyed: connections held by static objects may end after the program's statics.
Server& Server::Instance() {
  static Server* const server = new Server;
  return *server;
}

Server::Server() = default;

// ---- The device table ---------------------------------------------------------------------

namespace {

// How long a change waits for another host's change of the same table.
constexpr std::chrono::seconds kTableLockWait{10};

std::filesystem::path LockFileOf(const std::filesystem::path& table) {
  std::filesystem::path lock = table;
  lock += ".lock";
  return lock;
}

}  // namespace

void Server::ChooseTableFile() {
  if (!table_file_.empty()) return;
  std::filesystem::path file = platform::SettingText("DeviceServer", "DeviceTable", "devices.txt");
  table_file_ = file.is_absolute() ? file : platform::SettingsDir() / file;
}

std::filesystem::path Server::TableFile() {
  std::lock_guard lock(table_mutex_);
  ChooseTableFile();
  return table_file_;
}

void Server::Remember(DeviceListError error, int line, DeviceList list, const std::optional<platform::FileStamp>& stamp) {
  if (error == DeviceListError::kNone) table_ = std::move(list);
  table_problem_ = error;
  table_problem_line_ = error == DeviceListError::kNone ? 0 : line;
  table_stamp_ = stamp;
  table_loaded_ = true;
}

void Server::Refresh() {
  ChooseTableFile();
  platform::FileStamp stamp;
  const platform::FileError looked = platform::StampFile(table_file_, stamp);
  // No file yet is an empty table; the file is written on the first change.
  if (looked == platform::FileError::kMissing) {
    if (!table_loaded_ || table_stamp_) Remember(DeviceListError::kNone, 0, DeviceList(), std::nullopt);
    return;
  }
  if (table_loaded_ && looked == platform::FileError::kNone && table_stamp_ == stamp) return;
  DeviceList list;
  int line = 0;
  const DeviceListError error = list.Load(table_file_, &line);
  Remember(error, line, std::move(list), looked == platform::FileError::kNone ? std::optional(stamp) : std::nullopt);
}

DeviceListError Server::UseTable(const std::filesystem::path& file, int* line) {
  platform::FileStamp stamp;
  const bool stamped = platform::StampFile(file, stamp) == platform::FileError::kNone;
  DeviceList list;
  const DeviceListError error = list.Load(file, line);
  if (error != DeviceListError::kNone) return error;
  std::lock_guard lock(table_mutex_);
  // Relative to the working folder, named in full so the table dialog shows where it is.
  const std::filesystem::path cwd = file.is_absolute() ? std::filesystem::path() : platform::WorkingDir();
  table_file_ = cwd.empty() ? file : cwd / file;
  Remember(DeviceListError::kNone, 0, std::move(list), stamped ? std::optional(stamp) : std::nullopt);
  return DeviceListError::kNone;
}

std::vector<DeviceEntry> Server::Devices() {
  std::lock_guard lock(table_mutex_);
  Refresh();
  return table_.Entries();
}

DeviceListError Server::Problem(int* line) {
  std::lock_guard lock(table_mutex_);
  Refresh();
  if (line != nullptr) *line = table_problem_line_;
  return table_problem_;
}

DeviceListError Server::Edit(const std::function<DeviceListError(DeviceList&)>& edit) {
  std::lock_guard edit_lock(edit_mutex_);
  const std::filesystem::path file = TableFile();
  platform::FileError lock_error = platform::FileError::kNone;
  const auto file_lock = platform::FileLock::Take(LockFileOf(file), kTableLockWait, &lock_error);
  if (!file_lock) return lock_error == platform::FileError::kLocked ? DeviceListError::kLocked : DeviceListError::kUnwritable;

  // The file as it is now, under the lock: another host's change is in it.
  platform::FileStamp stamp;
  const platform::FileError looked = platform::StampFile(file, stamp);
  DeviceList current;
  int line = 0;
  DeviceListError error = looked == platform::FileError::kMissing ? DeviceListError::kNone : current.Load(file, &line);
  {
    std::lock_guard lock(table_mutex_);
    if (table_file_ == file)
      Remember(error, line, current, looked == platform::FileError::kNone ? std::optional(stamp) : std::nullopt);
  }
  if (error != DeviceListError::kNone) return error;
  DeviceList changed = current;
  if (error = edit(changed); error != DeviceListError::kNone) return error;
  if (error = changed.Save(file); error != DeviceListError::kNone) return error;
  const bool stamped = platform::StampFile(file, stamp) == platform::FileError::kNone;
  std::lock_guard lock(table_mutex_);
  if (table_file_ == file) Remember(DeviceListError::kNone, 0, std::move(changed), stamped ? std::optional(stamp) : std::nullopt);
  return DeviceListError::kNone;
}

std::optional<DeviceEntry> Server::Find(int32_t dev_id) {
  for (const DeviceEntry& e : Devices())
    if (e.dev_id == dev_id) return e;
  return std::nullopt;
}

// ---- Links --------------------------------------------------------------------------------

Link& Server::LinkFor(const DeviceLink& where) {
  std::lock_guard lock(links_mutex_);
  std::unique_ptr<Link>& link = links_[where.Key()];
  if (!link) link = std::make_unique<Link>();
  return *link;
}

int32_t Server::Ready(Link& link, const DeviceEntry& entry) {
  if (link.handle == 0) {
    link.handle = OpenLink(entry.link);
    if (link.handle == 0) return kOpenFailed;
    link.called = -1;
  }
  if (link.called != entry.clock_id || link.brackets.empty()) {
    link.called = -1;
    if (::CallClock(link.handle, entry.clock_id) == 0) {
      // Closed also when a bracket holds it: after a call nobody answered, the line has no
      // device selected while the driver may still take its last one as called. The next call
      // opens the link afresh; the brackets stay.
      Shut(link);
      return NoAnswer(entry.link);
    }
    link.called = entry.clock_id;
    link.current_protocol = CurrentProtocol(link.handle);
  }
  return 0;
}

CallResult Server::Run(int32_t dev_id, CallMode mode, const DeviceRun& run) {
  const std::optional<DeviceEntry> entry = Find(dev_id);
  if (!entry) return Code(kUnknownDevice);
  std::optional<CallLock> family;
  if (mode == CallMode::kCurrentFamily) {
    family.emplace(current_family_mutex_);
    if (!family->taken()) return Code(kLinkBusy);
  }
  Link& link = LinkFor(entry->link);
  const LinkHold hold(link);
  if (!hold.taken()) return Code(kLinkBusy);
  const bool held = !link.brackets.empty();
  if (const int32_t rc = Ready(link, *entry)) return Code(rc);
  CallResult result;
  if (mode == CallMode::kCurrentProtocol && !link.current_protocol) {
    result = Code(kNotMapped);
  } else {
    result = run(Device{dev_id, link.handle, entry->clock_id, link.current_protocol});
  }
  if (!held) Shut(link);
  return result;
}

CallResult Server::Open(const Connection& owner, int32_t dev_id, DeviceIdentity& identity) {
  const std::optional<DeviceEntry> entry = Find(dev_id);
  if (!entry) return Code(kUnknownDevice);
  Link& link = LinkFor(entry->link);
  const LinkHold hold(link);
  if (!hold.taken()) return Code(kLinkBusy);
  {
    // The owner is alive: a connection made where an ended one was keeps its new bracket.
    std::lock_guard lock(link.leaving_mutex);
    std::erase(link.leaving, &owner);
  }
  if (const int32_t rc = Ready(link, *entry)) return Code(rc);
  identity = ReadIdentity(link.handle);
  const bool already = std::any_of(link.brackets.begin(), link.brackets.end(), [&](const Link::Bracket& b) {
    return b.owner == &owner && b.dev_id == dev_id;
  });
  if (!already) link.brackets.push_back({&owner, dev_id});
  return Code(0);
}

CallResult Server::Close(const Connection& owner, int32_t dev_id) {
  const std::optional<DeviceEntry> entry = Find(dev_id);
  if (!entry) return Code(kUnknownDevice);
  Link& link = LinkFor(entry->link);
  const LinkHold hold(link);
  if (!hold.taken()) return Code(kLinkBusy);
  const auto before = link.brackets.size();
  std::erase_if(link.brackets, [&](const Link::Bracket& b) { return b.owner == &owner && b.dev_id == dev_id; });
  if (before != link.brackets.size() && link.brackets.empty()) Shut(link);
  return Code(0);
}

void Server::CloseAll(const Connection& owner) {
  std::vector<Link*> links;
  {
    std::lock_guard lock(links_mutex_);
    for (auto& [key, link] : links_) links.push_back(link.get());
  }
  for (Link* link : links) {
    // A link this thread's own call holds (the connection ends inside a device event), or one
    // whose wait would close a circle: its holder drops the brackets when it lets the link go.
    // Dropping them here would shut the link under that call; waiting would never end.
    if (CallLock::HeldHere(link->mutex)) {
      Leave(*link, owner);
      continue;
    }
    const LinkHold hold(*link);
    if (!hold.taken()) {
      Leave(*link, owner);
      continue;
    }
    const auto before = link->brackets.size();
    std::erase_if(link->brackets, [&](const Link::Bracket& b) { return b.owner == &owner; });
    if (before != link->brackets.size() && link->brackets.empty()) Shut(*link);
  }
}

CallResult Server::Test(int32_t dev_id) {
  return Run(dev_id, CallMode::kAnyDevice, [](const Device& d) {
    double now = 0;
    return ::ReadClockTime(d.handle, &now) != 0 ? Code(0) : Code(kOpenFailed);
  });
}

bool Server::LinkOpen(int32_t dev_id) {
  const std::optional<DeviceEntry> entry = Find(dev_id);
  if (!entry) return false;
  Link& link = LinkFor(entry->link);
  if (CallLock::HeldHere(link.mutex)) return link.handle != 0;  // under this thread's own call
  const LinkHold hold(link);
  return hold.taken() && link.handle != 0;
}

// ---- Connections --------------------------------------------------------------------------

Connection::Connection() = default;

Connection::~Connection() { Server::Instance().CloseAll(*this); }

std::shared_ptr<INameListArray> Connection::CreateNameListArray() {
  return std::make_shared<Rows<controls::INameListArray>>(*this);
}

void Connection::SetListEvents(controls::IListControlEvents* sink) {
  std::lock_guard lock(mutex_);
  events_ = sink;
}

controls::IListControlEvents* Connection::Events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::shared_ptr<void>& Connection::LocalSlot(std::type_index type, const std::function<std::shared_ptr<void>()>& make) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<void>& slot = locals_[type];
  if (!slot) slot = make();
  return slot;
}

// ---- RowBase ------------------------------------------------------------------------------

CallResult RowBase::OnDevice(int32_t dev_id, const DeviceRun& run) {
  return Server::Instance().Run(dev_id, CallMode::kAnyDevice, run);
}
CallResult RowBase::OnCurrentProtocol(int32_t dev_id, const DeviceRun& run) {
  return Server::Instance().Run(dev_id, CallMode::kCurrentProtocol, run);
}
CallResult RowBase::OnCurrentFamily(int32_t dev_id, const DeviceRun& run) {
  return Server::Instance().Run(dev_id, CallMode::kCurrentFamily, run);
}
controls::IListControlEvents* RowBase::Events() const { return connection_.Events(); }
std::shared_ptr<void>& RowBase::LocalSlot(std::type_index type, const std::function<std::shared_ptr<void>()>& make) {
  return connection_.LocalSlot(type, make);
}

// ---- The public entry points --------------------------------------------------------------

std::shared_ptr<controls::IDeviceServer> Connect(QString&) {
  Server::Instance();
  return std::make_shared<Connection>();
}

controls::DeviceServerFactory Factory() {
  return [](QString& error) { return Connect(error); };
}

std::filesystem::path DeviceTableFile() { return Server::Instance().TableFile(); }
DeviceListError UseDeviceTable(const std::filesystem::path& file, int* line) {
  return Server::Instance().UseTable(file, line);
}
std::vector<DeviceEntry> Devices() { return Server::Instance().Devices(); }
DeviceListError DeviceTableProblem(int* line) { return Server::Instance().Problem(line); }
DeviceListError AddDevice(const DeviceEntry& entry) {
  return Server::Instance().Edit([&](DeviceList& l) { return l.Add(entry); });
}
DeviceListError ChangeDevice(const DeviceEntry& entry) {
  return Server::Instance().Edit([&](DeviceList& l) { return l.Change(entry); });
}
DeviceListError RemoveDevice(int32_t dev_id) {
  return Server::Instance().Edit([&](DeviceList& l) { return l.Remove(dev_id); });
}

}  // namespace qv::devserver
