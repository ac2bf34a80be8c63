// The card-reader exports that take a link: RF-SIM card functions and serial reader commands go
// to the link's old-protocol object with the handle as its port; an unknown handle or a
// current-protocol device gets the row's value without traffic. The reader names of other
// reader families are kept for hosts that link them and answer 0.
#include <cmath>
#include <limits>
#include <string>

#include "export_rows.h"

using namespace qv::deviceapi;

namespace {

// The reply wait of a frame passed over the link.
constexpr int32_t kComCommandTimeoutMs = 1000;
constexpr int32_t kRefused = -1;

std::string TextOf(const QvCountedText* text) {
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

// ---- RF-SIM cards --------------------------------------------------------------------------

QV_LINK_READER_EXPORT(QvBool, SimRequest, (int32_t handle, char* cardId), 0, AsBool(old.SimRequest(handle, cardId)))
QV_LINK_READER_EXPORT(QvBool, SimRequestSN, (int32_t handle, uint8_t* serial), 0,
                      AsBool(old.SimRequestSN(handle, serial)))
QV_LINK_READER_EXPORT(QvBool, SimAuthentication,
                      (int32_t handle, int32_t p1, int32_t p2, int32_t p3, const char* key), 0,
                      AsBool(old.SimAuthentication(handle, p1, p2, p3, key)))
QV_LINK_READER_EXPORT(QvBool, SimGetBlockData, (int32_t handle, int32_t block, char* hex), 0,
                      AsBool(old.SimGetBlockData(handle, block, hex)))
QV_LINK_READER_EXPORT(QvBool, SimSetBlockData, (int32_t handle, int32_t block, const char* hex), 0,
                      AsBool(old.SimSetBlockData(handle, block, hex)))
QV_LINK_READER_EXPORT(QvBool, SimGetAccount,
                      (int32_t handle, int32_t sector, const char* key, char* name, char* cardNumber, double* balance,
                       int32_t* count, char* account),
                      0, AsBool(old.SimGetAccount(handle, sector, key, name, cardNumber, balance, count, account)))
QV_LINK_READER_EXPORT(QvBool, SimSetAccount,
                      (int32_t handle, int32_t sector, const char* key, const char* name, const char* cardNumber,
                       double balance, int32_t count, const char* account),
                      0, AsBool(old.SimSetAccount(handle, sector, key, name, cardNumber, balance, count, account)))
QV_LINK_READER_EXPORT(QvBool, SimClearAccount, (int32_t handle, int32_t sector, const char* key), 0,
                      AsBool(old.SimClearAccount(handle, sector, key)))
QV_LINK_READER_EXPORT(QvBool, SimIncrement, (int32_t handle, int32_t block, double amount), 0,
                      WholeUnits(amount) ? AsBool(old.SimIncrement(handle, block, static_cast<int32_t>(amount))) : 0)
QV_LINK_READER_EXPORT(QvBool, SimDecrement, (int32_t handle, int32_t block, double amount), 0,
                      WholeUnits(amount) ? AsBool(old.SimDecrement(handle, block, static_cast<int32_t>(amount))) : 0)
QV_LINK_READER_EXPORT(QvBool, SimTransfer, (int32_t handle, int32_t block), 0, AsBool(old.SimTransfer(handle, block)))
QV_LINK_READER_EXPORT(QvBool, SimSetCardAB, (int32_t handle, int32_t sector, const char* newKey, const char* oldKey),
                      0, AsBool(old.SimSetCardAB(handle, sector, newKey, oldKey)))

// ---- records and commands over the link ----------------------------------------------------

QV_LINK_READER_EXPORT(int32_t, SDReadAllRecord,
                      (int32_t handle, void* user, QvRecordCallback onRecord, QvStartCallback onStart), kRefused,
                      old.SDReadAllRecord(handle, user, reinterpret_cast<qv::OldRecordCallback>(onRecord),
                                          reinterpret_cast<qv::OldStartCallback>(onStart)))
// The reader command code travels in 16 bits.
QV_LINK_READER_EXPORT(QvBool, SendComUsbCmd,
                      (int32_t handle, const QvCountedText* command, char* replyHex, int32_t code, int32_t value), 0,
                      AsBool(old.SendComUsbCmd(handle, TextOf(command), replyHex, code & 0xFFFF, value)))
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
