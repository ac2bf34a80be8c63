/*
 * Builds two sheets of the device setup, card format with CPU card settings and card reading
 * parameters, and moves their values between widgets and device. Both sheets look their widgets up
 * by object name, so a name used when building must match the one used when loading or saving.
 * Tables of widget names and kinds drive building, filling and collecting alike. The reading
 * parameters travel as two sets of six-number items, which BlockParams turns into bytes and back.
 * The Attach functions create a page object and register its reads and writes under the names the
 * setup sheet uses.
 */
#include "setup/page_card.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtEndian>
#include <algorithm>

#include "controls/control_helpers.h"
#include "controls/forms.h"
#include "controls/server_wrappers.h"
#include "setup/fdevsetup.h"
#include "setup/setup_pages.h"

namespace qv::controls {
namespace {

// The bit of the card control flag that chooses between the two radio buttons: a flag of 0x81 has
// it set and checks rbReadSn, 0x01 checks rbReadCardNo.
constexpr int32_t kReadSerialBit = 0x80;
// One item is six 32-bit numbers, 24 bytes.
constexpr int kItemBytes = 6 * 4;
// The head is three 32-bit numbers, 12 bytes: flag, unused, item count.
constexpr int kHeadBytes = 3 * 4;

// Both ends are included: Numbered(0, 7) gives eight items. Lists that start at 0 have keys equal
// to their positions, so reading them by index gives the number itself.
PickList Numbered(int first, int last) {
  PickList list;
  for (int i = first; i <= last; ++i) list.push_back({i, QString::number(i)});
  return list;
}
// Key and position are both the sector number, which lets the sector combos work by index.
PickList Sectors() {
  PickList list;
  for (int s = 0; s < 16; ++s) list.push_back({s, QStringLiteral("第 %1 扇区").arg(s)});
  return list;
}
// Appends one block under its number on the whole card, four blocks to a sector: sector 3, block 2
// has key 14. The list is taken by value and returned so that calls can be nested.
PickList Block(int sector, int block, PickList list = {}) {
  list.push_back({4 * sector + block, QStringLiteral("第 %1 扇区,第 %2 块").arg(sector).arg(block)});
  return list;
}
// Basic information: blocks 0 and 2 of every sector but the maker's block 0 of sector 0.
PickList BaseInfoBlocks() {
  PickList list = Block(0, 2);
  // The inner call runs first, so block 0 of a sector comes before its block 2; the keys run 2, 4,
  // 6, 8, 10 and so on to 62.
  for (int s = 1; s < 16; ++s) list = Block(s, 2, Block(s, 0, std::move(list)));
  return list;
}
// Consumption and punch time: block 2 of sector 0 and every block of sectors 1 to 15.
PickList DataBlocks() {
  // The keys are 2 and then 4 to 63, so from the second item on a key is its position plus 3.
  PickList list = Block(0, 2);
  for (int s = 1; s < 16; ++s)
    for (int b = 0; b < 4; ++b) list = Block(s, b, std::move(list));
  return list;
}
// The position is the value stored in an item's third number.
const PickList kKeyAB = {{0, QStringLiteral("A密钥")}, {1, QStringLiteral("B密钥")}};
// The position is the value stored in an item's second number; only the 2.0 areas offer this
// choice.
const PickList kKeyKind = {{0, QStringLiteral("固定密钥")}, {1, QStringLiteral("厂商密钥认证")}};

// Gives null when the name is missing or belongs to a widget that is no combo box.
QComboBox* Combo(const QWidget* sheet, const QString& name) {
  return qobject_cast<QComboBox*>(FindWidget(sheet, name));
}
// Works by position, not by item key. Callers that build items or choose a card kind raise a
// negative result to 0 themselves.
int Index(const QWidget* sheet, const QString& name) { return WidgetValue(Combo(sheet, name), WidgetKind::kComboIndex).toInt(); }
void SetIndex(QWidget* sheet, const QString& name, int index) {
  SetWidgetValue(Combo(sheet, name), WidgetKind::kComboIndex, index);
}
// A missing check box counts as unchecked.
bool Checked(const QWidget* sheet, const QString& name) {
  auto* box = qobject_cast<QCheckBox*>(FindWidget(sheet, name));
  return box != nullptr && box->isChecked();
}
void SetChecked(QWidget* sheet, const QString& name, bool on) {
  if (auto* box = qobject_cast<QCheckBox*>(FindWidget(sheet, name))) box->setChecked(on);
}

// The button takes its text and its click from the action, so no separate connection is needed.
QToolButton* ActionButton(QAction* action, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setMinimumWidth(110);
  return button;
}

// Adds labelled widgets in a row of `grid` from column `column` on.
void AddRow(QGridLayout* grid, int row, const QString& label, const std::vector<QWidget*>& widgets, QWidget* parent) {
  auto* text = new QLabel(label, parent);
  // front() needs a non-empty list; a row without widgets is just its label.
  if (!widgets.empty()) text->setBuddy(widgets.front());
  grid->addWidget(text, row, 0, Qt::AlignRight | Qt::AlignVCenter);
  // Column 0 holds the label.
  int column = 1;
  for (QWidget* w : widgets) grid->addWidget(w, row, column++);
}

// The 2.0 areas: label, sector, key A/B, key kind, key index combos, area kind.
struct Area {
  const char* label;
  const char* sector;
  const char* key;
  const char* kind;
  const char* index;
  // Identifies the area in an item's fifth number. The values are not consecutive, so they must be
  // compared and cannot serve as an index into kAreas.
  int32_t area;
};
// A row added here is built, cleared, filled and saved with the others. The order is that of the
// rows on the sheet and of the items sent to the device.
constexpr Area kAreas[] = {
    {"目 录 区:", "cmbDirSectionIndex", "cmbDirPassword", "cmbDirPasswordKind", "cmbDirPasswordIndex", 0},
    {"发 行 区:", "cmbPublishSectionIndex", "cmbPublishPassword", "cmbPublishPasswordKind", "cmbPublishPasswordIndex", 1},
    {"公 共 区:", "cmbPubSectionIndex", "cmbPubPassword", "cmbPubPasswordKind", "cmbPubPasswordIndex", 6},
    {"个人信息区:", "cmbPerSectionIndex", "cmbPerPassword", "cmbPerPasswordKind", "cmbPerPasswordIndex", 7},
};
// The 1.0 blocks: label, block, key A/B, key index combos, block kind.
struct DataBlock {
  const char* label;
  const char* block;
  const char* key;
  const char* index;
  // Identifies the block in an item's sixth number. Kind 4 is treated differently in two places:
  // it gets the shorter block list, and it is saved even when its combo shows nothing.
  int32_t kind;
};
constexpr DataBlock kBlocks[] = {
    {"基本信息块号:", "cbBaseInfo", "cbBaseInfoPwd", "cbBaseInfoPwdIndex", 4},
    {"消费数据块号:", "cbConsume1", "cbConsumePwd", "cbConsumePwdIndex", 2},
    {"打卡时间数据块号:", "cbTheCardTime1", "cbTheCardTimePwd", "cbTheCardTimePwdIndex", 1},
};

// The position of an AID is the cbCPUAID item that shows it, so the order must stay that of the
// combo's items.
const std::array<const char*, 4> kAids = {
    "D1560000401020300000001100000000",
    "D1560000401020400000001100000000",
    "D1560000401020300000002100000000",
    "D1560000401020400000002100000000",
};
// The item shown for an AID that is not in kAids.
constexpr int kUnknownAidItem = 2;

}  // namespace

// Writes the head and then the items. The count comes from the list itself and cannot disagree
// with it: two items give 12 + 2 * 24 = 60 bytes.
QByteArray BlockParams::Encode() const {
  QByteArray block;
  block.reserve(kHeadBytes + kItemBytes * static_cast<int>(items.size()));
  // Appends a number low byte first, whatever the byte order of the machine.
  auto put = [&block](int32_t v) {
    char bytes[4];
    qToLittleEndian(v, bytes);
    block.append(bytes, 4);
  };
  put(flag);
  put(unused);
  put(static_cast<int32_t>(items.size()));
  for (const Item& item : items)
    for (int32_t v : item) put(v);
  return block;
}

// An empty block is a valid answer and gives default parameters; nullopt is kept for bytes that do
// not form a set. Callers therefore have to tell "nothing stored" from "unreadable" by
// has_value().
std::optional<BlockParams> BlockParams::Decode(const QByteArray& block) {
  if (block.isEmpty()) return BlockParams{};
  // Only a head followed by whole items passes: 60 bytes leave 48 after the head, two items, while
  // 50 bytes leave 38 and are refused.
  if (block.size() < kHeadBytes || (block.size() - kHeadBytes) % kItemBytes != 0) return std::nullopt;
  // `i` counts 32-bit numbers, not bytes.
  auto at = [&block](qsizetype i) { return qFromLittleEndian<int32_t>(block.constData() + 4 * i); };
  BlockParams params;
  params.flag = at(0);
  params.unused = at(1);
  const int32_t count = at(2);
  // The stated count must equal the number of items actually present. This check has to come
  // before the resize and the loop, because it keeps both the allocation and the reads within the
  // block.
  if (count < 0 || count != (block.size() - kHeadBytes) / kItemBytes) return std::nullopt;
  params.items.resize(static_cast<size_t>(count));
  // Three head numbers come first, so the fifth number of the second item is number 3 + 6 * 1 + 4
  // = 13, at byte 52.
  for (qsizetype i = 0; i < count; ++i)
    for (qsizetype v = 0; v < 6; ++v) params.items[static_cast<size_t>(i)][static_cast<size_t>(v)] = at(3 + 6 * i + v);
  return params;
}

// ---- tsConsumeCardFormat ----

const std::array<const char*, 4>& CardFormatSheet::CpuAids() { return kAids; }

// Being a child of the sheet, the object is deleted with it. It keeps no pointers to the widgets;
// the load and save methods find them again by the names given here.
CardFormatSheet::CardFormatSheet(TFDevSetup& control, QWidget* sheet) : QObject(sheet), control_(control), sheet_(sheet) {
  auto* grid = new QGridLayout(sheet);
  grid->setContentsMargins(12, 12, 12, 12);

  auto* format = new QGroupBox(sheet);
  format->setObjectName(QStringLiteral("grpCardFormat"));
  auto* fg = new QGridLayout(format);
  auto* enable = new QCheckBox(QStringLiteral("卡格式控制设置"), format);
  enable->setObjectName(QStringLiteral("ckcardtype"));
  fg->addWidget(enable, 0, 0, 1, 2);
  const std::vector<WidgetSpec> rows = {
      WidgetSpec(QStringLiteral("cbsetcardtype"), WidgetKind::kComboIndex, QStringLiteral("卡格式"))
          .Picks({{0, QStringLiteral("Quorvanex卡格式")}, {1, QStringLiteral("2.0卡格式")}, {2, QStringLiteral("ID卡格式")}}),
      // The items also hold the reader keys; the device takes the item index.
      WidgetSpec(QStringLiteral("cbsetbmp"), WidgetKind::kComboIndex, QStringLiteral("设备位图"))
          .Picks({{1, QStringLiteral("IC卡读头")},
                  {3, QStringLiteral("2.4G手机读头")},
                  {8, QStringLiteral("ID设备")},
                  {6, QStringLiteral("IC卡读头和2.4G手机读头")},
                  {10, QStringLiteral("IC卡读头和ID设备")},
                  {12, QStringLiteral("2.4G手机读头和ID设备")}}),
      WidgetSpec(QStringLiteral("edsetpirty"), WidgetKind::kEdit, QStringLiteral("寻卡优先级")),
      WidgetSpec(QStringLiteral("cbsetcardsta"), WidgetKind::kComboIndex, QStringLiteral("卡状态"))
          .Picks({{0, QStringLiteral("关闭")}, {1, QStringLiteral("打开")}}),
      WidgetSpec(QStringLiteral("cbconsumeEncrpy"), WidgetKind::kComboIndex, QStringLiteral("消费密钥索引"))
          .Picks(Numbered(0, 15)),
      WidgetSpec(QStringLiteral("cbmallowEncrpy"), WidgetKind::kComboIndex, QStringLiteral("充值密钥索引"))
          .Picks(Numbered(0, 15)),
      WidgetSpec(QStringLiteral("cbResult"), WidgetKind::kComboIndex, QStringLiteral("结果"))
          .Picks({{0, QStringLiteral("成功")}, {1, QStringLiteral("不支持卡格式")}}),
  };
  int row = 1;
  for (const WidgetSpec& spec : rows) {
    QWidget* w = MakeWidget(spec, format);
    AddRow(fg, row++, spec.label, {w}, format);
    // Starts every combo of this group on its first item, so that a position is selected before
    // anything is read; the edit is skipped by the cast.
    if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setCurrentIndex(0);
  }
  // Shows the result number of the last read and is not part of what is saved, so the user cannot
  // change it.
  Combo(format, QStringLiteral("cbResult"))->setEnabled(false);
  fg->setColumnStretch(1, 1);

  auto* cpu = new QGroupBox(QStringLiteral(" CPU卡设置   "), sheet);
  cpu->setObjectName(QStringLiteral("grpCPU"));
  auto* cg = new QGridLayout(cpu);
  QWidget* aid = MakeWidget(WidgetSpec(QStringLiteral("cbCPUAID"), WidgetKind::kComboIndex)
                                .Picks({{0, QStringLiteral("校园翼机通 PBOC2.0 ")},
                                        {1, QStringLiteral("校园翼机通 加密ID")},
                                        {2, QStringLiteral("企事业单位翼机通 PBOC2.0")},
                                        {3, QStringLiteral("企事业单位翼机通 加密ID")}}),
                            cpu);
  QWidget* mode = MakeWidget(WidgetSpec(QStringLiteral("cbCPUAuthorMode"), WidgetKind::kComboIndex)
                                 .Picks({{0, QStringLiteral("算法认证")},
                                         {1, QStringLiteral("QuorvanexPSAM卡认证")},
                                         {2, QStringLiteral("创博PSAM卡认证")}}),
                             cpu);
  AddRow(cg, 0, QStringLiteral("AID:"), {aid}, cpu);
  AddRow(cg, 1, QStringLiteral("CPU卡认证方式:"), {mode}, cpu);
  cg->setColumnStretch(1, 1);

  grid->addWidget(format, 0, 0);
  grid->addWidget(cpu, 0, 1, Qt::AlignTop);
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(2, 1);
}

// Touches only the combo, not the device. LoadCardFormatParam asks for the kind the combo shows,
// so this has to run before it when kind 0 is wanted.
CallResult CardFormatSheet::SelectKindZero() {
  FillGuard filling(sheet_);
  SetIndex(sheet_, QStringLiteral("cbsetcardtype"), 0);
  return CallResult::Code(0);
}

// Reads the parameters of the card kind currently selected, or of kind 0 when none is. A failed
// read leaves the widgets as they were, and its result goes to the caller unchanged.
CallResult CardFormatSheet::LoadCardFormatParam() {
  const int32_t kind = std::max(0, Index(sheet_, QStringLiteral("cbsetcardtype")));
  int32_t result = 0, bitmap = 0, priority = 0, state = 0, consume = 0, top_up = 0, reserved = 0;
  const CallResult call =
      control_.server().Meal.ReadCardFormatParam(control_.devId(), kind, result, bitmap, priority, state, consume, top_up, reserved);
  if (call.ok()) {
    FillGuard filling(sheet_);
    SetIndex(sheet_, QStringLiteral("cbResult"), result);
    // The number is a position: 3 selects the fourth item, although the item with key 3 is the
    // second.
    SetIndex(sheet_, QStringLiteral("cbsetbmp"), bitmap);
    SetWidgetValue(FindWidget(sheet_, QStringLiteral("edsetpirty")), WidgetKind::kEdit, QString::number(priority));
    SetIndex(sheet_, QStringLiteral("cbsetcardsta"), state);
    SetIndex(sheet_, QStringLiteral("cbconsumeEncrpy"), consume);
    SetIndex(sheet_, QStringLiteral("cbmallowEncrpy"), top_up);
  }
  return call;
}

// Makes two independent reads: the mode is asked for even when the AID could not be read. The
// caller gets the sum of both step codes.
CallResult CardFormatSheet::LoadCpuCardSetting() {
  const int32_t dev = control_.devId();
  int32_t v1 = 0, v2 = 0, v3 = 0;
  QString aid;
  const CallResult aid_call = control_.server().Meal.ReadCPUCardAID(dev, v1, v2, aid, v3);
  if (aid_call.ok()) {
    // Stays in place when the loop finds no equal AID. The comparison is exact, including upper
    // case.
    int item = kUnknownAidItem;
    for (int i = 0; i < static_cast<int>(kAids.size()); ++i)
      if (aid == QLatin1String(kAids[static_cast<size_t>(i)])) item = i;
    FillGuard filling(sheet_);
    SetIndex(sheet_, QStringLiteral("cbCPUAID"), item);
  }
  int32_t mode = 0;
  const CallResult mode_call = control_.server().Meal.ReadCPUAuthorMode(dev, mode);
  const int32_t sum = StepCode(aid_call, -1) + StepCode(mode_call, -1);
  // The AID is shown as soon as its own read succeeds, but the mode only when the two codes add up
  // to 0.
  if (sum == 0) {
    FillGuard filling(sheet_);
    SetIndex(sheet_, QStringLiteral("cbCPUAuthorMode"), mode);
  }
  return CallResult::Code(sum);
}

// With ckcardtype unticked nothing is sent and the step still reports 0. Otherwise the parameters
// are stored for the card kind shown in cbsetcardtype, the same one LoadCardFormatParam reads.
CallResult CardFormatSheet::SaveCardFormatParam() {
  if (!Checked(sheet_, QStringLiteral("ckcardtype"))) return CallResult::Code(0);
  bool number = false;
  int32_t priority =
      WidgetValue(FindWidget(sheet_, QStringLiteral("edsetpirty")), WidgetKind::kEdit).toString().trimmed().toInt(&number);
  // An empty or non-numeric text is sent as priority 1; " 5 " is trimmed and sent as 5.
  if (!number) priority = 1;
  return control_.server().Meal.SetCardFormatParam(
      control_.devId(), Index(sheet_, QStringLiteral("cbsetcardtype")), Index(sheet_, QStringLiteral("cbsetbmp")), priority,
      Index(sheet_, QStringLiteral("cbsetcardsta")), Index(sheet_, QStringLiteral("cbconsumeEncrpy")),
      Index(sheet_, QStringLiteral("cbmallowEncrpy")), 0);
}

CallResult CardFormatSheet::SaveCpuAuthorMode() {
  return control_.server().Meal.SetCPUAuthorMode(control_.devId(), Index(sheet_, QStringLiteral("cbCPUAuthorMode")));
}

// The page belongs to the sheet, and the registered functions hold a plain pointer to it, so they
// may run only while the sheet exists.
void AttachCardFormatSheet(SetupSheet& setup) {
  auto* page = new CardFormatSheet(setup.control(), setup.sheet());
  setup.RegisterRead(QStringLiteral("SelectCardType"), [page] { return page->SelectKindZero(); });
  setup.RegisterRead(QStringLiteral("CardFormatParams"), [page] { return page->LoadCardFormatParam(); });
  setup.RegisterRead(QStringLiteral("CpuCardParams"), [page] { return page->LoadCpuCardSetting(); });
  setup.RegisterWrite(QStringLiteral("CardFormatParams"), [page] { return page->SaveCardFormatParam(); });
  setup.RegisterWrite(QStringLiteral("CpuAuthMode"), [page] { return page->SaveCpuAuthorMode(); });
}

// ---- tsICCardSetup ----

ICCardSheet::ICCardSheet(TFDevSetup& control, QWidget* sheet) : QObject(sheet), control_(control), sheet_(sheet) {
  // The actions are made before the layout because the buttons further down take them as their
  // default action.
  act_read_ = MakeAction(sheet, QStringLiteral("ActReadCardParam"), QStringLiteral("获取读卡参数"), [this] { LoadCardReadParam(); });
  act_save_ = MakeAction(sheet, QStringLiteral("ActSaveCardParam"), QStringLiteral("保存读卡参数"), [this] {
    // SaveCardReadParam gives 0 only when the flag was read and both sets were written; any other
    // value leads to the failure message.
    if (SaveCardReadParam() == 0)
      ShowMsg(control_.ui(), QStringLiteral("设置成功"), QStringLiteral("OK"));
    else
      ShowMsg(control_.ui(), QStringLiteral("设置设备高级消费策略失败"), QStringLiteral("OK"));
  });
  act_read_directory_ = MakeAction(sheet, QStringLiteral("ActReadDirectory"), QStringLiteral("读取扇区目录"), [this] {
    int32_t sector = 0;
    if (control_.server().Door.ReadCardFormatDirectory(control_.devId(), sector).ok()) {
      // Reached only after a successful read; otherwise cb1 keeps its selection.
      FillGuard filling(sheet_);
      SetIndex(sheet_, QStringLiteral("cb1"), sector);
    }
  });
  act_set_directory_ = MakeAction(sheet, QStringLiteral("ActSetDirectory"), QStringLiteral("设置扇区目录"), [this] {
    // The position in cb1 is the sector number.
    control_.server().Door.SetCardFormatDirectory(control_.devId(), Index(sheet_, QStringLiteral("cb1")));
  });

  auto* grid = new QGridLayout(sheet);
  grid->setContentsMargins(12, 12, 12, 12);
  auto* group = new QGroupBox(QStringLiteral("设备读卡参数"), sheet);
  group->setObjectName(QStringLiteral("grpReadParam"));
  auto* g = new QGridLayout(group);
  auto* serial = new QRadioButton(QStringLiteral("读序列号"), group);
  serial->setObjectName(QStringLiteral("rbReadSn"));
  auto* number = new QRadioButton(QStringLiteral("读Quorvanex卡号"), group);
  number->setObjectName(QStringLiteral("rbReadCardNo"));
  // One of the two is checked from the start, so there is a choice even before the first load.
  number->setChecked(true);
  g->addWidget(serial, 0, 0, 1, 2);
  g->addWidget(number, 0, 2, 1, 2);

  int row = 1;
  auto* permit1 = new QCheckBox(QStringLiteral("允许读1.0卡格式"), group);
  permit1->setObjectName(QStringLiteral("cbPermit1"));
  g->addWidget(permit1, row++, 0, 1, 4);
  for (const DataBlock& b : kBlocks) {
    // The block combo works by key, since positions and block numbers differ: in the basic
    // information list the second item is block 4. The key and index combos beside it work by
    // position.
    QWidget* block = MakeWidget(WidgetSpec(QString::fromLatin1(b.block), WidgetKind::kComboKey)
                                    .Picks(b.kind == 4 ? BaseInfoBlocks() : DataBlocks()),
                                group);
    QWidget* key = MakeWidget(WidgetSpec(QString::fromLatin1(b.key), WidgetKind::kComboIndex).Picks(kKeyAB), group);
    QWidget* index = MakeWidget(WidgetSpec(QString::fromLatin1(b.index), WidgetKind::kComboIndex).Picks(Numbered(0, 7)), group);
    AddRow(g, row++, QString::fromUtf8(b.label), {block, key, index}, group);
  }
  auto* permit2 = new QCheckBox(QStringLiteral("允许读2.0卡格式"), group);
  permit2->setObjectName(QStringLiteral("cbPermit2"));
  g->addWidget(permit2, row++, 0, 1, 4);
  for (const Area& a : kAreas) {
    // The sector is chosen by position here, unlike the blocks above, because the 2.0 items
    // address a whole sector.
    QWidget* sector = MakeWidget(WidgetSpec(QString::fromLatin1(a.sector), WidgetKind::kComboIndex).Picks(Sectors()), group);
    QWidget* key = MakeWidget(WidgetSpec(QString::fromLatin1(a.key), WidgetKind::kComboIndex).Picks(kKeyAB), group);
    QWidget* kind = MakeWidget(WidgetSpec(QString::fromLatin1(a.kind), WidgetKind::kComboIndex).Picks(kKeyKind), group);
    QWidget* index = MakeWidget(WidgetSpec(QString::fromLatin1(a.index), WidgetKind::kComboIndex).Picks(Numbered(0, 7)), group);
    AddRow(g, row++, QString::fromUtf8(a.label), {sector, key, kind, index}, group);
  }
  auto* buttons = RightAlignedRow({ActionButton(act_read_, QStringLiteral("btnReadCardParam"), group),
                                   ActionButton(act_save_, QStringLiteral("btnSaveCardParam"), group)});
  g->addLayout(buttons, row++, 0, 1, 5);

  // The control holds the sector-directory group (it shows or hides it by device class).
  QGroupBox* directory = control.sectorGroup();
  auto* d = new QGridLayout(directory);
  QWidget* cb1 = MakeWidget(WidgetSpec(QStringLiteral("cb1"), WidgetKind::kComboIndex).Picks(Sectors()), directory);
  d->addWidget(cb1, 0, 0);
  d->addWidget(ActionButton(act_read_directory_, QStringLiteral("btn1"), directory), 1, 0);
  d->addWidget(ActionButton(act_set_directory_, QStringLiteral("btn2"), directory), 2, 0);
  d->setRowStretch(3, 1);

  grid->addWidget(group, 0, 0);
  grid->addWidget(directory, 0, 1, Qt::AlignTop);
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(2, 1);
}

// Each item is matched to its table row by its fifth number, so the order in the set does not
// matter. An item of an area not in kAreas is ignored, an area missing from the set keeps its
// cleared combos, and of two items for one area the later one stays.
void ICCardSheet::FillAreas(const BlockParams& set) {
  for (const BlockParams::Item& item : set.items) {
    for (const Area& a : kAreas) {
      if (item[4] != a.area) continue;
      // The item holds a block number; blocks 12 to 15 all show as sector 3.
      SetIndex(sheet_, QString::fromLatin1(a.sector), item[0] / 4);
      SetIndex(sheet_, QString::fromLatin1(a.kind), item[1]);
      SetIndex(sheet_, QString::fromLatin1(a.key), item[2]);
      SetIndex(sheet_, QString::fromLatin1(a.index), item[3]);
    }
  }
}

// Matches by the sixth number, as 1.0 items carry their kind there and a fixed mark in the fifth.
// The second number, the key kind of the 2.0 areas, has no combo here and is not shown.
void ICCardSheet::FillBlocks(const BlockParams& set) {
  for (const BlockParams::Item& item : set.items) {
    for (const DataBlock& b : kBlocks) {
      if (item[5] != b.kind) continue;
      // The whole block number is looked up as a key, without the division by 4 that the 2.0
      // sectors need.
      SetWidgetValue(Combo(sheet_, QString::fromLatin1(b.block)), WidgetKind::kComboKey, item[0]);
      SetIndex(sheet_, QString::fromLatin1(b.key), item[2]);
      SetIndex(sheet_, QString::fromLatin1(b.index), item[3]);
    }
  }
}

// Reads the flag, then the 2.0 set, then the 1.0 set, and returns -1 at the first that fails. A
// set that is disabled or empty ends the load with 0, so the 1.0 widgets are reached only after
// the 2.0 set has been filled in.
int32_t ICCardSheet::LoadCardReadParam() {
  const int32_t dev = control_.devId();
  TCardControl& card = control_.server().Card;
  int32_t flag = 0, value = 0;
  if (!card.ReadCardContrParam(dev, flag, value).ok()) return -1;
  FillGuard filling(sheet_);
  // The whole flag is kept, not just the bit that the radio buttons show.
  control_flag_ = flag;
  qobject_cast<QRadioButton*>(FindWidget(sheet_, (flag & kReadSerialBit) != 0 ? QStringLiteral("rbReadSn")
                                                                                : QStringLiteral("rbReadCardNo")))
      ->setChecked(true);

  // A set loads only when it is enabled and lists items; a set that is no array counts as failed.
  auto read = [&](int32_t set, std::optional<BlockParams>& params) {
    QByteArray block;
    if (!card.ReadBlockParam(dev, set, block).ok()) return false;
    // A successful call can still bring bytes that Decode refuses, so both have to succeed before
    // the set may be used.
    params = BlockParams::Decode(block);
    return params.has_value();
  };
  // Dereferencing the sets below is allowed because `read` returned true first.
  auto holds_items = [](const BlockParams& p) { return p.flag != 0 && !p.items.empty(); };

  // The tick and the combos are cleared before the read, so after a failed or empty answer they do
  // not go on showing earlier values.
  SetChecked(sheet_, QStringLiteral("cbPermit2"), false);
  for (const Area& a : kAreas)
    for (const char* name : {a.sector, a.key, a.kind, a.index}) SetIndex(sheet_, QString::fromLatin1(name), -1);
  std::optional<BlockParams> areas;
  if (!read(kBlockSet20, areas)) return -1;
  if (!holds_items(*areas)) return 0;
  SetChecked(sheet_, QStringLiteral("cbPermit2"), true);
  FillAreas(*areas);

  // The same steps as for the 2.0 set: clear, read, check, tick, fill.
  SetChecked(sheet_, QStringLiteral("cbPermit1"), false);
  for (const DataBlock& b : kBlocks)
    for (const char* name : {b.block, b.key, b.index}) SetIndex(sheet_, QString::fromLatin1(name), -1);
  std::optional<BlockParams> blocks;
  if (!read(kBlockSet10, blocks)) return -1;
  if (!holds_items(*blocks)) return 0;
  SetChecked(sheet_, QStringLiteral("cbPermit1"), true);
  FillBlocks(*blocks);
  return 0;
}

// Collects the 2.0 set from the widgets, the reverse of FillAreas. Without the tick it returns
// default parameters; with it, each row of kAreas gives an item, whether or not its combos show a
// selection.
BlockParams ICCardSheet::Areas20() const {
  BlockParams set;
  if (!Checked(sheet_, QStringLiteral("cbPermit2"))) return set;
  // A combo with no selection counts as its first item; a negative position must not get into the
  // set.
  auto value = [this](const char* name) { return std::max(0, Index(sheet_, QString::fromLatin1(name))); };
  for (const Area& a : kAreas)
    set.items.push_back({4 * value(a.sector), value(a.kind), value(a.key), value(a.index), a.area, 0});
  set.flag = 1;
  return set;
}

// Collects the 1.0 set, the reverse of FillBlocks. Unlike the 2.0 set it may leave rows out, so
// the number of items varies between one and three when cbPermit1 is ticked.
BlockParams ICCardSheet::Blocks10() const {
  BlockParams set;
  if (!Checked(sheet_, QStringLiteral("cbPermit1"))) return set;
  auto value = [this](const char* name) { return std::max(0, Index(sheet_, QString::fromLatin1(name))); };
  for (const DataBlock& b : kBlocks) {
    QComboBox* block = Combo(sheet_, QString::fromLatin1(b.block));
    // The basic information block always goes; the others only while their combo shows a block.
    if (b.kind != 4 && block->currentText().isEmpty()) continue;
    // Without a selection there is no key to read, and block number 0 is sent instead.
    const int32_t number = block->currentIndex() < 0 ? 0 : WidgetValue(block, WidgetKind::kComboKey).toInt();
    // The second number is 0 because these rows have no key kind. The mark takes the place of the
    // area, and the kind in the last place is what FillBlocks looks for.
    set.items.push_back({number, 0, value(b.key), value(b.index), kBlockItemMark, b.kind});
  }
  set.flag = set.items.empty() ? 0 : 1;
  return set;
}

// Reads the flag from the device first and stops with -1 if that fails, before any set is written.
// Then both sets go out, 2.0 before 1.0, and 0 is returned only if both were accepted.
int32_t ICCardSheet::SaveCardReadParam() {
  const int32_t dev = control_.devId();
  TCardControl& card = control_.server().Card;
  int32_t flag = 0, value = 0;
  if (!card.ReadCardContrParam(dev, flag, value).ok()) return -1;
  const bool serial = qobject_cast<QRadioButton*>(FindWidget(sheet_, QStringLiteral("rbReadSn")))->isChecked();
  control_flag_ = serial ? (flag | kReadSerialBit) : (flag & ~kReadSerialBit);
  // An unticked set is still sent, as a head without items. If this write fails, the 1.0 set is
  // not sent.
  if (!card.SetBlockParam(dev, kBlockSet20, Areas20().Encode()).ok()) return -1;
  // A failure here returns -1 although the 2.0 set has already been written; nothing is rolled
  // back.
  return card.SetBlockParam(dev, kBlockSet10, Blocks10().Encode()).ok() ? 0 : -1;
}

// Only the read is registered with the setup sheet. Saving is started by the page's own action,
// ActSaveCardParam, which also reports the outcome to the user.
void AttachICCardSheet(SetupSheet& setup) {
  auto* page = new ICCardSheet(setup.control(), setup.sheet());
  setup.RegisterRead(QStringLiteral("CardParams"), [page] { return CallResult::Code(page->LoadCardReadParam()); });
}

}  // namespace qv::controls
