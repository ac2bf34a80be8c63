/*
 * Keeps an ordered list of steps for each pair of sheet and step kind, and runs such a list on
 * request. Registration fills the lists; Run calls the bodies in registration order, turns each
 * CallResult into a code through FinishStep and hands the code to the Outcome.
 */
#include "controls/page_pattern.h"

namespace qv::controls {

void StepDispatcher::Register(const QString& sheet, StepKind kind, StepSpec spec, StepBody body) {
  // A sheet enters order_ once, at its first registration, however many steps follow.
  if (!order_.contains(sheet)) order_ << sheet;
  steps_[{sheet, kind}].push_back({std::move(spec), std::move(body)});
}

void StepDispatcher::RegisterPage(const PageSpec& page,
                                  const std::function<StepBody(StepKind, const StepSpec&)>& bind) {
  for (const StepSpec& s : page.read_steps) Register(page.sheet, StepKind::kRead, s, bind(StepKind::kRead, s));
  for (const StepSpec& s : page.write_steps) Register(page.sheet, StepKind::kWrite, s, bind(StepKind::kWrite, s));
}

bool StepDispatcher::Has(const QString& sheet, StepKind kind) const {
  auto it = steps_.find({sheet, kind});
  return it != steps_.end() && !it->second.empty();
}

std::vector<StepSpec> StepDispatcher::Steps(const QString& sheet, StepKind kind) const {
  std::vector<StepSpec> specs;
  auto it = steps_.find({sheet, kind});
  if (it != steps_.end())
    for (const Registered& r : it->second) specs.push_back(r.spec);
  return specs;
}

int32_t FinishStep(const StepSpec& spec, const CallResult& call, IUiServices& ui) {
  const int32_t code =
      spec.raised == RaisedCall::kMemberError ? ThrowIfRaised(call) : StepCode(call, spec.failure_value);
  return spec.beeps ? BeepResult(ui, code) : code;
}

bool StepDispatcher::Run(const QString& sheet, StepKind kind, Outcome& outcome, IUiServices& ui) const {
  auto it = steps_.find({sheet, kind});
  // False means that nothing is registered for this pair. A failed step still gives true, and the
  // caller learns of it through outcome.
  if (it == steps_.end() || it->second.empty()) return false;
  for (const Registered& r : it->second) {
    // A body with nothing bound (a row no code answers) fails as a raised call would.
    const CallResult call = r.body ? r.body() : CallResult::Raised(QStringLiteral("step %1 has no body").arg(r.spec.name));
    const int32_t code = FinishStep(r.spec, call, ui);
    // Outcome::Step stands first in the condition so that it sees the code of steps that do not
    // stop the run too.
    if (outcome.Step(code, r.spec.failure_text, r.spec.reported) && r.spec.stops) break;
  }
  return true;
}

}  // namespace qv::controls
