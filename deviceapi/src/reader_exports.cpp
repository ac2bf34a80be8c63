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

// ---- RF-SIM cards and reader commands ------------------------------------------------------

namespace qv::deviceapi::reader {

#define QV_DEFINE_LINK_MEMBER(Result, Name, Params, Policy, Unknown, Current, Old, Names)                    \
  Result Name Params noexcept {                                                                          \
    return ExportRow<Result>(                                                                            \
        Policy, Unknown, [&]([[maybe_unused]] DriverController& c) { return Current; },                  \
        [&]([[maybe_unused]] DriverController& c, [[maybe_unused]] IOldQVProtocol& old) { return Old; }); \
  }
QV_CARD_READER_LINK_MEMBERS(QV_DEFINE_LINK_MEMBER)
#undef QV_DEFINE_LINK_MEMBER

}  // namespace qv::deviceapi::reader

// ---- records and commands over the link ----------------------------------------------------

QV_EXPORT_ROW(int32_t, SDReadAllRecord,
              (int32_t handle, void* user, QvRecordCallback onRecord, QvStartCallback onStart), handle, kRefused,
              kRefused,
              old.SDReadAllRecord(handle, user, reinterpret_cast<qv::OldRecordCallback>(onRecord),
                                  reinterpret_cast<qv::OldStartCallback>(onStart)))
QV_EXPORT_ROW(QvBool, SendComCmd,
              (int32_t handle, const uint8_t* bytes, int32_t count, uint8_t* reply, int32_t* replyCount, int32_t),
              handle, 0, 0, AsBool(old.SendComCmd(handle, bytes, count, reply, replyCount, kComCommandTimeoutMs)))

// ---- reader names without a function -------------------------------------------------------

QV_EXPORT_ROW(int32_t, MFOpenReader, (int32_t, int32_t, int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, MFCloseReader, (int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, MFSetReaderKey, (int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, MFSeekCard, (int32_t, int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, MFCloseCard, (int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, MFICAuthentication, (int32_t, int32_t, int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, MFICReadBlock, (int32_t, int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, MFICWriteBlock, (int32_t, int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, MFICIncrement, (int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, MFICDecrement, (int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, MFICDuplicate, (int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, CMGetReaderVer, (int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, CMGetSimCardConnectState, (int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, CMSeekSimCard, (int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, CMDisConnectSimCard, (int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, CMGetChallenge, (int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, CMSelectOneCardApp, (int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, CMGetSubAppState, (int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, CMGetBalance, (int32_t, int32_t, int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, CMAPDU, (int32_t, int32_t, int32_t, int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, CTGetReaderAID, (int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, CTSetReaderAID, (int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, CTReaderControl, (int32_t, int32_t, int32_t, int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
