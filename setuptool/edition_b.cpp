// Chooses edition B for the program that links this object.
#include "editions.h"

namespace qv::setuptool {

const Edition kEdition = kEditionB;

}  // namespace qv::setuptool
