/*
 * Turns model names into numbers and back-fills unknown ones; list order matters, since
 * EditionModels cuts from the front.
 */
#include "editions.h"

namespace qv::setuptool {

QStringList AllModels() { return {"K20", "K21", "K57", "K94", "K09", "K69", "K63", "K91", "K68", "K64"}; }

// A count of 8 drops K68 and K64.
QStringList EditionModels() { return AllModels().mid(0, kEdition.model_count); }

int32_t ModelCode(const QString& name) {
  if (!AllModels().contains(name)) return -1;
  // Decimal, so "K09" gives 9.
  return name.mid(1).toInt();
}

int32_t ModelNumber(const QString& text) {
  bool ok = false;
  const int32_t number = text.toInt(&ok);
  // Any number passes unlisted: "77" gives 77.
  if (ok) return number;
  const int32_t code = ModelCode(text);
  return code >= 0 ? code : ModelCode("K20");
}

}  // namespace qv::setuptool
