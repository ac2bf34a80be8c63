// The rows of the list interface (IListControl), the name-list counts and the entry conversions
// (list_counts.h). How a row is written: server_call.h.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "common/text_fields.h"
#include "row_texts.h"
#include "rows_shared.h"
#include "server_call.h"

namespace qv::devserver {
namespace {

constexpr int32_t kPage = QV_NAME_LIST_ENTRIES_PER_BLOCK;  // entries per device exchange
// 1,048,576 entries. ReadDeviceListCard tests it after each page, so a device that keeps answering
// with full pages cannot hold the loop forever.
constexpr int32_t kMostEntries = 1 << 20;                  // a read that goes on past this is ended

// What a connection's list downloads have sent since its last ResetDownLoad.
struct DownloadProgress {
  // Grows only after an exchange the device accepted, and carries over from one DownLoadNameList
  // call to the next.
  int32_t sent = 0;
};

template <size_t N>
bool PutField(char (&field)[N], const QString& text) {
  // The text is turned into GBK before it is fitted, so the field's limit counts bytes and not
  // characters; a Chinese character takes two. N comes from the array itself, so the size cannot
  // be passed wrongly.
  return PutWholeFieldText(field, ToGbk(text));
}

template <size_t N>
QString FieldText(const char (&field)[N]) {
  // The qv:: is needed: without it the name would find this template again and not the shared
  // helper.
  return FromGbk(qv::FieldText(field));
}

// "[MaxTotal]=[n],[White]=[n],[Black]=[n],[Charge]=[n],[Remain]=[n]"
QString CountText(const ListCounts& c) {
  // Held at 0 when the lists exceed the capacity: 100 - 70 - 40 gives 0, not -10. Old-protocol
  // counts arrive with capacity 0, so their remainder is 0 too.
  const int32_t remain = std::max(0, c.capacity - c.white - c.black);
  return QStringLiteral("[MaxTotal]=[%1],[White]=[%2],[Black]=[%3],[Charge]=[0],[Remain]=[%4]")
      .arg(c.capacity)
      .arg(c.white)
      .arg(c.black)
      .arg(remain);
}

}  // namespace

// Opens the connection used by the exports that take no handle, from the device's registered link.
// Returns 0 or an error code, so callers can write "if (rc = MakeCurrent(d)) return"; it has to
// run before such an export is called.
int32_t MakeCurrent(const Device& d) {
  if (!d.current_protocol) return kNotMapped;
  // Holds a copy, not a pointer, so the entry stays valid after the loop whatever Devices()
  // returns.
  std::optional<DeviceEntry> entry;
  for (const DeviceEntry& e : Devices())
    if (e.dev_id == d.dev_id) entry = e;
  if (!entry) return kUnknownDevice;
  QvConnectParams params{};
  params.clockId = entry->clock_id;
  switch (entry->link.kind) {
    case DeviceLink::Kind::kSerial:
      params.linkKind = QV_LINK_SERIAL;
      params.comPort = entry->link.com_port;
      params.baudRate = entry->link.baud;
      break;
    case DeviceLink::Kind::kNetwork:
      params.linkKind = QV_LINK_NETWORK;
      // A size equal to the field is refused too. memcpy adds no terminator; the zero after the
      // address comes from params{}, and one byte has to be left for it.
      if (entry->link.address.size() >= sizeof params.address) return kUnknownDevice;
      std::memcpy(params.address, entry->link.address.data(), entry->link.address.size());
      params.netPort = entry->link.port;
      break;
    case DeviceLink::Kind::kUsb:
      params.linkKind = QV_LINK_USB;
      // Replaces the clock_id set above: on USB the link's port number serves as the clock number.
      params.clockId = entry->link.port;
      break;
  }
  return ::ConnectDevice(params) == 0 ? 0 : kOpenFailed;
}

int32_t ReadListCountsOn(const Device& d, ListCounts& counts) {
  if (d.current_protocol) {
    if (const int32_t rc = MakeCurrent(d)) return rc;
    // The device's counters: list state, allowed cards, capacity, black cards, name-list entries.
    int32_t state = 0, allowed = 0, capacity = 0, black = 0, entries = 0;
    const int32_t rc = ::ReadListCardCount(&state, &allowed, &capacity, &black, &entries);
    // White counts both kinds: 30 allowed cards and 12 name-list entries give white 42, while
    // entries keeps the 12 alone for ReadDeviceListCard. counts is left alone on failure.
    if (rc == 0) counts = ListCounts{state, capacity, allowed + entries, black, entries};
    return rc;
  }
  int32_t v[6] = {};
  const int32_t rc = ::ReadDeviceNameListCount(d.handle, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  // Only the third and fourth counters are used. State, capacity and entries are set to 0 on this
  // path, so 0 there does not mean the device reported it.
  if (rc == 0) counts = ListCounts{0, 0, v[2], v[3], 0};
  return rc;
}

int32_t ReadListCardCountOn(const Device& d, int32_t& out_state, int32_t& out_capacity, int32_t& out_white,
                            int32_t& out_black) {
  ListCounts counts;
  const int32_t rc = ReadListCountsOn(d, counts);
  if (rc == 0) {
    out_state = counts.state;
    out_capacity = counts.capacity;
    out_white = counts.white;
    out_black = counts.black;
  }
  return rc;
}

// The caller chooses the export through `read`, so formats with the same call shape share this
// code. Both outputs are set only on success.
int32_t ReadHexFormatOn(const Device& d, HexFormatRead read, int32_t& out_length, QString& out_format) {
  GbkBuffer<kTextOut> text;
  int32_t length = 0;
  const int32_t rc = read(d.handle, &length, text);
  if (rc == 0) {
    out_length = length;
    out_format = QString::fromLatin1(text.get(), static_cast<qsizetype>(text.Length()));
  }
  return rc;
}

bool ToEntry(const TNameList& in, TNameListEntry& out) {
  out = TNameListEntry{};
  out.listtype = in.ListType;
  out.DevId = in.Dev_id;
  out.week = in.Week;
  out.right = in.Right;
  // Without periods the entry has no time restriction; with them the device API derives the bitmap.
  const bool periods = !in.BeginTime.isEmpty();
  // Only BeginTime decides this; an EndTime without it still leaves the entry unrestricted.
  for (int32_t& w : out.TimeBits) w = periods ? 0 : 0xFF;
  // The chain stops at the first field that does not fit, leaving `out` partly filled. A false
  // result therefore means the entry must not be sent.
  return PutField(out.cardno, in.CardNo) && PutField(out.emp_no, in.EmpNo) && PutField(out.emp_name, in.Name) &&
         PutField(out.CustomInfo1, in.CustomInfo1) && PutField(out.CustomInfo2, in.CustomInfo2) &&
         PutField(out.CustomInfo3, in.CustomInfo3) && PutField(out.CustomInfo4, in.CustomInfo4) &&
         PutField(out.password, in.Password) && PutField(out.BeginPass, in.BeginTime) &&
         PutField(out.EndPass, in.EndTime);
}

TNameList FromEntry(const TNameListEntry& in, int32_t dev_id) {
  TNameList out;
  out.ListType = in.listtype;
  out.CardNo = FieldText(in.cardno);
  out.EmpNo = FieldText(in.emp_no);
  out.Name = FieldText(in.emp_name);
  // Taken from the caller, not from in.DevId, so the item carries the id the server knows the
  // device by. TimeBits has no counterpart in TNameList and is dropped.
  out.Dev_id = dev_id;
  out.CustomInfo1 = FieldText(in.CustomInfo1);
  out.CustomInfo2 = FieldText(in.CustomInfo2);
  out.CustomInfo3 = FieldText(in.CustomInfo3);
  out.CustomInfo4 = FieldText(in.CustomInfo4);
  out.Week = in.week;
  out.BeginTime = FieldText(in.BeginPass);
  out.EndTime = FieldText(in.EndPass);
  out.Password = FieldText(in.password);
  out.Right = in.right;
  return out;
}

QV_ROW(IListControl, ClearAllNamelist, (int32_t Dev_id)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::ClearAllNamelist(d.handle)); });
}

QV_ROW(IListControl, DeleteAllAllowedCard, (int32_t Dev_id)) {
  // The delete exports answer true or false and go through Bool; those answering with a number go
  // through Code. Swapping the two would turn success into an error number or the reverse.
  return OnDevice(Dev_id, [&](const Device& d) { return Bool(::DeleteAllAllowedCard(d.handle)); });
}

QV_ROW(IListControl, DeleteAllBlackCard, (int32_t Dev_id)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Bool(::DeleteAllBlackCard(d.handle)); });
}

QV_ROW(IListControl, DeleteAllowedCard, (int32_t Dev_id, const QString& card_no)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Bool(::DeleteAllowedCard(d.handle, ToGbk(card_no).c_str())); });
}

QV_ROW(IListControl, DeleteBlackCard, (int32_t Dev_id, const QString& card_no)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Bool(::DeleteBlackCard(d.handle, ToGbk(card_no).c_str())); });
}

// `reserved` is the device API's all-entries flag (the callers pass 0: one card).
QV_ROW(IListControl, DeleteNameList, (int32_t Dev_id, int32_t list_type, int32_t reserved, const QString& card_no)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    return Bool(::DeleteNameList(d.handle, list_type, reserved, ToGbk(card_no).c_str()));
  });
}

// The first `count` entries of the array, in exchanges of 16; after each exchange the
// connection's sink hears OnAfterDownLoad (entries in this download, entries sent since
// ResetDownLoad) and may stop the rest.
QV_ROW(IListControl, DownLoadNameList, (int32_t Dev_id, int32_t count, INameListArray* names)) {
  if (names == nullptr || count < 1) return BadArgument();
  int32_t held = 0;
  if (!names->Count(held).ok() || count > held) return BadArgument();
  // All items are converted before the first exchange, so one that does not fit refuses the whole
  // download while the device's list is still untouched.
  std::vector<TNameListEntry> entries(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    TNameList item;
    if (!names->GetItem(i, item).ok() || !ToEntry(item, entries[static_cast<size_t>(i)])) return BadArgument();
  }
  auto& progress = Local<DownloadProgress>();
  // Remembered before the loop because progress.sent grows in it; the total reported to the sink
  // has to stay the same throughout.
  const int32_t before = progress.sent;
  return OnDevice(Dev_id, [&](const Device& d) {
    // A count of 40 goes out as 16, 16 and 8.
    for (int32_t at = 0; at < count; at += kPage) {
      const int32_t n = std::min(kPage, count - at);
      const int32_t rc = ::DownLoadNameList(d.handle, n, entries.data() + at);
      // Pages already accepted stay on the device and stay counted in progress.sent.
      if (rc != 0) return Code(rc);
      progress.sent += n;
      bool stop = false;
      // With 20 entries sent earlier and 40 now, the sink hears (60, 36), (60, 52) and (60, 60).
      if (auto* sink = Events()) sink->OnAfterDownLoad(before + count, progress.sent, stop);
      if (stop) break;
    }
    return Code(0);
  });
}

// Lines of "[key]=[value]" pairs joined by CR LF.
QV_ROW(IListControl, DownLoadNameListByString, (int32_t Dev_id, int32_t count, const QString& lines)) {
  return OnDevice(
      Dev_id, [&](const Device& d) { return Code(::DownLoadNameListByString(d.handle, count, ToGbk(lines).c_str())); });
}

// Every entry of the device into the array (emptied first), a page of 16 at a time; after each
// page the connection's sink hears OnReadNameList (entries the device holds, entries read) and
// may end the read, which then succeeds with the entries read so far.
QV_ROW(IListControl, ReadDeviceListCard, (int32_t Dev_id, INameListArray* io_names)) {
  if (io_names == nullptr) return BadArgument();
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    // Comes before Clear, so a device that cannot be reached leaves the caller's array as it was.
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    io_names->Clear();
    ListCounts counts;
    // A failed count does not end the read: the total only serves the progress report, and 0 is
    // replaced there by the entries read.
    const int32_t total = ReadListCountsOn(d, counts) == 0 ? counts.entries : 0;
    int32_t read = 0;
    for (;;) {
      TNameListEntry page[kPage] = {};
      int32_t n = kPage;
      // n carries the page size in and the number of entries out. On failure the pages added
      // before remain in the array.
      if (!::ReadDeviceListCard(d.handle, read, &n, page)) return Bool(false);
      // The returned number indexes page below, so it is held to the array's size.
      n = std::clamp<int32_t>(n, 0, kPage);
      for (int32_t i = 0; i < n; ++i) io_names->Add(FromEntry(page[i], Dev_id));
      read += n;
      bool stop = false;
      if (auto* sink = Events()) sink->OnReadNameList(std::max(total, read), read, stop);
      // A page that is not full marks the end. A list of exactly 32 entries needs a third, empty
      // exchange to show it, and the sink then hears the same position twice.
      if (stop || n < kPage || read >= kMostEntries) break;
    }
    return Code(0);
  });
}

QV_ROW(IListControl, ReadDeviceNameListByString,
       (int32_t Dev_id, int32_t start, QString& out_lines, int32_t& io_count)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    // The extra byte stays outside the size given to strnlen and keeps the buffer terminated even
    // if the export fills the whole text.
    std::vector<char> text(QV_NAME_LIST_TEXT_SIZE + 1, '\0');
    // io_count asks and answers; the local keeps the caller's number unchanged if the call fails.
    int32_t count = io_count;
    const int32_t rc = ::ReadDeviceNameListByString(d.handle, start, &count, text.data());
    if (rc == 0) {
      io_count = count;
      out_lines = FromGbk(std::string_view(text.data(), strnlen(text.data(), QV_NAME_LIST_TEXT_SIZE)));
    }
    return Code(rc);
  });
}

QV_ROW(IListControl, ReadDeviceNameListCount, (int32_t Dev_id, QString& out_counts)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    ListCounts counts;
    const int32_t rc = ReadListCountsOn(d, counts);
    if (rc == 0) out_counts = CountText(counts);
    return Code(rc);
  });
}

QV_ROW(IListControl, ReadListCardCount,
       (int32_t Dev_id, int32_t& out_value, int32_t& out_capacity, int32_t& out_white, int32_t& out_black)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    return Code(ReadListCardCountOn(d, out_value, out_capacity, out_white, out_black));
  });
}

QV_ROW(IListControl, ReadListCardSaveFormat, (int32_t Dev_id, int32_t& out_length, QString& out_format)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    return Code(ReadHexFormatOn(d, ::ReadNameListFormatEx, out_length, out_format));
  });
}

// The connection's download count starts again (the positions OnAfterDownLoad reports).
QV_ROW(IListControl, ResetDownLoad, ()) {
  Local<DownloadProgress>() = DownloadProgress{};
  return Code(0);
}

// The capacity the device took comes back in io_capacity.
QV_ROW(IListControl, SetListCardMaxCount, (int32_t Dev_id, int32_t& io_capacity)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    int32_t capacity = io_capacity;
    // Works on the current connection, not on a handle, and overwrites its argument, hence the
    // MakeCurrent above and the local copy.
    const int32_t rc = ::NewSetListCardMaxCount(&capacity);
    if (rc == 0) io_capacity = capacity;
    return Code(rc);
  });
}

QV_ROW(IListControl, SetListCardSaveFormat, (int32_t Dev_id, const QString& format)) {
  // Checked first, so a text that is not hex is refused before the device is looked up.
  if (!ParseHexText(format)) return BadArgument();
  return OnCurrentProtocol(
      Dev_id, [&](const Device& d) { return Code(::SetNameListFormatEx(d.handle, format.toLatin1().constData())); });
}

}  // namespace qv::devserver
