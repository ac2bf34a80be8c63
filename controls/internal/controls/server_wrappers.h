// The wrappers the controls hold, one per server interface (TDevControl ...). A wrapper
// connects through the factory on its first call and keeps the connection; a failed connection
// makes that call "raised" and the next call tries again. Nothing a server throws gets past a
// wrapper: it becomes a raised call with the exception's message.
#pragma once
#include <exception>
#include <memory>
#include <utility>

#include "controls/device_server.h"

namespace qv::controls {

class ServerLink {
 public:
  explicit ServerLink(DeviceServerFactory factory) : factory_(std::move(factory)) {}

  // Runs `call` on the connection, connecting first when needed; `on_connect` runs once per
  // connection before the first call.
  template <class Call, class OnConnect>
  CallResult Run(Call&& call, OnConnect&& on_connect) noexcept {
    try {
      if (!server_) {
        QString error;
        server_ = factory_ ? factory_(error) : nullptr;
        if (!server_) return CallResult::Raised(error.isEmpty() ? QStringLiteral("device server not available") : error);
        on_connect(*server_);
      }
      return call(*server_);
    } catch (const std::exception& e) {
      return CallResult::Raised(QString::fromLocal8Bit(e.what()));
    } catch (...) {
      return CallResult::Raised(QStringLiteral("unexpected failure in the device server"));
    }
  }
  template <class Call>
  CallResult Run(Call&& call) noexcept {
    return Run(std::forward<Call>(call), [](IDeviceServer&) {});
  }
  bool connected() const { return server_ != nullptr; }

 private:
  DeviceServerFactory factory_;
  std::shared_ptr<IDeviceServer> server_;
};

#define QV_WRAP_SERVER_METHOD(Interface, Name, Params, Args) \
  CallResult Name Params override {                          \
    return Call([&](Interface& s) { return s.Name Args; });  \
  }

// A wrapper of one interface reached through IDeviceServer::<Getter>().
#define QV_DEFINE_SERVER_WRAPPER(Wrapper, Interface, Getter, METHODS)                               \
  class Wrapper final : public Interface {                                                        \
   public:                                                                                        \
    explicit Wrapper(DeviceServerFactory factory) : link_(std::move(factory)) {}                  \
    METHODS(QV_WRAP_SERVER_METHOD)                                                                \
    bool connected() const { return link_.connected(); }                                          \
                                                                                                  \
   private:                                                                                       \
    template <class F>                                                                            \
    CallResult Call(F&& f) {                                                                      \
      return link_.Run([&](IDeviceServer& s) { return f(s.Getter()); });                          \
    }                                                                                             \
    ServerLink link_;                                                                             \
  };

QV_DEFINE_SERVER_WRAPPER(TDevControl, IDevControl, DevControl, QV_IDEVCONTROL_METHODS)
QV_DEFINE_SERVER_WRAPPER(TCardControl, ICardControl, CardControl, QV_ICARDCONTROL_METHODS)
QV_DEFINE_SERVER_WRAPPER(TDisplayControl, IDisplayControl, DisplayControl, QV_IDISPLAYCONTROL_METHODS)
QV_DEFINE_SERVER_WRAPPER(TDoorControl, IDoorControl, DoorControl, QV_IDOORCONTROL_METHODS)
QV_DEFINE_SERVER_WRAPPER(TDataControl, IDataControl, DataControl, QV_IDATACONTROL_METHODS)
QV_DEFINE_SERVER_WRAPPER(TMealControl, IMealControl, MealControl, QV_IMEALCONTROL_METHODS)
QV_DEFINE_SERVER_WRAPPER(TPhotoControl, IPhotoControl, PhotoControl, QV_IPHOTOCONTROL_METHODS)
QV_DEFINE_SERVER_WRAPPER(TUDiskControl, IUDiskControl, UDiskControl, QV_IUDISKCONTROL_METHODS)

// The list wrapper also hands its connection the events sink given at construction.
class TListControl final : public IListControl {
 public:
  TListControl(DeviceServerFactory factory, IListControlEvents* events)
      : link_(std::move(factory)), events_(events) {}
  QV_ILISTCONTROL_METHODS(QV_WRAP_SERVER_METHOD)
  bool connected() const { return link_.connected(); }

 private:
  template <class F>
  CallResult Call(F&& f) {
    return link_.Run([&](IDeviceServer& s) { return f(s.ListControl()); },
                     [this](IDeviceServer& s) { s.SetListEvents(events_); });
  }
  ServerLink link_;
  IListControlEvents* events_;
};

// The name-list array wrapper creates its server object on first use.
class TNameListArray final : public INameListArray {
 public:
  explicit TNameListArray(DeviceServerFactory factory) : link_(std::move(factory)) {}
  QV_INAMELISTARRAY_METHODS(QV_WRAP_SERVER_METHOD)
  bool connected() const { return link_.connected(); }

 private:
  template <class F>
  CallResult Call(F&& f) {
    return link_.Run(
        [&](IDeviceServer&) -> CallResult {
          if (!array_) return CallResult::Raised(QStringLiteral("the server gave no name-list array"));
          return f(*array_);
        },
        [this](IDeviceServer& s) { array_ = s.CreateNameListArray(); });
  }
  ServerLink link_;
  std::shared_ptr<INameListArray> array_;
};

#undef QV_DEFINE_SERVER_WRAPPER
#undef QV_WRAP_SERVER_METHOD

// One set of wrappers, one per server interface, as a control holds them (its DevDriver,
// DoorDriver ... components). Each wrapper connects on its own first call. A set belongs to
// one thread: a worker makes a set of its own from the control's factory.
struct ServerWrappers {
  ServerWrappers(const DeviceServerFactory& factory, IListControlEvents* list_events)
      : Dev(factory), Card(factory), Display(factory), Door(factory), Data(factory),
        List(factory, list_events), Meal(factory), Photo(factory), UDisk(factory), NameListArray(factory) {}
  ServerWrappers(const ServerWrappers&) = delete;
  ServerWrappers& operator=(const ServerWrappers&) = delete;

  TDevControl Dev;
  TCardControl Card;
  TDisplayControl Display;
  TDoorControl Door;
  TDataControl Data;
  TListControl List;
  TMealControl Meal;
  TPhotoControl Photo;
  TUDiskControl UDisk;
  TNameListArray NameListArray;
};

}  // namespace qv::controls
