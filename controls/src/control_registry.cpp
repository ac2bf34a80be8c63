#include "controls/control_registry.h"

#include <functional>
#include <map>

#include "controls/control_frame.h"
#include "manage/fdevmgr.h"
#include "manage/management_controls.h"
#include "setup/fdevsetup.h"

namespace qv::controls {

ControlFrame* createControl(const QString& class_id, QWidget* parent, const ControlContext& context) {
  using Make = std::function<ControlFrame*(const ControlContext&, QWidget*)>;
  static const std::map<QString, Make> makers = {
      {"FDevSetup", [](auto& c, auto* p) { return new TFDevSetup(c, p); }},
      {"FDevMgr", [](auto& c, auto* p) { return new TFDevMgr(c, p); }},
      {"FListCardMgr", [](auto& c, auto* p) { return new TFListCardMgr(c, p); }},
      {"FRealReadData", [](auto& c, auto* p) { return new TFRealReadData(c, p); }},
      {"FManageCard", [](auto& c, auto* p) { return new TFManageCard(c, p); }},
      {"FAdvSetup", [](auto& c, auto* p) { return new TFAdvSetup(c, p); }},
      {"FNameListMgr", [](auto& c, auto* p) { return new TFNameListMgr(c, p); }},
  };
  const ControlClassInfo* info = FindControlClass(class_id);
  if (info == nullptr) return nullptr;
  auto it = makers.find(info->coclass);
  return it == makers.end() ? nullptr : it->second(context, parent);
}

}  // namespace qv::controls
