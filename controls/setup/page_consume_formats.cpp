/*
 * Lets the user choose which fields a terminal stores in a record, returns in a record and keeps
 * in its name list. A format travels as a text in which each character is one field code, along
 * with the total size of the fields. The tables below drive everything: the constructors build a
 * check box per entry, the loaders tick the boxes whose codes were read, and the writers walk the
 * same tables to collect codes and add up sizes. A changed entry or a new table order therefore
 * affects the layout, the reading and the sent format together. Fields of variable length carry
 * the length inside the code itself.
 */
#include "setup/page_consume_formats.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

#include "controls/control_helpers.h"
#include "controls/forms.h"
#include "controls/server_wrappers.h"
#include "setup/fdevsetup.h"
#include "setup/setup_pages.h"

namespace qv::controls {

// The reverse of FormatTextCodes: each code becomes one UTF-16 unit, so 0x03 followed by 0x77
// gives a text of two characters. Many codes are control characters, so the text is not meant for
// display.
QString FormatCodesText(const std::vector<int>& codes) {
  QString text;
  for (int code : codes) text += QChar(static_cast<char16_t>(code));
  return text;
}

std::vector<int> FormatTextCodes(const QString& text) {
  std::vector<int> codes;
  for (QChar c : text) {
    // Characters past the limit are dropped without an error, so the loaders see at most
    // kMaxFormatCodes codes.
    if (static_cast<int>(codes.size()) >= kMaxFormatCodes) break;
    codes.push_back(c.unicode());
  }
  return codes;
}

namespace {

QString Name(const char* name) { return QString::fromLatin1(name); }
// Captions hold Chinese text and need UTF-8, while the widget names passed to Name are plain
// ASCII.
QString Text(const char* text) { return QString::fromUtf8(text); }

// A field of one code. A record-format field without a storage box is not written to the
// storage format, except those marked `store_from_return` (written from the return box).
struct CodeField {
  int code;
  // The field's share of the record in bytes; the writers add it to the length sent with the
  // codes.
  int size;
  const char* save_box;  // nullptr: none
  // Must be set for every entry, because the return format reads and ticks this box without a null
  // test.
  const char* return_box;
  const char* caption;
  bool store_from_return = false;
};
// In write order (the storage format leaves out what has no storage box).
const CodeField kRecordFields[] = {
    {0x03, 4, "cbcardtime", "cbRetime", "打卡时间"},
    {0x04, 1, nullptr, "cbRess", "秒数据"},
    {0x05, 1, "cbMark", "cbdevicemark", "设备标识"},
    {0x06, 1, nullptr, "cbReResult", "打卡结果"},
    {0x07, 1, "cbclasstimes", "cbReClassTime", "班次"},
    {0x11, 1, "cbversion", "cbreturnver", "记录版本"},
    {0x12, 1, "cbtransta", "cbreturntransta", "交易状态"},
    {0x13, 1, "cbtrantype", "cbreturntratype", "交易类型"},
    {0x14, 4, "cbprebalance", "cbreturnpremoney", "交易前余额"},
    {0x15, 4, "cbtranbalance", "cbreturnbalence", "交易后余额"},
    {0x16, 6, "cbposid", "cbreturndevid", "终端机编号"},
    {0x17, 4, "cbpossqu", "cbreturnsequ", "终端流水"},
    {0x18, 6, "cbentid", "cbreturnenID", "企业ID"},
    {0x19, 1, "cbcardmark", "cbreturncardtype", "卡类型标识"},
    {0x1A, 4, "cbcardsqu", "cbreturncardsequ", "卡交易序号"},
    {0x1B, 4, "cbentseq", "cbreturnemployseq", "企业员工流水"},
    {0x1C, 1, "cbpocketind", "cbreturnpakeindex", "钱包子应用索引"},
    {0x1D, 1, "cbtypemark", "cbreturnapplyindex", "应用类型标识"},
    {0x1E, 1, "cbbalancetype", "cbreturnbalencetype", "钱包余额类型"},
    {0x1F, 1, "mallowntype", "cbreturnallowantype", "补贴方式"},
    {0x21, 2, "autotimes", "cbreturnallowancetimes", "自动补贴批次"},
    {0x22, 1, "cbpocket", "cbreturnpaketype", "钱包类型"},
    {0x23, 4, "cbTac", "cbreturnTAC", "TAC"},
    {0x24, 2, "cbop", "cbreturnoper", "操作员编码"},
    {0x51, 1, nullptr, "cbphycardtype", "物理卡类型", true},
    {0x52, 4, nullptr, "cbcardphyid", "物理卡序号", true},
    {0x54, 4, "cbAllowanceBalance", "cbAllowanceBalance2", "补贴钱包余额"},
    {0x56, 1, "cbCargo", "cbReturnCargo", "出货结果"},
};
// The stored format begins with this code whatever is checked. Its table entry has no storage box
// and is not marked store_from_return, so the loop in SaveSave cannot add it twice.
constexpr int kCardResultCode = 0x06;
// The year codes stay out of kRecordFields because both share one check box and the combo picks
// between them. Each value is also the number of bytes the year takes.
constexpr int kYearShort = 0x01;
constexpr int kYearLong = 0x02;

// A field whose code carries a length: base + n.
struct LengthField {
  // The low four bits of the code hold the length, so a field owns the sixteen codes from base to
  // base + 15. Bases must be multiples of 16.
  int base;
  const char* caption;
  // The names come in pairs of check box and length combo: for the stored record, the returned
  // record and the name list.
  const char* save_box;
  const char* save_len;
  const char* return_box;
  const char* return_len;
  const char* list_box;
  const char* list_len;
};
constexpr int kCardNumberBase = 0x70;
const LengthField kLengthFields[] = {
    {0x70, "卡号", "cbcardno", "cbCard_len", "cbReCardNo", "cbReCardlen", "cbCardNamelist", "cbCardNamelist_len"},
    {0x90, "工号", "cbempno", "cbempno_len", "cbReEmpno", "empid", "cbEmpNonamelist", "cbEmpnonamelist_len"},
    {0xA0, "姓名", "cbemname", "cbempname_len", "cbReEmpName", "cmname", "cbEmpNamelist", "cbEmpnamelist_len"},
    {0xB0, "个人信息1", "cbCustom1", "cbC1_len", "cbReCustom1", "p1", "cbNamelistCustom1", "cbC1len"},
    {0xC0, "个人信息2", "cbCustom2", "cbC2_len", "cbReCustom2", "p2", "cbnamelistCustom2", "cbC2len"},
    {0xD0, "个人信息3", "cbCustom3", "cbC3_len", "cbReCustom3", "p3", "cbnamelistCustom3", "cbC3len"},
    {0xE0, "个人信息4", "cbCustom4", "cbC4_len", "cbReCustom4", "p4", "cbnamelistCustom4", "cbC4len"},
};
// Finds the field that owns a code: 0x93 belongs to the entry with base 0x90. Codes from 0x80 to
// 0x8F pass the range test but have no entry and give nullptr, as does the key 0. The result
// points into the table, so callers may compare addresses to test for a certain field.
const LengthField* LengthFieldOf(int code) {
  if (code < 0x70 || code > 0xEF) return nullptr;
  for (const LengthField& f : kLengthFields)
    if (code >= f.base && code <= f.base + 15) return &f;
  return nullptr;
}
// The size of a length-carrying code: BCD digits for the card number, bytes for the others.
int LengthCodeSize(int code) {
  // For the card number n + 1 digits are packed two to a byte and rounded up: 0x76 is 7 digits and
  // 0x77 is 8, both 4 bytes. For the other fields the length counts bytes, so 0x93 is 4 bytes.
  const int n = code & 0x0F;
  return (code & 0xF0) == kCardNumberBase ? (n + 2) / 2 : n + 1;
}
// The keys of a length combo: the card number from 2 digits (0x71), the others from 1 byte.
PickList LengthPicks(const LengthField& f) {
  // The key is the complete code and the label the length it stands for: 0x71 shows "2" for the
  // card number, 0x90 shows "1" for the next field, and a low digit of F shows "16".
  PickList picks;
  const bool card = f.base == kCardNumberBase;
  for (int n = card ? 1 : 0; n <= 15; ++n) picks.push_back({f.base + n, QString::number(n + 1)});
  return picks;
}

// The name list's own single codes, in write order after the header and before the lengths
// (`after_lengths` false) or after them.
struct ListField {
  // Codes have a meaning only within their own format: 0x11 takes 7 bytes here but 1 byte in the
  // record table.
  int code;
  int size;
  const char* box;
  const char* caption;
  bool after_lengths;
};
const ListField kListFields[] = {
    {0x11, 7, "cbAllowControlTime", "考勤允许打卡时间或门禁允许开门时间控制参数", false},
    {0x52, 4, "cbLCCSN", "物理卡ID号", false},
    {0xF0, 9, "cblAllownlist", "补贴名单", true},
    {0xF1, 4, "cblblacklist", "黑名单次数", true},
    {0xF2, 4, "cblAllowStart", "补贴名单开始使用日期", true},
    {0xF3, 4, "cblAllowEnd", "补贴名单结束使用日期", true},
};
// Every name list format starts with this code, and its 3 bytes count towards the length even when
// nothing is checked.
constexpr int kListHeader = 0x10;
constexpr int kListHeaderSize = 3;

// The sheets' common widget work.
class FormatSheetBase : public QObject {
 public:
  // The page becomes a child of the sheet widget and is deleted with it, which keeps the pointers
  // held by the registered steps valid.
  explicit FormatSheetBase(SetupSheet& setup) : QObject(setup.sheet()), control_(setup.control()), sheet_(setup.sheet()) {}

 protected:
  // Looks the box up by name at each call. A name in the tables must therefore match a box that
  // the constructor has placed, since Checked uses the result directly.
  QCheckBox* Box(const char* name) const { return qobject_cast<QCheckBox*>(FindWidget(sheet_, Name(name))); }
  bool Checked(const char* name) const { return Box(name)->isChecked(); }
  // Returns the key of the chosen item, which for the combos here is a format code and not a
  // position.
  int Key(const char* combo) const { return WidgetValue(FindWidget(sheet_, Name(combo)), WidgetKind::kComboKey).toInt(); }
  void SetKey(const char* combo, int key) const {
    QWidget* w = FindWidget(sheet_, Name(combo));
    SetWidgetValue(w, WidgetKind::kComboKey, key);
  }
  QCheckBox* AddBox(QGridLayout* grid, QWidget* parent, const char* name, const QString& caption, int row, int column) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(Name(name));
    grid->addWidget(box, row, column);
    return box;
  }
  void AddCombo(QGridLayout* grid, QWidget* parent, const char* name, PickList picks, int row, int column) {
    QWidget* combo = MakeWidget(WidgetSpec(Name(name), WidgetKind::kComboKey).Picks(std::move(picks)), parent);
    combo->setMaximumWidth(60);
    // No pick list contains the key 0, so the combo starts with no length chosen. The loaders set
    // the same key for a field that is missing from the format.
    SetWidgetValue(combo, WidgetKind::kComboKey, 0);
    grid->addWidget(combo, row, column);
  }
  // A checked length box adds the code of its combo; one with no length chosen adds its caption to
  // `no_length` instead.
  void AddLengthCode(const LengthField& f, const char* box, const char* combo, std::vector<int>& codes, int& sum,
                     QStringList& no_length) const {
    if (!Checked(box)) return;
    const int code = Key(combo);
    // Catches the key 0 of a combo without a choice as well as a code owned by another field. The
    // caption is noted and the caller goes on, so one message can name all such fields.
    if (LengthFieldOf(code) != &f) {
      no_length << Text(f.caption);
      return;
    }
    codes.push_back(code);
    sum += LengthCodeSize(code);
  }
  // A format with checked fields of no length is not sent: the device would store it without them.
  CallResult RefuseFieldsWithoutLength(const QStringList& no_length) const {
    // The captions are joined with a slash into a single explanation for the failed step.
    control_.ExplainStepFailure(QStringLiteral("%1未选择长度,").arg(no_length.join(QLatin1Char('/'))));
    return CallResult::Code(kRefused);
  }
  // Returned when the sheet itself holds a format back, without having made the write call.
  static constexpr int32_t kRefused = 12;
  TMealControl& Meal() const { return control_.server().Meal; }

  TFDevSetup& control_;
  QWidget* sheet_;
};

class RecordFormatSheet final : public FormatSheetBase {
 public:
  explicit RecordFormatSheet(SetupSheet& setup) : FormatSheetBase(setup) {
    auto* layout = new QHBoxLayout(sheet_);
    layout->setContentsMargins(8, 8, 8, 8);
    save_ = new QGroupBox(QStringLiteral("刷卡记录存储格式"), sheet_);
    ret_ = new QGroupBox(QStringLiteral("记录返回格式"), sheet_);
    layout->addWidget(save_, 1);
    layout->addWidget(ret_, 1);

    auto* save_grid = new QGridLayout(save_);
    auto* ret_grid = new QGridLayout(ret_);
    int save_row = 0;
    int ret_row = 0;
    constexpr int kRows = 15;
    // Places one field and moves to the next row. After 15 rows it continues in the next pair of
    // columns: row 17 lands in grid row 2, with its box in column 2 and its combo in column 3.
    auto place = [&](QGridLayout* grid, QWidget* group, int& row, const char* box, const QString& caption,
                     const char* combo, PickList picks) {
      const int column = (row / kRows) * 2;
      AddBox(grid, group, box, caption, row % kRows, column);
      if (combo != nullptr) AddCombo(grid, group, combo, std::move(picks), row % kRows, column + 1);
      ++row;
    };
    // The year comes first on screen, as it does in the format SaveReturn sends.
    place(ret_grid, ret_, ret_row, "cbyear", QStringLiteral("年"), "cbreyear",
          {{kYearShort, QStringLiteral("2")}, {kYearLong, QStringLiteral("4")}});
    for (const CodeField& f : kRecordFields) {
      if (f.save_box != nullptr) place(save_grid, save_, save_row, f.save_box, Text(f.caption), nullptr, {});
      // The returned time has its own caption, month to minute, because the year is a separate
      // field in this format.
      place(ret_grid, ret_, ret_row, f.return_box, f.code == 0x03 ? QStringLiteral("时间(月日时分)") : Text(f.caption),
            nullptr, {});
    }
    for (const LengthField& f : kLengthFields) {
      place(save_grid, save_, save_row, f.save_box, Text(f.caption), f.save_len, LengthPicks(f));
      place(ret_grid, ret_, ret_row, f.return_box, Text(f.caption), f.return_len, LengthPicks(f));
    }
    // The empty row below the last possible field takes the spare height and keeps the boxes
    // together at the top.
    save_grid->setRowStretch(kRows, 1);
    ret_grid->setRowStretch(kRows, 1);
  }

  // A failed read returns before any control is touched. Codes without a storage box, such as the
  // card result, are read but shown nowhere on this side.
  CallResult LoadSave() {
    int32_t length = 0;
    QString text;
    const CallResult call = Meal().ReadRecordSaveFormat(control_.devId(), length, text);
    if (!call.ok()) return call;
    const std::vector<int> codes = FormatTextCodes(text);
    auto found = [&](int code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); };
    for (const CodeField& f : kRecordFields)
      if (f.save_box != nullptr) Box(f.save_box)->setChecked(found(f.code));
    for (const LengthField& f : kLengthFields) {
      // A missing field gives 0, which both clears the box and resets the length combo.
      const int code = CodeOf(codes, f);
      Box(f.save_box)->setChecked(code != 0);
      SetKey(f.save_len, code);
    }
    return call;
  }
  CallResult SaveSave() {
    // The result code is always there and takes 1 byte, so the sum starts at 1. With the time and
    // an 8-digit card number checked, the codes are 06 03 77 and the sum is 1 + 4 + 4 = 9.
    std::vector<int> codes{kCardResultCode};
    int sum = 1;
    for (const CodeField& f : kRecordFields) {
      // The fields 0x51 and 0x52 have no box on the storage side, so their box in the return group
      // decides for both formats.
      const char* box = f.store_from_return ? f.return_box : f.save_box;
      if (box == nullptr || !Checked(box)) continue;
      codes.push_back(f.code);
      sum += f.size;
    }
    QStringList no_length;
    for (const LengthField& f : kLengthFields) AddLengthCode(f, f.save_box, f.save_len, codes, sum, no_length);
    // Checked before the terminal is asked anything, so an incomplete choice costs no device call.
    if (!no_length.isEmpty()) return RefuseFieldsWithoutLength(no_length);
    int32_t count = 0;
    // While the terminal reports stored records, the new storage format is held back and the user
    // is told to clear the data first.
    const CallResult counted = Meal().ReadRecordCount(control_.devId(), count);
    if (counted.ok() && count > 0) {
      // Not sent: the page's write says so too, not only the box.
      const QString clear_first = QStringLiteral("请先清空数据再设置！");
      control_.ui().MessageBox(nullptr, clear_first, QString(), MsgIcon::kInformation);
      control_.ExplainStepFailure(clear_first);
      return CallResult::Code(kRefused);
    }
    // This call takes the codes first and the length second.
    return Meal().SetRecordSaveFormat(control_.devId(), FormatCodesText(codes), FormatLength(sum));
  }

  CallResult LoadReturn() {
    int32_t length = 0;
    QString text;
    const CallResult call = Meal().ReadRecordReturnFormat(control_.devId(), length, text);
    if (!call.ok()) return call;
    const std::vector<int> codes = FormatTextCodes(text);
    auto found = [&](int code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); };
    for (const CodeField& f : kRecordFields) Box(f.return_box)->setChecked(found(f.code));
    for (const LengthField& f : kLengthFields) {
      const int code = CodeOf(codes, f);
      Box(f.return_box)->setChecked(code != 0);
      SetKey(f.return_len, code);
    }
    int year = 0;
    // Should both year codes appear, the last one wins, as with the length fields in CodeOf.
    for (int code : codes)
      if (code == kYearShort || code == kYearLong) year = code;
    Box("cbyear")->setChecked(year != 0);
    // Without a year in the format, only the box is cleared and the combo keeps its choice.
    if (year != 0) SetKey("cbreyear", year);
    return call;
  }
  // Builds the return format in the order year, single fields, length fields. The long year with
  // the time gives the codes 02 03 and a sum of 2 + 4 = 6. Unlike SaveSave, it adds no fixed code
  // and does not ask for the record count.
  CallResult SaveReturn() {
    std::vector<int> codes;
    int sum = 0;
    const int year = Key("cbreyear");
    if (Checked("cbyear") && (year == kYearShort || year == kYearLong)) {
      codes.push_back(year);
      sum += year;  // the short year takes 1 byte, the long one 2
    }
    for (const CodeField& f : kRecordFields) {
      if (!Checked(f.return_box)) continue;
      codes.push_back(f.code);
      sum += f.size;
    }
    QStringList no_length;
    for (const LengthField& f : kLengthFields) AddLengthCode(f, f.return_box, f.return_len, codes, sum, no_length);
    if (!no_length.isEmpty()) return RefuseFieldsWithoutLength(no_length);
    // The arguments are the other way round from SetRecordSaveFormat: the length comes first here.
    return Meal().SetRecordReturnFormat(control_.devId(), FormatLength(sum), FormatCodesText(codes));
  }

  // The last code of the field's range in the codes, 0 when there is none.
  static int CodeOf(const std::vector<int>& codes, const LengthField& f) {
    // With 0x73 and 0x75 both present the result is 0x75. The function is static and public
    // because NameListFormatSheet uses it for its own codes.
    int found = 0;
    for (int code : codes)
      if (LengthFieldOf(code) == &f) found = code;
    return found;
  }

 private:
  QGroupBox* save_;
  QGroupBox* ret_;
};

class NameListFormatSheet final : public FormatSheetBase {
 public:
  explicit NameListFormatSheet(SetupSheet& setup) : FormatSheetBase(setup) {
    auto* layout = new QHBoxLayout(sheet_);
    layout->setContentsMargins(8, 8, 8, 8);
    group_ = new QGroupBox(QStringLiteral("名单存储格式"), sheet_);
    layout->addWidget(group_);
    layout->addStretch(1);
    auto* grid = new QGridLayout(group_);
    // Rows follow the order in which Save writes the codes: the early single fields, the length
    // fields, then the late ones.
    int row = 0;
    for (const ListField& f : kListFields)
      if (!f.after_lengths) AddBox(grid, group_, f.box, Text(f.caption), row++, 0);
    for (const LengthField& f : kLengthFields) {
      // The row number moves on only in the AddCombo call, so the box and its combo share a row.
      AddBox(grid, group_, f.list_box, Text(f.caption), row, 0);
      AddCombo(grid, group_, f.list_len, LengthPicks(f), row++, 1);
    }
    for (const ListField& f : kListFields)
      if (f.after_lengths) AddBox(grid, group_, f.box, Text(f.caption), row++, 0);
    grid->setRowStretch(row, 1);
  }

  CallResult Load() {
    int32_t length = 0;
    QString text;
    const CallResult call = Meal().ReadNameListFormat(control_.devId(), length, text);
    // The controls always follow the read: a failed one clears them all.
    const std::vector<int> codes = call.ok() ? FormatTextCodes(text) : std::vector<int>{};
    // Works on an empty code list after a failed read, so no code is found, all boxes are cleared
    // and the length combos get the key 0.
    auto found = [&](int code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); };
    for (const ListField& f : kListFields) Box(f.box)->setChecked(found(f.code));
    for (const LengthField& f : kLengthFields) {
      const int code = RecordFormatSheet::CodeOf(codes, f);
      Box(f.list_box)->setChecked(code != 0);
      SetKey(f.list_len, code);
    }
    return call;
  }
  CallResult Save() {
    // The header comes first with its 3 bytes. With the control time and a 4-byte number of base
    // 0x90 checked, the codes are 10 11 93 and the sum is 3 + 7 + 4 = 14.
    std::vector<int> codes{kListHeader};
    int sum = kListHeaderSize;
    // Adds the checked single fields of one group. It runs twice, once on each side of the length
    // fields, because the order of the codes is the order of the fields.
    auto single = [&](bool after) {
      for (const ListField& f : kListFields)
        if (f.after_lengths == after && Checked(f.box)) {
          codes.push_back(f.code);
          sum += f.size;
        }
    };
    single(false);
    QStringList no_length;
    for (const LengthField& f : kLengthFields) AddLengthCode(f, f.list_box, f.list_len, codes, sum, no_length);
    // The late single fields are not collected yet at this point, which does no harm because a
    // refused format is dropped whole.
    if (!no_length.isEmpty()) return RefuseFieldsWithoutLength(no_length);
    single(true);
    return Meal().SetNameListFormat(control_.devId(), FormatCodesText(codes), FormatLength(sum));
  }

 private:
  QGroupBox* group_;
};

}  // namespace

// One page serves four steps. Storage and return format are read and written separately, and a
// read and its write share a step name.
void AttachConsumeRecordFormatSheet(SetupSheet& setup) {
  auto* page = new RecordFormatSheet(setup);
  setup.RegisterRead(QStringLiteral("ConsumeRecordSaveFormat"), [page] { return page->LoadSave(); });
  setup.RegisterRead(QStringLiteral("ConsumeRecordReturnFormat"), [page] { return page->LoadReturn(); });
  setup.RegisterWrite(QStringLiteral("ConsumeRecordSaveFormat"), [page] { return page->SaveSave(); });
  setup.RegisterWrite(QStringLiteral("ConsumeRecordReturnFormat"), [page] { return page->SaveReturn(); });
}

// The name list has a single format, so one read step and one write step under the same name are
// enough.
void AttachConsumeNameListFormatSheet(SetupSheet& setup) {
  auto* page = new NameListFormatSheet(setup);
  setup.RegisterRead(QStringLiteral("ConsumeNameListFormat"), [page] { return page->Load(); });
  setup.RegisterWrite(QStringLiteral("ConsumeNameListFormat"), [page] { return page->Save(); });
}

}  // namespace qv::controls
