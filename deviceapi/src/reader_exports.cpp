// The card-reader exports that take a link: RF-SIM card functions and serial reader commands go
// to the link's old-protocol object with the handle as its port; an unknown handle or a
// current-protocol device gets the row's value without traffic. The reader names of other
// reader families are kept for hosts that link them and answer 0.
#include <cmath>
#include <limits>
#include <string>

#include "card_reader_library.h"
#include "export_rows.h"

using namespace qv::deviceapi;

namespace {

// The reply wait of a frame passed over the link.
constexpr int32_t kComCommandTimeoutMs = 1000;
constexpr int32_t kRefused = -1;

std::string CountedTextOf(const QvCountedText* text) {
  if (text == nullptr || text->bytes == nullptr || text->length <= 0) return {};
  return std::string(reinterpret_cast<const char*>(text->bytes), static_cast<size_t>(text->length));
}

// The driver's value operations take whole money units: an amount it cannot carry exactly is
// refused rather than cut.
bool WholeUnits(double amount) {
  return std::isfinite(amount) && amount == std::trunc(amount) &&
         amount >= std::numeric_limits<int32_t>::min() && amount <= std::numeric_limits<int32_t>::max();
}

}  // namespace

// A link row: the same value for an unknown handle and a current-protocol device.
#define QV_LINK_READER_EXPORT(Result, Name, Params, Refusal, OldExpr) \
  QV_ROUTED_EXPORT(Result, Name, Params, Refusal, Refusal, OldExpr)

// ---- RF-SIM cards and reader commands ------------------------------------------------------

namespace qv::deviceapi::reader {

#define QV_DEFINE_LINK_MEMBER(name, result, params, names, refusal, old_expression) \
  result name params noexcept {                                                  \
    return Routed<result>(                                                        \
        handle, refusal, [&](DriverController&) -> result { return refusal; },     \
        [&](IOldQVProtocol& old) -> result { return old_expression; });          \
  }
QV_CARD_READER_LINK_MEMBERS(QV_DEFINE_LINK_MEMBER)
#undef QV_DEFINE_LINK_MEMBER

}  // namespace qv::deviceapi::reader

// ---- records and commands over the link ----------------------------------------------------

QV_LINK_READER_EXPORT(int32_t, SDReadAllRecord,
                      (int32_t handle, void* user, QvRecordCallback onRecord, QvStartCallback onStart), kRefused,
                      old.SDReadAllRecord(handle, user, reinterpret_cast<qv::OldRecordCallback>(onRecord),
                                          reinterpret_cast<qv::OldStartCallback>(onStart)))
QV_LINK_READER_EXPORT(QvBool, SendComCmd,
                      (int32_t handle, const uint8_t* bytes, int32_t count, uint8_t* reply, int32_t* replyCount,
                       int32_t),
                      0, AsBool(old.SendComCmd(handle, bytes, count, reply, replyCount, kComCommandTimeoutMs)))

// ---- reader names without a function -------------------------------------------------------

#define QV_READER_NAME(Name, Params) \
  QUORVANEX_API(int32_t) Name Params { return 0; }
QV_READER_NAME(MFOpenReader, (int32_t, int32_t, int32_t, int32_t, int32_t))
QV_READER_NAME(MFCloseReader, (int32_t))
QV_READER_NAME(MFSetReaderKey, (int32_t, int32_t, int32_t))
QV_READER_NAME(MFSeekCard, (int32_t, int32_t, int32_t, int32_t))
QV_READER_NAME(MFCloseCard, (int32_t, int32_t))
QV_READER_NAME(MFICAuthentication, (int32_t, int32_t, int32_t, int32_t, int32_t))
QV_READER_NAME(MFICReadBlock, (int32_t, int32_t, int32_t, int32_t))
QV_READER_NAME(MFICWriteBlock, (int32_t, int32_t, int32_t, int32_t))
QV_READER_NAME(MFICIncrement, (int32_t, int32_t, int32_t))
QV_READER_NAME(MFICDecrement, (int32_t, int32_t, int32_t))
QV_READER_NAME(MFICDuplicate, (int32_t, int32_t, int32_t))
QV_READER_NAME(CMGetReaderVer, (int32_t, int32_t, int32_t))
QV_READER_NAME(CMGetSimCardConnectState, (int32_t, int32_t))
QV_READER_NAME(CMSeekSimCard, (int32_t, int32_t, int32_t))
QV_READER_NAME(CMDisConnectSimCard, (int32_t))
QV_READER_NAME(CMGetChallenge, (int32_t, int32_t, int32_t))
QV_READER_NAME(CMSelectOneCardApp, (int32_t, int32_t))
QV_READER_NAME(CMGetSubAppState, (int32_t, int32_t, int32_t))
QV_READER_NAME(CMGetBalance, (int32_t, int32_t, int32_t, int32_t, int32_t))
QV_READER_NAME(CMAPDU, (int32_t, int32_t, int32_t, int32_t, int32_t, int32_t))
QV_READER_NAME(CTGetReaderAID, (int32_t, int32_t, int32_t))
QV_READER_NAME(CTSetReaderAID, (int32_t, int32_t, int32_t))
QV_READER_NAME(CTReaderControl, (int32_t, int32_t, int32_t, int32_t, int32_t, int32_t))
