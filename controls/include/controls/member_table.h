// What a host sees of each control: its class, interface and events ids, and one member table
// per dual interface (name, DISPID, accessor kind, arguments, hidden flag, help string) in
// interface order. The tables are built from one list of standard properties and one list of
// members per control; a host calls members by name through Qt's meta-object system
// (control_frame.h), and a conformance test holds each table against its control's meta-object.
#pragma once
#include <QString>
#include <cstdint>
#include <vector>

#include "controls/export.h"

namespace qv::controls {

enum class MemberKind { kGet, kPut, kPutRef, kMethod };

struct MemberInfo {
  QString name;
  int32_t dispid = 0;
  MemberKind kind = MemberKind::kMethod;
  QString arguments;  // "BOOL", "in/out ErrMsg: text; result Result: int32" ...
  bool hidden = false;
  QString help;
  bool operator==(const MemberInfo&) const = default;
};

struct EventInfo {
  QString name;
  int32_t dispid = 0;
  QString arguments;
  QString help;
};

// Standard DISPIDs of automation.
inline constexpr int32_t kDispidCaption = -518;
inline constexpr int32_t kDispidBackColor = -501;
inline constexpr int32_t kDispidFont = -512;
inline constexpr int32_t kDispidEnabled = -514;
inline constexpr int32_t kDispidAboutBox = -552;

struct ControlClassInfo {
  QString coclass;         // "FDevSetup"
  QString class_id;        // "{DDF13250-...}"
  QString help_name;       // name in the help strings
  QString interface_name;  // "IFDevSetup"
  QString interface_id;
  QString events_name;  // "IFDevSetupEvents"
  QString events_id;
  QString window_class;  // "TFDevSetup": the widget's object name
  int toolbox_bitmap = 0;
  std::vector<MemberInfo> members;  // standard properties first
  std::vector<EventInfo> events;    // standard events first
  QString CoclassHelp() const { return help_name + " Control"; }
  QString InterfaceHelp() const { return "Dispatch interface for " + help_name + " Control"; }
  QString EventsHelp() const { return "Events interface for " + help_name + " Control"; }
};

// The library's seven controls, in type-library order.
QV_CONTROLS_EXPORT const std::vector<ControlClassInfo>& ControlClasses();
// The class of that class id (braces, any case) or coclass name; nullptr when unknown.
QV_CONTROLS_EXPORT const ControlClassInfo* FindControlClass(const QString& class_id_or_name);

// The type library's identity.
inline constexpr const char* kTypeLibraryName = "QuorvanexX";
inline constexpr const char* kTypeLibraryId = "{F4A7E3F7-14E7-41E7-B4C4-4A98BE695A55}";

// Enumerations of the type library.
enum TxActiveFormBorderStyle : int32_t { afbNone = 0, afbSingle = 1, afbSunken = 2, afbRaised = 3 };
enum TxPrintScale : int32_t { poNone = 0, poProportional = 1, poPrintToFit = 2 };
enum TxMouseButton : int32_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

}  // namespace qv::controls
