// Chooses edition A for the program that links this object.
#include "editions.h"

namespace qv::setuptool {

const Edition kEdition = kEditionA;

}  // namespace qv::setuptool
