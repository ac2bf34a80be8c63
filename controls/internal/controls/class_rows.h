// Builders of a control's class row (its ids and member table) for the control list
// (control_registry.cpp): the standard properties and events come first, the control's own
// members are added in interface order.
#pragma once
#include <vector>

#include "controls/member_table.h"

namespace qv::controls {

enum class Access { kGet, kGetPut, kGetPutPutRef };

// The row with the twenty standard properties and eight standard events. `font_putref`: every
// interface but the setup control's has the putref accessor of Font.
ControlClassInfo ClassRow(const char* coclass, const char* class_id, const char* help_name, const char* iface,
                          const char* iid, const char* events, const char* events_id, const char* window, int bitmap,
                          bool font_putref = true);
void AddProperty(std::vector<MemberInfo>& table, const char* name, int32_t dispid, const char* type, Access access,
                 bool hidden, const char* help = "");
void AddMethod(std::vector<MemberInfo>& table, const char* name, int32_t dispid, const char* arguments,
               const char* help = "");

inline constexpr const char* kErrMsgResult = "in/out ErrMsg: text; result Result: int32";
inline constexpr const char* kResult = "result Result: int32";

}  // namespace qv::controls
