/*
 * Builds the rows that describe a control class: its identifiers, its property and method
 * accessors and its events. AddProperty and AddMethod append entries to a table in call order.
 * StandardProperties expands one macro list through AddProperty, and ClassRow joins that table
 * with the standard events into one ControlClassInfo. FindControlClass searches the rows that
 * ControlClasses returns.
 */
#include "controls/member_table.h"

#include "controls/class_rows.h"

namespace qv::controls {
namespace {

// The twenty standard properties every dual interface begins with.
// X(name, dispid, type, access, hidden)
#define QV_STANDARD_PROPERTIES(X)                               \
  X(Visible, 0xC9, "BOOL", Access::kGetPut, true)               \
  X(AutoScroll, 0xCA, "BOOL", Access::kGetPut, false)           \
  X(AutoSize, 0xCB, "BOOL", Access::kGetPut, false)             \
  X(AxBorderStyle, 0xCC, "TxActiveFormBorderStyle", Access::kGetPut, false) \
  X(Caption, kDispidCaption, "text", Access::kGetPut, false)    \
  X(Color, kDispidBackColor, "OLE_COLOR", Access::kGetPut, false) \
  X(Font, kDispidFont, "IFontDisp", Access::kGetPutPutRef, false) \
  X(KeyPreview, 0xCD, "BOOL", Access::kGetPut, false)           \
  X(PixelsPerInch, 0xCE, "int32", Access::kGetPut, false)       \
  X(PrintScale, 0xCF, "TxPrintScale", Access::kGetPut, false)   \
  X(Scaled, 0xD0, "BOOL", Access::kGetPut, false)               \
  X(Active, 0xD1, "BOOL", Access::kGet, true)                   \
  X(DropTarget, 0xD2, "BOOL", Access::kGetPut, true)            \
  X(HelpFile, 0xD3, "text", Access::kGetPut, true)              \
  X(ScreenSnap, 0xD4, "BOOL", Access::kGetPut, true)            \
  X(SnapBuffer, 0xD5, "int32", Access::kGetPut, true)           \
  X(DoubleBuffered, 0xD6, "BOOL", Access::kGetPut, true)        \
  X(AlignDisabled, 0xD7, "BOOL", Access::kGet, true)            \
  X(VisibleDockClientCount, 0xD8, "int32", Access::kGet, true)  \
  X(Enabled, kDispidEnabled, "BOOL", Access::kGetPut, true)

}  // namespace

// One property becomes one to three entries that share name and dispid and differ in kind: kGet
// always, kPut unless the access is kGet, and kPutRef only for kGetPutPutRef.
void AddProperty(std::vector<MemberInfo>& table, const char* name, int32_t dispid, const char* type, Access access,
                 bool hidden, const char* help) {
  table.push_back({name, dispid, MemberKind::kGet, type, hidden, QString::fromUtf8(help)});
  if (access != Access::kGet) table.push_back({name, dispid, MemberKind::kPut, type, hidden, QString::fromUtf8(help)});
  if (access == Access::kGetPutPutRef)
    table.push_back({name, dispid, MemberKind::kPutRef, type, hidden, QString::fromUtf8(help)});
}

void AddMethod(std::vector<MemberInfo>& table, const char* name, int32_t dispid, const char* arguments,
               const char* help) {
  // For a method the type slot holds the argument text, and the entry is not hidden.
  table.push_back({name, dispid, MemberKind::kMethod, arguments, false, QString::fromUtf8(help)});
}

namespace {

// `font_putref`: every interface but the setup control's has the putref accessor of Font.
std::vector<MemberInfo> StandardProperties(bool font_putref) {
  std::vector<MemberInfo> t;
// Font is the one row with kGetPutPutRef, so font_putref changes nothing else. The 20 rows give 38
// entries with it (3 read-only, 16 times 2, and 3 for Font) and 37 without.
#define QV_ADD_STANDARD(name, dispid, type, access, hidden)                                          \
  AddProperty(t, #name, dispid, type,                                                               \
              (access == Access::kGetPutPutRef && !font_putref) ? Access::kGetPut : access, hidden);
  QV_STANDARD_PROPERTIES(QV_ADD_STANDARD)
#undef QV_ADD_STANDARD
  return t;
}

// Events number their dispids separately: 0xC9 is OnActivate here and Visible among the
// properties, so a dispid means something only within its own table.
std::vector<EventInfo> StandardEvents() {
  return {{"OnActivate", 0xC9, "", ""},  {"OnClick", 0xCA, "", ""},   {"OnCreate", 0xCB, "", ""},
          {"OnDblClick", 0xCC, "", ""},  {"OnDestroy", 0xCD, "", ""}, {"OnDeactivate", 0xCE, "", ""},
          {"OnKeyPress", 0xCF, "in/out Key: int16", ""}, {"OnPaint", 0xD0, "", ""}};
}

}  // namespace

ControlClassInfo ClassRow(const char* coclass, const char* class_id, const char* help_name, const char* iface,
                          const char* iid, const char* events, const char* events_id, const char* window, int bitmap,
                          bool font_putref) {
  // The values are matched to the fields by position. Most are plain strings, so two of them
  // swapped would still compile.
  return ControlClassInfo{coclass, class_id, help_name, iface, iid, events, events_id, window, bitmap,
                          StandardProperties(font_putref), StandardEvents()};
}

const ControlClassInfo* FindControlClass(const QString& class_id_or_name) {
  QString key = class_id_or_name.trimmed();
  // Four hyphens and no opening brace mark a bare class id, which gets its braces so that it can
  // equal the stored form. Class ids then match in either case, while a coclass name must match
  // exactly.
  if (!key.isEmpty() && !key.startsWith('{') && key.count('-') == 4) key = "{" + key + "}";
  for (auto& c : ControlClasses())
    if (c.class_id.compare(key, Qt::CaseInsensitive) == 0 || c.coclass == key) return &c;
  return nullptr;
}

}  // namespace qv::controls
