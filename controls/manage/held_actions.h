// Actions kept disabled while a step that lets events through runs (an import reading its file):
// a download started from inside it would send a list half read. Each action gets back the state
// it had when the hold ends; an action gone with its control meanwhile is left alone.
#pragma once
#include <QAction>
#include <QPointer>
#include <initializer_list>
#include <utility>
#include <vector>

namespace qv::controls {

class HeldActions {
 public:
  explicit HeldActions(std::initializer_list<QAction*> actions) {
    for (QAction* action : actions) {
      if (action == nullptr) continue;
      held_.emplace_back(action, action->isEnabled());
      action->setEnabled(false);
    }
  }
  ~HeldActions() {
    for (auto& [action, enabled] : held_)
      if (action) action->setEnabled(enabled);
  }
  HeldActions(const HeldActions&) = delete;
  HeldActions& operator=(const HeldActions&) = delete;

 private:
  std::vector<std::pair<QPointer<QAction>, bool>> held_;
};

}  // namespace qv::controls
