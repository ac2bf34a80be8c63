// The device server: the outside automation server through which every control reaches the
// devices. Its interfaces are declared here, method for method as the controls call them
// (device_server_methods.h); an implementation is reached through a DeviceServerFactory, so the
// controls run on the real server or on a scripted fake alike.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "controls/device_server_methods.h"
#include "controls/export.h"

namespace qv::controls {

// The outcome of one server call: a result code (0 = success, any other value a failure the
// caller hands on) or "raised": the call failed as an automation error, with its message. Each
// calling step decides what "raised" becomes.
class CallResult {
 public:
  CallResult() = default;
  static CallResult Code(int32_t code) { return CallResult(code, false, {}); }
  static CallResult Raised(QString message, int32_t hresult = kRaisedDefault) {
    return CallResult(hresult, true, std::move(message));
  }
  bool raised() const { return raised_; }
  // The result code; for a raised call the failure HRESULT it carries.
  int32_t code() const { return code_; }
  bool ok() const { return !raised_ && code_ == 0; }
  const QString& message() const { return message_; }

  // E_FAIL: what a raised call carries when its origin gives no code of its own.
  static constexpr int32_t kRaisedDefault = static_cast<int32_t>(0x80004005u);

 private:
  CallResult(int32_t code, bool raised, QString message) : code_(code), raised_(raised), message_(std::move(message)) {}
  int32_t code_ = 0;
  bool raised_ = false;
  QString message_;
};

// One card-list entry as the server's name-list array carries it.
struct TNameList {
  int32_t ListType = 0;
  QString CardNo;
  QString EmpNo;
  QString Name;
  int32_t Dev_id = 0;
  QString CustomInfo1;
  QString CustomInfo2;
  QString CustomInfo3;
  QString CustomInfo4;
  QString Text;  // carried but not used by the controls
  int32_t Week = 0;
  QString BeginTime;
  QString EndTime;
  QString Password;
  int32_t Right = 0;
};
QV_CONTROLS_EXPORT bool operator==(const TNameList& a, const TNameList& b);

class INameListArray;

#define QV_DECLARE_SERVER_METHOD(Interface, Name, Params, Args) virtual CallResult Name Params = 0;

class IDevControl {
 public:
  virtual ~IDevControl() = default;
  QV_IDEVCONTROL_METHODS(QV_DECLARE_SERVER_METHOD)
};
class ICardControl {
 public:
  virtual ~ICardControl() = default;
  QV_ICARDCONTROL_METHODS(QV_DECLARE_SERVER_METHOD)
};
class IDisplayControl {
 public:
  virtual ~IDisplayControl() = default;
  QV_IDISPLAYCONTROL_METHODS(QV_DECLARE_SERVER_METHOD)
};
class IDoorControl {
 public:
  virtual ~IDoorControl() = default;
  QV_IDOORCONTROL_METHODS(QV_DECLARE_SERVER_METHOD)
};
class IDataControl {
 public:
  virtual ~IDataControl() = default;
  QV_IDATACONTROL_METHODS(QV_DECLARE_SERVER_METHOD)
};
// Declared because the server has it; no control calls it.
class ITestControl {
 public:
  virtual ~ITestControl() = default;
};
class IListControl {
 public:
  virtual ~IListControl() = default;
  QV_ILISTCONTROL_METHODS(QV_DECLARE_SERVER_METHOD)
};
class IMealControl {
 public:
  virtual ~IMealControl() = default;
  QV_IMEALCONTROL_METHODS(QV_DECLARE_SERVER_METHOD)
};
class INameListArray {
 public:
  virtual ~INameListArray() = default;
  QV_INAMELISTARRAY_METHODS(QV_DECLARE_SERVER_METHOD)
};
class IPhotoControl {
 public:
  virtual ~IPhotoControl() = default;
  QV_IPHOTOCONTROL_METHODS(QV_DECLARE_SERVER_METHOD)
};
class IUDiskControl {
 public:
  virtual ~IUDiskControl() = default;
  QV_IUDISKCONTROL_METHODS(QV_DECLARE_SERVER_METHOD)
};

#undef QV_DECLARE_SERVER_METHOD

// The list interface's events, fired while a list call runs: `max` entries in all, `position`
// reached; setting `stop` asks the server to end the transfer.
class IListControlEvents {
 public:
  virtual ~IListControlEvents() = default;
  static constexpr int32_t kOnAfterDownLoad = 201;
  static constexpr int32_t kOnReadNameList = 202;
  virtual void OnAfterDownLoad(int32_t max, int32_t position, bool& stop) = 0;
  virtual void OnReadNameList(int32_t max, int32_t position, bool& stop) = 0;
};

// One connection to the server. Each wrapper holds its own; connections may live on different
// threads (the font download worker has its own), so an implementation keeps shared state safe.
class IDeviceServer {
 public:
  virtual ~IDeviceServer() = default;
  virtual IDevControl& DevControl() = 0;
  virtual ICardControl& CardControl() = 0;
  virtual IDisplayControl& DisplayControl() = 0;
  virtual IDoorControl& DoorControl() = 0;
  virtual IDataControl& DataControl() = 0;
  virtual ITestControl& TestControl() = 0;
  virtual IListControl& ListControl() = 0;
  virtual IMealControl& MealControl() = 0;
  virtual IPhotoControl& PhotoControl() = 0;
  virtual IUDiskControl& UDiskControl() = 0;
  // A new name-list array object of the server.
  virtual std::shared_ptr<INameListArray> CreateNameListArray() = 0;
  // The sink of this connection's list events (none: nullptr).
  virtual void SetListEvents(IListControlEvents* sink) = 0;
};

// Opens a connection, or gives nullptr and the reason in `error`.
using DeviceServerFactory = std::function<std::shared_ptr<IDeviceServer>(QString& error)>;

// The server's interfaces, their interface ids and the class ids the wrappers create.
struct ServerInterfaceInfo {
  const char* name;
  const char* interface_id;
  const char* class_id;
};
QV_CONTROLS_EXPORT const std::vector<ServerInterfaceInfo>& ServerInterfaces();
// The list interface's events interface id.
inline constexpr const char* kListControlEventsId = "{E056B473-FBFF-447D-AE84-CFACBC7A3190}";

// One parameter of a server method, as its row in device_server_methods.h declares it.
struct ServerParam {
  enum class Direction { kIn, kOut, kInOut };
  QString type;  // "int32_t", "double", "bool", "QString", "QByteArray", "TNameList", "INameListArray*"
  QString name;
  Direction direction = Direction::kIn;
};
struct ServerMethodInfo {
  QString interface_name;  // "IDevControl"
  QString name;            // "OpenDevice"
  std::vector<ServerParam> params;
  QString FullName() const { return interface_name + "." + name; }
  // Index of the Dev_id parameter, or -1.
  int DevIdIndex() const;
};
// Every method the controls call, in the order of device_server_methods.h.
QV_CONTROLS_EXPORT const std::vector<ServerMethodInfo>& ServerMethods();
// The method of that full name ("IDevControl.OpenDevice"), or nullptr.
QV_CONTROLS_EXPORT const ServerMethodInfo* FindServerMethod(const QString& full_name);

}  // namespace qv::controls
