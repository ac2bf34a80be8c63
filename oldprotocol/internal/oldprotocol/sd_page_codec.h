// The page decoders that fill the paged consumption records from a record's hex text, and the
// one-line text forms of raw records by kind.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "oldprotocol/sd_record.h"

namespace qv::old {

// Record format 0 skips the check (the text forms use it); any other format f asks the XOR of
// the first f / 2 - 1 bytes to equal the last byte. The record is cleared first and stays
// cleared when the check fails or a field cannot be read.
int32_t DecodeSDPage(std::string_view hex, int32_t record_format, int32_t sub_kind, int32_t total, int32_t index,
                     TOldSDRecord& out);
int32_t DecodeSDPage4(std::string_view hex, int32_t record_format, int32_t total, int32_t index, TOldSDRecord4& out);

// One record of kind 1..8 as a line of comma-separated text; nullopt for another kind or a
// record whose fields cannot be read.
std::optional<std::string> FormatRecordLine(int32_t kind, std::string_view hex);

}  // namespace qv::old
