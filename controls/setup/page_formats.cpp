/*
 * Translates between the check boxes and length combos of two sheets and the byte formats the
 * device holds. Attaching a sheet builds a page object, owned by the Qt sheet, and registers its
 * reads and writes as steps. A read turns the device's text into bytes, looks each byte up in
 * shared field tables and sets the matching widgets; a write walks the widgets in a fixed order
 * and sends the text. Both remember the text in the control's cache after success, which lets a
 * later write of the same text end early. The storage formats are changed only while the device
 * reports no uncollected records or no list entries.
 */
#include "setup/page_formats.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <vector>

#include "controls/control_helpers.h"
#include "controls/forms.h"
#include "controls/server_wrappers.h"
#include "setup/fdevsetup.h"
#include "setup/setup_pages.h"

namespace qv::controls {

// Time, the three inputs, reader, service and record index have no pair here, nor do the return
// group's own year, second and card result boxes, so those can be checked freely.
const ReturnCoupling kReturnCouplings[9] = {
    {"cbReturnCardNo", "cbSaveCardNO"},       {"cbReturnEmpID", "CB_empno"},
    {"cbReturnEmpName", "CB_name"},           {"cbReturnCustoms1", "cbSaveCustom1"},
    {"cbReturnCustoms2", "cbSaveCustom2"},    {"cbReturnCustoms3", "cbSaveCustom3"},
    {"cbReturnCustoms4", "cbSaveCustom4"},    {"cbReturnDeviceID", "cbSaveDeviceID"},
    {"cbReturnFiglt", "cbSaveFlight"},
};

// The cast to unsigned char matters: a signed 0x84 would be widened to a negative int and print as
// "ffffff84". Bytes 06 84 00 give "06 84 00 ", with the last blank kept so that each byte takes
// exactly three characters.
QString FormatText(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size() * 3);
  for (char b : bytes) text += QString::asprintf("%.2x ", static_cast<unsigned char>(b));
  return text;
}

std::optional<QByteArray> FormatBytes(const QString& text) {
  // The padding lets a text without its last blank pass: "06 84" has five characters, gets one
  // blank and splits into "06 " and "84 ". An empty text needs none and gives an empty array, not
  // nullopt.
  QString padded = text;
  while (padded.size() % 3 != 0) padded += QLatin1Char(' ');
  if (padded.size() / 3 > kMaxFormatBytes) return std::nullopt;
  QByteArray bytes;
  bytes.reserve(padded.size() / 3);
  for (qsizetype i = 0; i < padded.size(); i += 3) {
    const QString group = padded.mid(i, 3);
    const QString digits = group.trimmed();
    // Digits must stand at the start of their group. "6  " is read as 6, while " 6 " fails the
    // startsWith test, "123" is too long and three blanks leave nothing. One bad group rejects the
    // whole text, so no partial format reaches the widgets.
    if (digits.isEmpty() || digits.size() > 2 || !group.startsWith(digits)) return std::nullopt;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    bytes += static_cast<char>(value);
  }
  return bytes;
}

namespace {

constexpr int32_t kFailed = -1;
constexpr char kCardResultFirst = 6;
// First byte of each written list format. It lies below the ranges of the length fields and
// differs from kTimeControlCode, so a read passes over it.
constexpr char kListMark = 16;
constexpr int kTimeControlCode = 17;

// A field of variable length: its code is the base plus the length.
struct LengthField {
  const char* caption;
  // The code is base + length, so card number with length 4 is 0x80 + 4 = 0x84. From employee
  // number on, each base is 16 above the last, which leaves room for lengths 1 to 16 without
  // overlap.
  int base;
  // A minimum of 1 keeps the base itself out of the field's range. 159 is therefore employee
  // number with length 16 (143 + 16), and name begins at 160.
  int min_length;
  int max_length;
  int default_length;
  const char* save_box;
  const char* save_length;
  const char* return_box;  // uses the save page's length
  const char* list_box;
  const char* list_length;
};
constexpr LengthField kCard{"卡号", 0x80, 2, 5, 4, "cbSaveCardNO", "CBcardlen", "cbReturnCardNo", "cbLCCardNO", "CBcardnolen"};
constexpr LengthField kEmp{"工号", 143, 1, 16, 8, "CB_empno", "CBempnolen", "cbReturnEmpID", "cbLCEmpNO", "CB_cardemplen"};
constexpr LengthField kName{"姓名", 159, 1, 16, 8, "CB_name", "CBnamelen", "cbReturnEmpName", "cbLCEmpName", "CBcardnamelen"};
constexpr LengthField kCustoms[4] = {
    {"自定义1", 175, 1, 16, 8, "cbSaveCustom1", "cbCustom1len", "cbReturnCustoms1", "cbListCardCustoms1", "cbListCardCustoms1Len"},
    {"自定义2", 191, 1, 16, 8, "cbSaveCustom2", "cbCustom2len", "cbReturnCustoms2", "cbListCardCustoms2", "cbListCardCustoms2Len"},
    {"自定义3", 207, 1, 16, 8, "cbSaveCustom3", "cbCustom3len", "cbReturnCustoms3", "cbListCardCustoms3", "cbListCardCustoms3Len"},
    {"自定义4", 223, 1, 16, 8, "cbSaveCustom4", "cbCustom4len", "cbReturnCustoms4", "cbListCardCustoms4", "cbListCardCustoms4Len"},
};
// The length fields in the order the pages show them.
const LengthField* const kLengthFields[] = {&kCard, &kEmp, &kName, &kCustoms[0], &kCustoms[1], &kCustoms[2], &kCustoms[3]};

// A field of one code, on the save and the return page.
struct PlainField {
  const char* caption;
  // Must stay outside the ranges of the length fields: the record reads try those first and would
  // take such a code for a field with a length.
  int code;
  const char* save_box;
  const char* return_box;
};
constexpr PlainField kTime{"时间", 3, "cbSaveTime", "cbReturnTime"};
constexpr PlainField kDeviceId{"机号", 5, "cbSaveDeviceID", "cbReturnDeviceID"};
constexpr PlainField kShift{"班次", 7, "cbSaveFlight", "cbReturnFiglt"};
constexpr PlainField kInputs[3] = {{"外部输入1", 48, "cbSaveInput1", "cbReturnInput1"},
                                   {"外部输入2", 49, "cbSaveInput2", "cbReturnInput2"},
                                   {"外部输入3", 50, "cbSaveInput3", "cbReturnInput3"}};
constexpr PlainField kReader{"读头号", 66, "cbSaveReader", "cbReturnReader"};
constexpr PlainField kService{"服务评价", 54, "cbSaveService", "cbReturnService"};
constexpr PlainField kRecordIndex{"记录序号", 23, "cbSaveRecordIndex", "cbReturnRecordIndex"};
const PlainField* const kPlainFields[] = {&kTime, &kDeviceId, &kShift, &kInputs[0], &kInputs[1],
                                          &kInputs[2], &kReader, &kService, &kRecordIndex};
// The return page's own fields.
constexpr int kYearShortCode = 1;  // CByearlen item 0 ("2"); item 1 ("4") is code 2
constexpr int kSecondsCode = 4;
constexpr int kCardResultCode = 6;

QString Name(const char* name) { return QString::fromLatin1(name); }

// Key and caption are both the length, so the combo's key can be added to the base without a
// lookup.
PickList LengthPicks(const LengthField& field) {
  PickList picks;
  for (int n = field.min_length; n <= field.max_length; ++n) picks.push_back({n, QString::number(n)});
  return picks;
}

QWidget* LengthCombo(const LengthField& field, const char* name, QWidget* parent) {
  QWidget* combo = MakeWidget(WidgetSpec(Name(name), WidgetKind::kComboKey).Picks(LengthPicks(field)), parent);
  // Preselected so that a box checked before any read already has a usable length.
  SetWidgetValue(combo, WidgetKind::kComboKey, field.default_length);
  combo->setMaximumWidth(64);
  return combo;
}

QCheckBox* Box(const char* name, const QString& caption, QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(Name(name));
  return box;
}

// The walks and builds of one sheet on its widgets.
class FormatSheet : public QObject {
 public:
  // The sheet is the QObject parent and deletes this object with itself. Only the control and the
  // sheet are kept; the SetupSheet reference is not used after construction.
  explicit FormatSheet(SetupSheet& setup) : QObject(setup.sheet()), control_(setup.control()), sheet_(setup.sheet()) {}

 protected:
  // The name must be that of a check box already built on this sheet, since the found pointer is
  // used without a test. The same holds for the combos in Length.
  bool Checked(const char* name) const { return Find<QCheckBox>(name)->isChecked(); }
  void Check(const char* name, bool on = true) const { Find<QCheckBox>(name)->setChecked(on); }
  int Length(const char* combo) const { return WidgetValue(Find<QComboBox>(combo), WidgetKind::kComboKey).toInt(); }
  void SetLength(const char* combo, int length) const {
    SetWidgetValue(Find<QComboBox>(combo), WidgetKind::kComboKey, length);
  }
  // Length combos keep their values. setChecked does not emit clicked, so the handlers that couple
  // return and store boxes stay quiet during a read.
  void UncheckAll(QWidget* group) const {
    for (QCheckBox* box : group->findChildren<QCheckBox*>()) box->setChecked(false);
  }
  template <class W>
  W* Find(const char* name) const {
    return qobject_cast<W*>(FindWidget(sheet_, Name(name)));
  }
  // The length field whose codes hold `code`, else nullptr.
  static const LengthField* LengthFieldOf(int code) {
    // The ranges do not overlap, so the order of the table does not matter. 151 falls in 144-159
    // and gives employee number, whose length is then 151 - 143 = 8.
    for (const LengthField* f : kLengthFields)
      if (code >= f->base + f->min_length && code <= f->base + f->max_length) return f;
    return nullptr;
  }
  // A length field and its length as a record format holds them: the fields' own codes, and
  // 240-255 for custom field 4 with lengths 1-16 (the device's second range for it).
  struct FieldLength {
    // Null when the code belongs to no length field; callers test this before they use the length.
    const LengthField* field = nullptr;
    int length = 0;
  };
  static FieldLength RecordLengthOf(int code) {
    // Both ranges lead to custom field 4: 231 is 223 + 8 and gives length 8, 245 is 239 + 6 and
    // gives length 6. Writes use the first range only, so a format read with 245 is written back
    // as 229.
    if (code >= kCustom4SecondBase + 1 && code <= kCustom4SecondBase + 16) return {&kCustoms[3], code - kCustom4SecondBase};
    if (const LengthField* f = LengthFieldOf(code)) return {f, code - f->base};
    return {};
  }
  static constexpr int kCustom4SecondBase = 239;
  // Reads a format with `read`; on success remembers its text under `key` and gives the bytes.
  // A text that is no format fails the step with -1.
  template <class Read>
  CallResult ReadFormat(const QString& key, Read read, QByteArray& bytes) {
    // The length the device reports is taken because the call needs it, but the bytes come from
    // the text alone.
    int32_t length = 0;
    QString text;
    const CallResult call = read(length, text);
    // On failure neither the cache nor the caller's bytes are touched, so the last good text stays
    // the one that writes are compared with.
    if (!call.ok()) return call;
    const std::optional<QByteArray> got = FormatBytes(text);
    if (!got) return CallResult::Code(kFailed);
    // Remembered only after the text has parsed, and as the device sent it, not rebuilt from the
    // bytes.
    control_.cache().Remember(key, text);
    bytes = *got;
    return call;
  }

  // The control: the attach's SetupSheet lives only while the sheet is attached.
  TFDevSetup& control_;
  QWidget* sheet_;
};

// Both formats share one sheet because the return group has no field length combos: WriteReturn
// takes the lengths from the combos of the storage group.
class RecordFormatSheet final : public FormatSheet {
 public:
  explicit RecordFormatSheet(SetupSheet& setup) : FormatSheet(setup) {
    auto* layout = new QHBoxLayout(sheet_);
    layout->setContentsMargins(10, 10, 10, 10);
    save_ = new QGroupBox(QStringLiteral("记录存储格式"), sheet_);
    save_->setObjectName(QStringLiteral("gbRecordSave"));
    ret_ = new QGroupBox(QStringLiteral("记录返回格式"), sheet_);
    ret_->setObjectName(QStringLiteral("gbRecordReturn"));
    layout->addWidget(save_);
    layout->addWidget(ret_);
    layout->addStretch(1);

    auto* save_grid = new QGridLayout(save_);
    auto* ret_grid = new QGridLayout(ret_);
    int row = 0;
    for (const LengthField* f : kLengthFields) {
      save_grid->addWidget(Box(f->save_box, QString::fromUtf8(f->caption), save_), row, 0);
      save_grid->addWidget(LengthCombo(*f, f->save_length, save_), row, 1);
      ++row;
    }
    for (const PlainField* f : kPlainFields) save_grid->addWidget(Box(f->save_box, QString::fromUtf8(f->caption), save_), row++, 0);
    save_grid->setRowStretch(row, 1);

    row = 0;
    for (const LengthField* f : kLengthFields) ret_grid->addWidget(Box(f->return_box, QString::fromUtf8(f->caption), ret_), row++, 0);
    for (const PlainField* f : kPlainFields) ret_grid->addWidget(Box(f->return_box, QString::fromUtf8(f->caption), ret_), row++, 0);
    ret_grid->addWidget(Box("cbReturnYear", QStringLiteral("年"), ret_), row, 0);
    QWidget* year = MakeWidget(WidgetSpec(QStringLiteral("CByearlen"), WidgetKind::kComboIndex)
                                   .Picks({{0, QStringLiteral("2")}, {1, QStringLiteral("4")}}),
                               ret_);
    // Item 1 is the four-digit year, which WriteReturn sends as code 2.
    SetWidgetValue(year, WidgetKind::kComboIndex, 1);
    year->setMaximumWidth(64);
    ret_grid->addWidget(year, row++, 1);
    ret_grid->addWidget(Box("cbReturnSecond", QStringLiteral("秒"), ret_), row++, 0);
    ret_grid->addWidget(Box("cbReturnCardResult", QStringLiteral("打卡结果"), ret_), row++, 0);
    ret_grid->setRowStretch(row, 1);

    // A field is returned only when it is stored: a return box checked while its store box is
    // not is cleared again.
    for (const ReturnCoupling& pair : kReturnCouplings) {
      // Looked up by name, so the boxes of both groups must exist before this loop. The handler
      // keeps the pointers, which stay good as long as the sheet's children do.
      QCheckBox* ret = Find<QCheckBox>(pair.return_box);
      QCheckBox* store = Find<QCheckBox>(pair.store_box);
      // clicked comes from the user, not from setChecked. A read can therefore show whatever the
      // device holds, and clearing the box here does not call the handler again.
      ConnectHandler(ret, &QCheckBox::clicked, this, Name(pair.return_box) + QStringLiteral("Click"), [ret, store] {
        if (!store->isChecked()) ret->setChecked(false);
      });
    }
  }

  CallResult ReadSave() {
    // Cleared before the device is asked, so after a failed read no storage box is checked.
    UncheckAll(save_);
    QByteArray bytes;
    const CallResult call = ReadFormat(
        QStringLiteral("RecordSaveFormat"),
        [this](int32_t& length, QString& text) {
          return control_.server().Data.ReadRecordSaveFormat(control_.devId(), length, text);
        },
        bytes);
    if (!call.ok()) return call;
    for (char b : bytes) {
      // Without the unsigned cast a code from 0x80 up would be negative where char is signed and
      // match no length field.
      const int code = static_cast<unsigned char>(b);
      // For bytes 06 03 84 00 the 6 has no box in this group and is skipped, 3 checks cbSaveTime,
      // 0x84 checks cbSaveCardNO and sets length 4, and the final 0 matches nothing.
      if (const FieldLength sized = RecordLengthOf(code); sized.field != nullptr) {
        Check(sized.field->save_box);
        SetLength(sized.field->save_length, sized.length);
        continue;
      }
      for (const PlainField* f : kPlainFields)
        if (f->code == code) Check(f->save_box);
    }
    return call;
  }

  CallResult WriteSave() {
    int32_t count = 0;
    int32_t uncollected = 0;
    // The count is asked for first, but its outcome is judged only once the text is known to
    // differ from the remembered one.
    const int32_t count_code = StepCode(control_.server().Data.ReadRecordCount(control_.devId(), count, uncollected), kFailed);
    QByteArray bytes(1, kCardResultFirst);
    auto plain = [&](const PlainField& f) {
      if (Checked(f.save_box)) bytes += static_cast<char>(f.code);
    };
    auto sized = [&](const LengthField& f) {
      if (Checked(f.save_box)) bytes += static_cast<char>(f.base + Length(f.save_length));
    };
    // The order from here on is part of the format, and the cache compares whole texts, so moving
    // a line makes an unchanged setting look changed. Time, card number with length 4 and employee
    // number with length 8 give "06 03 84 97 00 ".
    plain(kTime);
    plain(kDeviceId);
    plain(kShift);
    sized(kCard);
    sized(kEmp);
    for (const PlainField& f : kInputs) plain(f);
    sized(kName);
    for (const LengthField& f : kCustoms) sized(f);
    plain(kReader);
    plain(kService);
    plain(kRecordIndex);
    bytes += '\0';
    const QString text = FormatText(bytes);
    const QString key = QStringLiteral("RecordSaveFormat");
    // An unchanged format succeeds here even if the count failed or uncollected records exist,
    // since nothing is going to be set.
    if (control_.cache().IsUnchanged(key, text)) return CallResult::Code(0);
    if (count_code != 0) return CallResult::Code(kFailed);
    // Records still waiting to be collected block the change: the user is told to clear them and
    // the step fails without a set call.
    if (uncollected > 0) {
      ShowMsg(control_.ui(), QStringLiteral("请清空记录后,再进行记录存储格式设置!"), QStringLiteral("ERR"));
      return CallResult::Code(kFailed);
    }
    const CallResult call = control_.server().Data.SetRecordSaveFormat(control_.devId(), text);
    // A raised set answers with the record count's code.
    if (call.raised()) return CallResult::Code(count_code);
    // A refused text is not remembered, so the next write tries it again.
    if (call.ok()) control_.cache().Remember(key, text);
    return call;
  }

  CallResult ReadReturn() {
    QByteArray bytes;
    const CallResult call = ReadFormat(
        QStringLiteral("RecordReturnFormat"),
        [this](int32_t& length, QString& text) {
          return control_.server().Data.ReadRecordReturnFormat(control_.devId(), length, text);
        },
        bytes);
    if (!call.ok()) return call;
    // Cleared only after a good read, so a failed one leaves the user's choices in place.
    UncheckAll(ret_);
    for (char b : bytes) {
      const int code = static_cast<unsigned char>(b);
      if (code == kYearShortCode || code == kYearShortCode + 1) {
        Check("cbReturnYear");
        // Code 1 selects item 0 (two digits), code 2 item 1 (four digits).
        SetWidgetValue(FindWidget(sheet_, QStringLiteral("CByearlen")), WidgetKind::kComboIndex, code - kYearShortCode);
      } else if (code == kSecondsCode) {
        Check("cbReturnSecond");
      } else if (code == kCardResultCode) {
        Check("cbReturnCardResult");
      } else if (const FieldLength sized = RecordLengthOf(code); sized.field != nullptr) {
        // The length is dropped: this group has no combo for it, and the storage group's combos
        // are not to be changed by the return format.
        Check(sized.field->return_box);
      } else {
        for (const PlainField* p : kPlainFields)
          if (p->code == code) Check(p->return_box);
      }
    }
    return call;
  }

  CallResult WriteReturn() {
    QByteArray bytes;
    auto plain = [&](const PlainField& f) {
      if (Checked(f.return_box)) bytes += static_cast<char>(f.code);
    };
    auto single = [&](const char* box, int code) {
      if (Checked(box)) bytes += static_cast<char>(code);
    };
    // The length comes from the storage combo whether or not the storage box is checked, so both
    // formats name a field with the same length.
    for (const LengthField* f : kLengthFields)
      if (Checked(f->return_box)) bytes += static_cast<char>(f->base + Length(f->save_length));
    plain(kTime);
    plain(kDeviceId);
    // No year length chosen counts as the first item ("2").
    const int year_item = std::max(0, WidgetValue(FindWidget(sheet_, QStringLiteral("CByearlen")), WidgetKind::kComboIndex).toInt());
    single("cbReturnYear", kYearShortCode + year_item);
    plain(kShift);
    single("cbReturnSecond", kSecondsCode);
    single("cbReturnCardResult", kCardResultCode);
    for (const PlainField& f : kInputs) plain(f);
    plain(kReader);
    plain(kService);
    plain(kRecordIndex);
    // There is no leading mark as in the storage format, so with nothing checked the text is just
    // "00 ". Card number of length 4, time and a four-digit year give "84 03 02 00 ".
    bytes += '\0';
    const QString text = FormatText(bytes);
    const QString key = QStringLiteral("RecordReturnFormat");
    if (control_.cache().IsUnchanged(key, text)) return CallResult::Code(0);
    // Sent without looking at the record count, unlike the storage format.
    const CallResult call = control_.server().Data.SetRecordReturnFormat(control_.devId(), text);
    if (call.ok()) control_.cache().Remember(key, text);
    return call;
  }

 private:
  QGroupBox* save_;
  QGroupBox* ret_;
};

// Uses the same field table as the record sheet but its own boxes and combos, so list lengths and
// record lengths are set independently.
class ListFormatSheet final : public FormatSheet {
 public:
  explicit ListFormatSheet(SetupSheet& setup) : FormatSheet(setup) {
    auto* layout = new QHBoxLayout(sheet_);
    layout->setContentsMargins(10, 10, 10, 10);
    group_ = new QGroupBox(QStringLiteral("名单存储格式"), sheet_);
    group_->setObjectName(QStringLiteral("gbListSave"));
    layout->addWidget(group_);
    layout->addStretch(1);
    auto* grid = new QGridLayout(group_);
    int row = 0;
    for (const LengthField* f : kLengthFields) {
      grid->addWidget(Box(f->list_box, QString::fromUtf8(f->caption), group_), row, 0);
      grid->addWidget(LengthCombo(*f, f->list_length, group_), row, 1);
      ++row;
    }
    grid->addWidget(Box("CBcontrl", QStringLiteral("考勤或门禁时间控制参数"), group_), row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
  }

  CallResult Read() {
    UncheckAll(group_);
    QByteArray bytes;
    const CallResult call = ReadFormat(
        QStringLiteral("ListCardSaveFmt"),
        [this](int32_t& length, QString& text) {
          return control_.server().List.ReadListCardSaveFormat(control_.devId(), length, text);
        },
        bytes);
    if (!call.ok()) return call;
    for (char b : bytes) {
      const int code = static_cast<unsigned char>(b);
      // Bytes after the terminator are ignored.
      if (code == 0) break;
      if (code == kTimeControlCode) {
        Check("CBcontrl");
      } else if (const LengthField* f = LengthFieldOf(code)) {
        Check(f->list_box);
        SetLength(f->list_length, code - f->base);
      }
    }
    return call;
  }

  CallResult Write() {
    // Card number with length 4 and the time control box give 16, 0x84, 17 and 0, sent as "10 84
    // 11 00 ".
    QByteArray bytes(1, kListMark);
    for (const LengthField* f : kLengthFields)
      if (Checked(f->list_box)) bytes += static_cast<char>(f->base + Length(f->list_length));
    if (Checked("CBcontrl")) bytes += static_cast<char>(kTimeControlCode);
    bytes += '\0';
    const QString text = FormatText(bytes);
    const QString key = QStringLiteral("ListCardSaveFmt");
    // Tested before the count, so an unchanged format makes no device call at all.
    if (control_.cache().IsUnchanged(key, text)) return CallResult::Code(0);
    int32_t value = 0, capacity = 0, white = 0, black = 0;
    // Four numbers come back, but only the white and black counts decide whether the format may
    // change.
    const CallResult count = control_.server().List.ReadListCardCount(control_.devId(), value, capacity, white, black);
    // A raised call is handed on as it is, while an ordinary error code becomes -1.
    if (count.raised()) return count;
    if (count.code() != 0) return CallResult::Code(kFailed);
    if (white > 0 || black > 0) {
      ShowMsg(control_.ui(), QStringLiteral("请清空名单后,再进行名单存储格式设置!"), QStringLiteral("ERR"));
      return CallResult::Code(kFailed);
    }
    const CallResult call = control_.server().List.SetListCardSaveFormat(control_.devId(), text);
    if (call.ok()) control_.cache().Remember(key, text);
    return call;
  }

 private:
  QGroupBox* group_;
};

}  // namespace

void AttachRecordFormatSheet(SetupSheet& setup) {
  // Owned by the sheet through its QObject parent. The steps capture the bare pointer, so they
  // must not run once the sheet is gone.
  auto* page = new RecordFormatSheet(setup);
  setup.RegisterRead(QStringLiteral("RecordSaveFormat"), [page] { return page->ReadSave(); });
  setup.RegisterRead(QStringLiteral("RecordReturnFormat"), [page] { return page->ReadReturn(); });
  setup.RegisterWrite(QStringLiteral("RecordSaveFormat"), [page] { return page->WriteSave(); });
  StepOptions escapes;
  // WriteReturn can hand back a raised call, so its step gets this option. WriteSave turns a raise
  // into a code itself and is registered without it.
  escapes.raised_is_member_error = true;
  setup.RegisterWrite(QStringLiteral("RecordReturnFormat"), [page] { return page->WriteReturn(); }, escapes);
}

void AttachListFormatSheet(SetupSheet& setup) {
  auto* page = new ListFormatSheet(setup);
  setup.RegisterRead(QStringLiteral("ListCardFormat"), [page] { return page->Read(); });
  StepOptions escapes;
  escapes.raised_is_member_error = true;
  setup.RegisterWrite(QStringLiteral("ListCardFormat"), [page] { return page->Write(); }, escapes);
}

}  // namespace qv::controls
