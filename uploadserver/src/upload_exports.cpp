// The upload server's exports: the library's one server, created by the first start export and
// freed by StopUpLoad.
#include <memory>
#include <mutex>
#include <vector>

#include "common/guard.h"
#include "deviceapi/quorvanex.h"
#include "uploadserver/server_manager.h"

namespace qv::upload {
namespace {

struct ServerSlot {
  std::mutex mu;
  std::shared_ptr<TServerManager> server;
  // Servers stopped from inside one of their callbacks: their thread ends after the callback,
  // and they are waited for and freed by a later call on another thread (or at unload).
  std::vector<std::shared_ptr<TServerManager>> retired;
};

ServerSlot& Slot() {
  static ServerSlot slot;
  return slot;
}

// Takes the retired servers that can be freed here (not the one whose thread this is).
std::vector<std::shared_ptr<TServerManager>> TakeRetired(ServerSlot& slot) {
  std::vector<std::shared_ptr<TServerManager>> out;
  for (auto it = slot.retired.begin(); it != slot.retired.end();) {
    if ((*it)->OnManagerThread()) {
      ++it;
    } else {
      out.push_back(std::move(*it));
      it = slot.retired.erase(it);
    }
  }
  return out;
}

std::shared_ptr<TServerManager> Current() {
  std::lock_guard lock(Slot().mu);
  return Slot().server;
}

// Starts one listener, creating the server when there is none (and when `only_new`, starting
// nothing on a server that exists). false when the port cannot be bound; a server this call
// created is then dropped again.
bool Start(int32_t port, bool tcp, bool only_new) {
  ServerSlot& slot = Slot();
  std::shared_ptr<TServerManager> server;
  std::vector<std::shared_ptr<TServerManager>> finished;
  bool created = false;
  {
    std::lock_guard lock(slot.mu);
    finished = TakeRetired(slot);
    if (slot.server && only_new) return true;
    if (!slot.server) {
      slot.server = std::make_shared<TServerManager>();
      created = true;
    }
    server = slot.server;
  }
  finished.clear();  // joins their ended threads outside the lock
  const int32_t result = tcp ? server->StartTcp(port) : server->StartUdp(port);
  if (result == 0) return true;
  if (created) {
    std::lock_guard lock(slot.mu);
    if (slot.server == server) slot.server.reset();
  }
  return false;
}

}  // namespace
}  // namespace qv::upload

using qv::upload::Current;
using qv::upload::Slot;

QUORVANEX_API(QvBool) StartUpLoad(int32_t port) {
  return qv::Guarded<QvBool>(0, [&]() -> QvBool { return qv::upload::Start(port, false, true) ? 1 : 0; });
}

QUORVANEX_API(QvBool) StartUpLoad_TCP(int32_t port) {
  return qv::Guarded<QvBool>(0, [&]() -> QvBool { return qv::upload::Start(port, true, false) ? 1 : 0; });
}

QUORVANEX_API(void) SetUpLoadProc(TUpLoadLoginProc loginProc, TUpLoadStateProc stateProc, TUpLoadDataProc dataProc) {
  qv::Guarded([&] {
    if (const auto server = Current()) server->SetCallbacks(loginProc, stateProc, dataProc);
  });
}

QUORVANEX_API(void) StopUpLoad(void) {
  qv::Guarded([&] {
    auto& slot = Slot();
    std::shared_ptr<qv::upload::TServerManager> server;
    std::vector<std::shared_ptr<qv::upload::TServerManager>> finished;
    {
      std::lock_guard lock(slot.mu);
      finished = qv::upload::TakeRetired(slot);
      server = std::move(slot.server);
      if (server && server->OnManagerThread()) {
        server->Stop();  // asks only: the thread ends when the callback returns
        slot.retired.push_back(std::move(server));
        return;
      }
    }
    // Outside the lock: a callback running meanwhile may call the other exports.
    if (server) server->Stop();
  });
}

QUORVANEX_API(void) SetUpLoadPhoto(int32_t flag) {
  qv::Guarded([&] {
    if (const auto server = Current()) server->SetPhotoFlag(flag);
  });
}

QUORVANEX_API(int32_t) DownLoadListCardbySerial(const char* serial, const TNameListEntry* list, int32_t count) {
  return qv::Guarded<int32_t>(qv::upload::kListBadRequest, [&]() -> int32_t {
    const auto server = Current();
    if (!server) return qv::upload::kListBadRequest;
    return server->DownLoadListCard(serial, list, count);
  });
}
