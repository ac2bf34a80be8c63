// One line of the record text file: card number, the first 14 characters of the time, clock id,
// the result flags' low four bits and their bits 4-5 as a number 0-3, separated by tabs; a record
// with a balance after also carries the extra result, the value at offset 49 and the balance.
#pragma once
#include <string>

#include "deviceapi/device_records.h"

namespace qv::deviceapi {

std::string RecordTextLine(const TAllRecord& record);

}  // namespace qv::deviceapi
