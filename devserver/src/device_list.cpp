/*
 * Turns the bytes of a device table into checked entries and back. Load hands the file's bytes to
 * Decode, which picks the encoding from the leading mark, brings each line to UTF-8 and passes the
 * lines to Parse; Parse fills a second list through Add, so a loaded line meets the same checks as
 * an entry added singly. Save goes the other way through Format and Encode, in the encoding the
 * last accepted Decode stored. The list takes no lock, so callers that share one between threads
 * must serialize their calls.
 */
#include "devserver/device_list.h"

#include <QByteArrayView>
#include <algorithm>
#include <charconv>

#include "controls/device_table.h"
#include "platform/file_io.h"
#include "text/gbk_text.h"
#include "text/text_file.h"

namespace qv::devserver {

namespace {

// The name limit and the controls' record field must change together: 46 bytes and the closing NUL
// fill its 47 bytes.
static_assert(DeviceList::kNameBytes + 1 == size_t{controls::kDeviceRecordNameBytes});

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// GBK uses no byte 0xFF, so neither UTF-16 mark can begin a GBK table.
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";
// A UTF-8 character is at most 4 bytes and at least 1 in GBK ('?' for what GBK lacks): a longer
// name never fits.
constexpr size_t kNameUtf8Bytes = DeviceList::kNameBytes * 4;

DeviceListError ErrorOf(platform::FileError error) {
  switch (error) {
    case platform::FileError::kNone: return DeviceListError::kNone;
    case platform::FileError::kFolder: return DeviceListError::kFolder;
    case platform::FileError::kNotAFile: return DeviceListError::kNotAFile;
    case platform::FileError::kTooLarge: return DeviceListError::kTooLarge;
    case platform::FileError::kNoSpace: return DeviceListError::kDiskFull;
    case platform::FileError::kLocked: return DeviceListError::kLocked;
    // A missing file counts as unreadable here; a caller that takes it for an empty table has to
    // tell the two apart itself.
    case platform::FileError::kMissing:
    case platform::FileError::kNoAccess:
    case platform::FileError::kRead:
      return DeviceListError::kUnreadable;
    case platform::FileError::kWrite: return DeviceListError::kUnwritable;
  }
  return DeviceListError::kUnreadable;
}

// Keeps empty parts, so n separators give n + 1 parts: "1||usb 1|0" still has four fields, the
// name empty. The parts are views into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string_view Trim(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.remove_suffix(1);
  return t;
}

// The digits must reach the end of the trimmed text: "12x", "+5" and an empty field give nullopt.
// "-3" is a number here; each caller checks its own range.
std::optional<int64_t> Number(std::string_view t) {
  t = Trim(t);
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

bool DottedIpv4(std::string_view t) {
  const auto parts = Split(t, '.');
  if (parts.size() != 4) return false;
  for (std::string_view p : parts) {
    if (p.empty() || p.size() > 3 || !std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    // The test above leaves one to three digits, so Number has a value to dereference; "256" fails
    // here.
    if (*Number(p) > 255) return false;
  }
  return true;
}

// Looks only at the fields the link's kind uses; what the others hold is ignored.
bool LinkValid(const DeviceLink& l) {
  switch (l.kind) {
    case DeviceLink::Kind::kSerial:
      return l.com_port >= 1 && l.com_port <= 255 && l.baud > 0;
    case DeviceLink::Kind::kNetwork:
      return DottedIpv4(l.address) && l.port >= 1 && l.port <= 65535;
    case DeviceLink::Kind::kUsb:
      return l.port >= 0 && l.port <= 255;
  }
  return false;
}

// Dropping the empty parts lets several spaces stand between words: "com  1 9600" gives three. A
// tab inside the text does not separate words.
std::vector<std::string_view> Words(std::string_view t) {
  std::vector<std::string_view> words;
  for (std::string_view w : Split(Trim(t), ' '))
    if (!w.empty()) words.push_back(w);
  return words;
}

}  // namespace

// The COM port alone: one port is one line whatever speed an entry gives it.
std::string DeviceLink::Key() const {
  // "com 1 9600" and "com 1 19200" both give "com 1", so their devices share the line.
  return kind == Kind::kSerial ? "com " + std::to_string(com_port) : Text();
}

// This wording is what Format writes and Parse reads back, and for network and USB links it is
// also the key, so a change here touches all three.
std::string DeviceLink::Text() const {
  switch (kind) {
    case Kind::kSerial:
      return "com " + std::to_string(com_port) + " " + std::to_string(baud);
    case Kind::kNetwork:
      return "udp " + address + " " + std::to_string(port);
    case Kind::kUsb:
      return "usb " + std::to_string(port);
  }
  return {};
}

std::optional<DeviceLink> DeviceLink::Parse(std::string_view text) {
  const auto w = Words(text);
  if (w.empty()) return std::nullopt;
  DeviceLink l;
  // Number reads 64 bits, and the range test comes before the cast, so 4294967297 is refused
  // instead of wrapping to 1. The index is not checked: the word count must be tested before a
  // call.
  auto int_at = [&](size_t i) -> std::optional<int32_t> {
    auto n = Number(w[i]);
    if (!n || *n < INT32_MIN || *n > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(*n);
  };
  if (w[0] == "com" && w.size() == 3) {
    auto port = int_at(1), baud = int_at(2);
    if (!port || !baud) return std::nullopt;
    l.kind = Kind::kSerial;
    l.com_port = *port;
    l.baud = *baud;
  } else if (w[0] == "udp" && w.size() == 3) {
    auto port = int_at(2);
    if (!port) return std::nullopt;
    l.kind = Kind::kNetwork;
    l.address = std::string(w[1]);
    l.port = *port;
  } else if (w[0] == "usb" && w.size() == 2) {
    auto number = int_at(1);
    if (!number) return std::nullopt;
    l.kind = Kind::kUsb;
    l.port = *number;
  } else {
    return std::nullopt;
  }
  // The words only had to be readable so far; "com 0 9600" gets this far and is refused for its
  // port.
  if (!LinkValid(l)) return std::nullopt;
  return l;
}

const char* DeviceListErrorText(DeviceListError error) {
  switch (error) {
    case DeviceListError::kNone: return "ok";
    case DeviceListError::kBadId: return "the device id must be 1 or more";
    case DeviceListError::kDuplicateId: return "the device id is in use";
    case DeviceListError::kUnknownId: return "no device has this id";
    case DeviceListError::kBadName: return "the name must not hold '|' or a line break";
    case DeviceListError::kBadLink: return "the link must read \"com PORT BAUD\", \"udp ADDRESS PORT\" or \"usb NUMBER\"";
    case DeviceListError::kBadClockId: return "the clock id must be 0 to 65535";
    case DeviceListError::kFull: return "the table holds 256 devices already";
    case DeviceListError::kUnreadable: return "the device table could not be read";
    case DeviceListError::kUnwritable: return "the device table could not be written; the file on disk is unchanged";
    case DeviceListError::kBadLine: return "a device line must read Dev_id|name|link|clock id";
    case DeviceListError::kNameTooLong: return "the name must fit 46 bytes in GBK (23 Chinese characters)";
    case DeviceListError::kNotText:
      return "the line is not GBK text (a UTF-8 file must start with its byte-order mark)";
    case DeviceListError::kUtf16: return "the device table is UTF-16 text; save it as GBK or as UTF-8";
    case DeviceListError::kFolder: return "the device table path names a folder";
    case DeviceListError::kNotAFile: return "the device table path names a device or a pipe, not a file";
    case DeviceListError::kTooLarge: return "the device table file is larger than 1 MiB";
    case DeviceListError::kDiskFull: return "the disk is full; the device table on disk is unchanged";
    case DeviceListError::kLocked: return "another program keeps the device table locked; try again";
  }
  return "";
}

DeviceListError DeviceList::Check(const DeviceEntry& e) {
  if (e.dev_id < 1) return DeviceListError::kBadId;
  // Any of these characters would break the saved line into more fields or lines than Parse
  // expects.
  if (e.name.contains(QLatin1Char('|')) || e.name.contains(QLatin1Char('\n')) || e.name.contains(QLatin1Char('\r')))
    return DeviceListError::kBadName;
  // The first test spares the conversion for a name that cannot fit: 185 UTF-16 units are at least
  // 93 characters, each at least one byte in GBK. GbkFits then decides on the exact length.
  if (static_cast<size_t>(e.name.size()) > kNameUtf8Bytes || !text::GbkFits(e.name.toStdString(), kNameBytes))
    return DeviceListError::kNameTooLong;
  if (!LinkValid(e.link)) return DeviceListError::kBadLink;
  if (e.clock_id < 0 || e.clock_id > 65535) return DeviceListError::kBadClockId;
  return DeviceListError::kNone;
}

// Gives a copy, so changing the result leaves the table as it is.
std::optional<DeviceEntry> DeviceList::Find(int32_t dev_id) const {
  for (const DeviceEntry& e : entries_)
    if (e.dev_id == dev_id) return e;
  return std::nullopt;
}

// The list changes only after the last test. An id in use is reported before a full table, so
// adding a known id to 256 devices gives kDuplicateId, not kFull.
DeviceListError DeviceList::Add(const DeviceEntry& entry) {
  if (auto error = Check(entry); error != DeviceListError::kNone) return error;
  if (Find(entry.dev_id)) return DeviceListError::kDuplicateId;
  if (entries_.size() >= kCapacity) return DeviceListError::kFull;
  entries_.push_back(entry);
  return DeviceListError::kNone;
}

// The entry keeps its place in the file order. The id is the search key, so an entry cannot be
// given a new id this way.
DeviceListError DeviceList::Change(const DeviceEntry& entry) {
  if (auto error = Check(entry); error != DeviceListError::kNone) return error;
  for (DeviceEntry& e : entries_) {
    if (e.dev_id == entry.dev_id) {
      e = entry;
      return DeviceListError::kNone;
    }
  }
  return DeviceListError::kUnknownId;
}

DeviceListError DeviceList::Remove(int32_t dev_id) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const DeviceEntry& e) { return e.dev_id == dev_id; });
  if (it == entries_.end()) return DeviceListError::kUnknownId;
  // Later entries move up by one, so references into Entries() from this position on no longer
  // hold.
  entries_.erase(it);
  return DeviceListError::kNone;
}

DeviceListError DeviceList::Parse(const std::vector<std::string>& lines, int* bad_line) {
  // Lines collect in a separate list that replaces entries_ only after the last one passed; a
  // refusal halfway leaves the table in use untouched.
  DeviceList parsed;
  int number = 0;
  for (const std::string& raw : lines) {
    ++number;
    const std::string_view line = Trim(raw);
    // Skipped lines have already been counted, so the reported number matches the file. Their text
    // is not kept: Format writes its own heading and the entries only.
    if (line.empty() || line.front() == '#') continue;
    const auto fields = Split(line, '|');
    // Stands for a line without exactly four fields, such as "1|Desk reader|usb 1"; with four
    // fields a branch below replaces it.
    DeviceListError error = DeviceListError::kBadLine;
    if (fields.size() == 4) {
      const auto id = Number(fields[0]);
      const auto link = DeviceLink::Parse(fields[2]);
      const auto clock = Number(fields[3]);
      if (!id || *id < 1 || *id > INT32_MAX) {
        error = DeviceListError::kBadId;
      } else if (!link) {
        error = DeviceListError::kBadLink;
      } else if (!clock || *clock < 0 || *clock > 65535) {
        error = DeviceListError::kBadClockId;
      } else if (Trim(fields[1]).size() > kNameUtf8Bytes) {
        error = DeviceListError::kNameTooLong;
      } else {
        DeviceEntry e;
        e.dev_id = static_cast<int32_t>(*id);
        const std::string_view name = Trim(fields[1]);
        e.name = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        e.link = *link;
        e.clock_id = static_cast<int32_t>(*clock);
        // Add makes the remaining checks: a repeated id, a 257th device or a name too long in GBK
        // is reported with this line's number.
        error = parsed.Add(e);
      }
    }
    if (error != DeviceListError::kNone) {
      // Written only on a refusal; after a success the caller's variable holds what it held
      // before.
      if (bad_line != nullptr) *bad_line = number;
      return error;
    }
  }
  entries_ = std::move(parsed.entries_);
  return DeviceListError::kNone;
}

std::vector<std::string> DeviceList::Format() const {
  // The leading '#' makes Parse skip this heading when the table is read back.
  std::vector<std::string> lines{"# Dev_id|name|link|clock id"};
  for (const DeviceEntry& e : entries_)
    lines.push_back(std::to_string(e.dev_id) + "|" + e.name.toStdString() + "|" + e.link.Text() + "|" +
                    std::to_string(e.clock_id));
  return lines;
}

DeviceListError DeviceList::Decode(std::string_view bytes, int* bad_line) {
  auto refuse = [bad_line](DeviceListError error, int line) {
    if (bad_line != nullptr) *bad_line = line;
    return error;
  };
  if (bytes.starts_with(kUtf16LittleMark) || bytes.starts_with(kUtf16BigMark)) return refuse(DeviceListError::kUtf16, 1);
  const Encoding encoding = bytes.starts_with(kUtf8Mark) ? Encoding::kUtf8WithMark : Encoding::kGbk;
  // Left in place, the mark would become part of the first line, and a heading there would no
  // longer start with '#'.
  if (encoding == Encoding::kUtf8WithMark) bytes.remove_prefix(kUtf8Mark.size());
  std::vector<std::string> lines;
  int number = 0;
  for (std::string_view raw : text::SplitTextLines(bytes)) {
    ++number;
    std::string line = encoding == Encoding::kGbk ? text::FromGbk(raw) : std::string(raw);
    // Bytes that are not text in the file's encoding would come back changed in a saved table.
    const std::string_view content = Trim(line);
    const bool comment = content.empty() || content.front() == '#';
    const bool is_text = encoding == Encoding::kGbk ? !text::HoldsUndefinedGbk(line)
                                                 : QByteArrayView(raw.data(), static_cast<qsizetype>(raw.size())).isValidUtf8();
    // Comments may hold undecodable bytes, since they are never saved back.
    if (!comment && !is_text) return refuse(DeviceListError::kNotText, number);
    // Comments and empty lines are passed on too, so that Parse counts the same line numbers as
    // this loop.
    lines.push_back(std::move(line));
  }
  const DeviceListError error = Parse(lines, bad_line);
  // Set only after Parse accepted the lines, so a refused file does not change the encoding of the
  // next Save.
  if (error == DeviceListError::kNone) encoding_ = encoding;
  return error;
}

std::string DeviceList::Encode() const {
  // Writing the mark again makes the next Decode choose UTF-8 for this file.
  std::string bytes = encoding_ == Encoding::kUtf8WithMark ? std::string(kUtf8Mark) : std::string();
  for (const std::string& line : Format()) {
    bytes += encoding_ == Encoding::kGbk ? text::ToGbk(line) : line;
    bytes += "\r\n";
  }
  return bytes;
}

DeviceListError DeviceList::Load(const std::filesystem::path& file, int* line) {
  std::string bytes;
  if (const platform::FileError error = platform::ReadWholeFile(file, kMaxFileBytes, bytes);
      error != platform::FileError::kNone) {
    if (line != nullptr) *line = 0;
    return ErrorOf(error);
  }
  return Decode(bytes, line);
}

DeviceListError DeviceList::Save(const std::filesystem::path& file) const {
  const DeviceListError error = ErrorOf(platform::ReplaceWholeFile(file, Encode()));
  // ErrorOf folds a missing path, denied access and a read failure into kUnreadable; when saving,
  // these mean that the table was not written.
  return error == DeviceListError::kUnreadable ? DeviceListError::kUnwritable : error;
}

}  // namespace qv::devserver
