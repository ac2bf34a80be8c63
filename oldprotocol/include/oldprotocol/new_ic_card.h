// The two-sector card layout of the newer consumption terminals: a directory sector (blocks
// S0..S2: key, directory with the data sector's number and validity, card number, number text
// and name) and a data sector (blocks D0..D2: balances, counters, time stamps; D1 a copy of D0).
// S1, D0 and D2 end in the XOR of their first 15 bytes. Pure functions over bounded values.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "oldprotocol/ic_card_codec.h"

namespace qv::old {

// Results of WriteNewICCard and ReadNewICCard.
enum NewCardResult : int32_t {
  kNewCardOk = 0,
  kNewCardReadFailed = 1,
  kNewCardWriteFailed = 2,
  kNewCardInvalid = 3,        // invalid handle, or a card number that does not fit
  kNewCardCheckFailed = 4,    // an XOR byte
  kNewCardConversion = 5,     // a field that is not in its form (digits, hex digits, nibbles)
  kNewCardNoSector = 6,       // directory sector above 15
  kNewCardBlank = 7,          // the directory block is all zero
  kNewCardSectorMismatch = 8, // the two copies of the data sector's number differ
  kNewCardSectors = 101,
  kNewCardStartDate = 102,
  kNewCardEndDate = 103,
  kNewCardNumber = 104,
  kNewCardName = 105,
  kNewCardNumberText = 106,
  kNewCardKeyLength = 107,
  kNewCardKeyOnSectorZero = 108,
  kNewCardValueA = 109,
  kNewCardValueF = 110,
  kNewCardValueC = 111,
  kNewCardNibbleD = 112,
  kNewCardValueE = 113,
  kNewCardByteB = 114,
  kNewCardTimeG = 115,
  kNewCardNibbleH = 116,
  kNewCardValueI = 117,
  kNewCardValueJ = 118,
  kNewCardNibbleK = 119,
  kNewCardTimeM = 121,
};

// Caller buffers of ReadNewICCard's texts (each with its NUL).
inline constexpr size_t kNewCardNumberSize = 8;  // card number, six digits or more
inline constexpr size_t kNewCardNameSize = 9;
inline constexpr size_t kNewCardDigitsSize = 7;  // number text, start and end dates
inline constexpr size_t kNewCardKeySize = 33;
inline constexpr size_t kNewCardTimeGSize = 11;
inline constexpr size_t kNewCardTimeMSize = 9;

// The fields in the order of the operations' arguments.
struct NewCardFields {
  int32_t directory_sector = 0;  // n, 0..15
  int32_t data_sector = 0;       // a, 1..15
  std::string card;              // decimal
  std::string name;              // up to 8 characters
  std::string number;            // six digits
  int64_t a = 0;
  int64_t b = 0;
  std::string start_date;  // yymmdd
  std::string end_date;    // yymmdd
  std::string key;         // hex digits for block S0
  int64_t c = 0, d = 0, e = 0, f = 0;
  std::string g;  // yymmddhhnn
  int64_t h = 0, i = 0, j = 0, k = 0;
  uint32_t l = 0;
  std::string m;  // yymmddhh
  int64_t n = 0;
};

struct NewCardBlocks {
  CardBlock s0{}, s1{}, s2{}, d0{}, d2{};  // D1 is D0
};

// Checks the fields in the writer's order and builds the blocks; the first failure's result.
NewCardResult BuildNewCard(const NewCardFields& fields, NewCardBlocks* blocks);

// The directory block's own checks: its XOR (4), not all zero (7), the data sector's two
// copies (8); kNewCardOk when it passes.
NewCardResult CheckDirectoryBlock(const CardBlock& s1);
// Whether a block ends in the XOR of its first 15 bytes.
bool BlockXorValid(const CardBlock& block);
// The fields of blocks that passed their checks (directory_sector is left as given). Fields
// that do not convert give kNewCardConversion; those before it are filled.
NewCardResult DecodeNewCard(const NewCardBlocks& blocks, NewCardFields* fields);

}  // namespace qv::old
