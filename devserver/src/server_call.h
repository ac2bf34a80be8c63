// How the device server answers a method: one row per method of the controls' server interfaces
// (controls/device_server_methods.h), each interface's rows in src/rows_<interface>.cpp.
//
// A row is the body of the method, written with QV_ROW and the helpers below:
//
//   QV_ROW(IDevControl, ReadDeviceSerial, (int32_t Dev_id, int32_t& out_serial)) {
//     return OnDevice(Dev_id, [&](const Device& d) {
//       GbkBuffer<QV_SERIAL_TEXT_SIZE> text;
//       if (::ReadSerial(text, d.handle) == 0) return Bool(false);
//       out_serial = text.Text().toInt();
//       return Code(0);
//     });
//   }
//
// - The parameters are the method's, exactly as in device_server_methods.h (the compiler checks).
// - OnDevice(Dev_id, run) resolves the Dev_id in the device table (unknown: 12), takes the lock of
//   the device's link, opens the link and calls the device unless a bracket (OpenDevice) holds it
//   (failure: 16), runs `run` with the device's link handle, and closes the link again if this
//   call opened it. `run` returns a CallResult: Code(n) passes a code-returning export's code on
//   (7, 10060, 1010, 1012 ...), Bool(x) turns a yes/no export into 0 or 9.
// - OnCurrentProtocol(Dev_id, run): the same for an operation only current-protocol devices have;
//   an old-protocol device gives 11 without running `run`. (Exports that route old-protocol
//   devices themselves go through OnDevice.)
// - OnCurrentFamily(Dev_id, run): for the device API's current-device family (the exports without
//   a handle); also holds the server-wide lock that family needs.
// - NotMapped() answers 11 for a method whose row is not written yet; NoCounterpart("why")
//   answers 11 for a method no device operation matches (the reason stays in the row).
// - Texts: ToGbk / FromGbk convert QString to and from the device API's GBK; GbkBuffer<N> is a
//   zeroed char buffer for exports that write a text. Multi-line texts use CR between lines,
//   name-list rows CR LF.
// - Format texts: HexText / ParseHexText ("%.2x " per byte: "0a 1f "); CodeText / ParseCodeText
//   (one character per code, U+0000-U+00FF). A text that does not parse gives nullopt; the row
//   answers 12 for it.
// - Per connection: Events() is the connection's list-event sink (or nullptr); Local<T>() is an
//   object of type T kept for the connection (created on first use, freed with the connection),
//   for state such as an open U-disk file.
// - Never log keys or passwords passing through a row. The server logs no arguments.
//
// A row runs on the calling connection's thread; OnDevice's lock keeps calls on one link apart.
// `run` never calls OnDevice again: one row, one device call. A call the host makes from inside a
// device event `run` fires, on the same link or in the current-device family, gets 13
// (kLinkBusy) at once; calls on other links work.
#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "controls/device_server.h"
#include "deviceapi/quorvanex.h"
#include "devserver/device_server.h"

namespace qv::devserver {

using controls::CallResult;
using controls::INameListArray;
using controls::TNameList;

class Connection;

// The device a row runs on: its link handle (open, the device called), under the link's lock.
struct Device {
  int32_t dev_id = 0;
  int32_t handle = 0;
  int32_t clock_id = 0;
  bool current_protocol = false;
};

// ---- Results --------------------------------------------------------------------------------
inline CallResult Code(int32_t code) { return CallResult::Code(code); }
// A yes/no export: 0 for yes, 9 for no.
inline CallResult Bool(QvBool ok) { return CallResult::Code(ok != 0 ? 0 : kBooleanFailure); }
inline CallResult NotMapped() { return CallResult::Code(kNotMapped); }
inline CallResult NoCounterpart([[maybe_unused]] const char* reason) { return CallResult::Code(kNotMapped); }
// A text argument the row cannot read.
inline CallResult BadArgument() { return CallResult::Code(kUnknownDevice); }

// ---- Texts ----------------------------------------------------------------------------------
std::string ToGbk(const QString& text);
QString FromGbk(std::string_view gbk);
// Up to the first NUL.
QString FromGbk(const char* gbk);

template <size_t N>
struct GbkBuffer {
  std::array<char, N> data{};
  operator char*() { return data.data(); }
  char* get() { return data.data(); }
  // The text up to the first NUL (or all N bytes).
  QString Text() const { return FromGbk(std::string_view(data.data(), Length())); }
  size_t Length() const {
    size_t n = 0;
    while (n < N && data[n] != '\0') ++n;
    return n;
  }
};

// Byte blocks as the controls' format texts carry them.
QString HexText(std::span<const uint8_t> bytes);                      // "0a 1f "
std::optional<std::vector<uint8_t>> ParseHexText(const QString& text);  // blanks between pairs optional
QString CodeText(std::span<const uint8_t> bytes);                      // one char per byte
std::optional<std::vector<uint8_t>> ParseCodeText(const QString& text);  // nullopt above U+00FF

inline std::span<const uint8_t> Bytes(const QByteArray& a) {
  return {reinterpret_cast<const uint8_t*>(a.constData()), static_cast<size_t>(a.size())};
}
inline QByteArray ToByteArray(std::span<const uint8_t> bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// ---- Rows -----------------------------------------------------------------------------------
using DeviceRun = std::function<CallResult(const Device&)>;

// What every interface's rows share: the connection they belong to and the call helpers.
class RowBase {
 public:
  explicit RowBase(Connection& connection) : connection_(connection) {}

 protected:
  CallResult OnDevice(int32_t dev_id, const DeviceRun& run);
  CallResult OnCurrentProtocol(int32_t dev_id, const DeviceRun& run);
  CallResult OnCurrentFamily(int32_t dev_id, const DeviceRun& run);
  controls::IListControlEvents* Events() const;
  template <class T>
  T& Local();
  Connection& connection() const { return connection_; }

 private:
  std::shared_ptr<void>& LocalSlot(std::type_index type, const std::function<std::shared_ptr<void>()>& make);
  Connection& connection_;
};

template <class T>
T& RowBase::Local() {
  return *static_cast<T*>(LocalSlot(typeid(T), [] { return std::static_pointer_cast<void>(std::make_shared<T>()); }).get());
}

// Rows<I>: the server's implementation of interface I, one member per row.
template <class Interface>
class Rows;

#define QV_ROW_DECLARE(Interface, Name, Params, Args) CallResult Name Params override;
#define QV_DEFINE_ROWS(Interface, METHODS)                                                 \
  template <>                                                                             \
  class Rows<controls::Interface> final : public controls::Interface, public RowBase {    \
   public:                                                                                \
    using RowBase::RowBase;                                                               \
    METHODS(QV_ROW_DECLARE)                                                               \
  };
QV_DEFINE_ROWS(IDevControl, QV_IDEVCONTROL_METHODS)
QV_DEFINE_ROWS(ICardControl, QV_ICARDCONTROL_METHODS)
QV_DEFINE_ROWS(IDisplayControl, QV_IDISPLAYCONTROL_METHODS)
QV_DEFINE_ROWS(IDoorControl, QV_IDOORCONTROL_METHODS)
QV_DEFINE_ROWS(IDataControl, QV_IDATACONTROL_METHODS)
QV_DEFINE_ROWS(IListControl, QV_ILISTCONTROL_METHODS)
QV_DEFINE_ROWS(IMealControl, QV_IMEALCONTROL_METHODS)
QV_DEFINE_ROWS(IPhotoControl, QV_IPHOTOCONTROL_METHODS)
QV_DEFINE_ROWS(IUDiskControl, QV_IUDISKCONTROL_METHODS)
#undef QV_DEFINE_ROWS

// The name-list array: an object of its own (the server hands out one per CreateNameListArray),
// its entries kept here.
template <>
class Rows<controls::INameListArray> final : public controls::INameListArray, public RowBase {
 public:
  using RowBase::RowBase;
  QV_INAMELISTARRAY_METHODS(QV_ROW_DECLARE)

 private:
  std::mutex mutex_;
  std::vector<TNameList> entries_;
};
#undef QV_ROW_DECLARE

// The row of method Interface.Name: QV_ROW(IDevControl, TestConnect, (int32_t Dev_id)) { ... }
#define QV_ROW(Interface, Name, Params) CallResult Rows<controls::Interface>::Name Params

}  // namespace qv::devserver
