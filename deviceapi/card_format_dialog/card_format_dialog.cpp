/*
 * Edits a card format in four tables and a few fields, and converts it to and from XML. The
 * section table is shown through a proxy that keeps the rows of the current M1 set, matched by
 * M1ParamIndex. BuildXml turns the window's state into text for the XML page and for export;
 * ParseXml does the reverse for import and when the user leaves the XML page. Files hold GBK
 * bytes, while the window works in Unicode. Each group of the file has a box "不设置" that, when
 * checked, keeps the group out of the built XML.
 */
#include "card_format_dialog.h"

#include <pugixml.hpp>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <sstream>

#include "deviceapi/card_format_xml.h"
#include "text/gbk_text.h"

namespace qv::carddialog {
namespace {

using Kind = FieldSpec::Kind;

const QString kCaption = QStringLiteral("卡格式设置");
const QString kFilter = QStringLiteral("数据文件(*.dat);;所有文件(*.*)");
constexpr int kSlots = 8;              // AID positions and M1 parameter sets of a card format
constexpr int kPasswordSlots = 16;     // RFID passwords
constexpr int kSectionsPerSet = 16;
constexpr int kCodeDigits = 32;        // 16 AID code bytes as hex digits
constexpr qint64 kLongestFile = 1 << 20;  // a card format is a few kilobytes

// Shared by DataBlock0 and DataBlock1. A value has to fit in four bits, because BuildXml packs the
// two into one SectorParam number.
const std::vector<std::pair<int, QString>> kDataBlockPicks = {
    {0, QStringLiteral("不使用")}, {1, QStringLiteral("分组数据")}, {2, QStringLiteral("订餐数据")}, {4, QStringLiteral("钱包数据")}};

using Picks = std::vector<std::pair<int, QString>>;

// Number fills the limit for values and leaves the byte limit 0; Text does the opposite.
FieldSpec Number(const char* name, const QString& label, int max = INT_MAX, Picks picks = {}) {
  return FieldSpec{name, label, Kind::kNumber, max, 0, std::move(picks)};
}
FieldSpec Text(const char* name, const QString& label, int max_bytes, Kind kind = Kind::kText) {
  return FieldSpec{name, label, kind, 0, max_bytes, {}};
}

// The field names are the keys that AppendRow, BuildXml and ParseXml pass to Int, Text and Set, so
// a name changed here must change there too.
std::vector<FieldSpec> AIDFields() {
  return {Number("AIDIndex", QStringLiteral("AID序号"), kSlots - 1),
          Number("AIDSelect", QStringLiteral(" 是否选择"), 1, {{0, QStringLiteral("未选择")}, {1, QStringLiteral("选择")}}),
          Number("AIDType", QStringLiteral("AID类型"), 3, {{0, QStringLiteral("直通电信卡")}}),
          Number("CardType", QStringLiteral("卡格式类型"), 15,
                 {{0, QStringLiteral("QuorvanexS50旧卡格式")}, {1, QStringLiteral("中国电信S50卡2.0格式")},
                  {2, QStringLiteral("旧卡格式和2.0格式混合")}}),
          Number("ParamIndex", QStringLiteral("参数索引"), 7),
          Text("AIDCode", QStringLiteral("AID码"), kCodeDigits, Kind::kHexCode),
          Text("AIDString", QStringLiteral("AID字符串"), 16)};
}
std::vector<FieldSpec> M1CardFields() {
  return {Number("M1ParamIndex", QStringLiteral("参数索引"), kSlots - 1),
          Number("ApplicationType", QStringLiteral("数据格式类型"), 255),
          Number("SectionCount", QStringLiteral("扇区数量"), kSectionsPerSet)};
}
// M1ParamIndex carries the same name as in the sets' table and links the two: a section belongs to
// the set whose index it holds. Filtering, deleting and writing all depend on that match.
std::vector<FieldSpec> SectionFields() {
  return {Number("M1ParamIndex", QStringLiteral("参数索引"), kSlots - 1),
          Number("BlockIndex", QStringLiteral("数据块号"), 255),
          Number("PwdAorB", QStringLiteral("A或B密码"), 1, {{0, QStringLiteral("A密码")}, {1, QStringLiteral("B密码")}}),
          Number("PwdType", QStringLiteral("密码算法"), 127),
          Number("PwdIndex", QStringLiteral("密码索引"), 255),
          Number("SectionType", QStringLiteral("扇区类型"), 255),
          Number("DataBlock0", QStringLiteral("数据块0"), 15, kDataBlockPicks),
          Number("DataBlock1", QStringLiteral("数据块1"), 15, kDataBlockPicks)};
}
std::vector<FieldSpec> CardPwdFields() {
  return {Number("PwdIndex", QStringLiteral("密码索引"), kPasswordSlots - 1),
          Text("Pwd", QStringLiteral("密码"), 511),
          Number("PwdLen", QStringLiteral("密码长度"), 511)};
}

// QString's std::string conversions use UTF-8, so UTF-8 is what the qv::text functions exchange
// with GBK here.
QString FromGbk(std::string_view gbk) { return QString::fromStdString(qv::text::FromGbk(gbk)); }
std::string ToGbk(const QString& text) { return qv::text::ToGbk(text.toStdString()); }

pugi::xml_node Add(pugi::xml_node parent, const char* name, const QString& text) {
  pugi::xml_node element = parent.append_child(name);
  // An empty text adds no text node, but the element itself is still written. The temporary string
  // lives until the end of this statement, and pugixml copies the characters.
  if (!text.isEmpty()) element.text().set(text.toStdString().c_str());
  return element;
}
void Add(pugi::xml_node parent, const char* name, int value) { Add(parent, name, QString::number(value)); }

// The code text of a row as 16 bytes: pairs of hex digits, a missing or bad pair 0.
QString CodeDigits(const QString& code) {
  QString digits;
  for (int i = 0; i < kCodeDigits / 2; ++i) {
    bool ok = false;
    // The size test is needed besides ok, because toUInt accepts a single digit. "1AG53" is read
    // as "1A", "G5" and "3" and gives 1a, 00, 00 and then zeros, so the result has 32 digits
    // whatever the input.
    const uint byte = code.mid(2 * i, 2).toUInt(&ok, 16);
    digits += QStringLiteral("%1").arg(ok && code.mid(2 * i, 2).size() == 2 ? byte : 0u, 2, 16, QChar('0'));
  }
  return digits;
}

QPushButton* Button(const QString& text, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  return button;
}

QCheckBox* CheckBox(const QString& text, const QString& name, bool checked) {
  auto* box = new QCheckBox(text);
  box->setObjectName(name);
  box->setChecked(checked);
  return box;
}

// The dialog asks for messages and file names through the CardFormatUi interface, so another
// implementation can answer without opening a window. An empty file name means that the user
// cancelled, and the callers then stop quietly.
class QtCardFormatUi final : public CardFormatUi {
 public:
  void Message(QWidget* owner, const QString& text, const QString& caption) override {
    QMessageBox::information(owner, caption, text);
  }
  QString OpenFileName(QWidget* owner, const QString& caption, const QString& filter) override {
    return QFileDialog::getOpenFileName(owner, caption, QString(), filter);
  }
  QString SaveFileName(QWidget* owner, const QString& caption, const QString& suggested,
                       const QString& filter) override {
    // An instance is used because the static getSaveFileName offers no way to set a default
    // suffix.
    QFileDialog dialog(owner, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("dat"));
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
  }
};

}  // namespace

std::unique_ptr<CardFormatUi> MakeQtCardFormatUi() { return std::make_unique<QtCardFormatUi>(); }

CardFormatDialog::CardFormatDialog(CardFormatUi& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
  setObjectName(QStringLiteral("FCardFormatSetup"));
  setWindowTitle(kCaption);
  setModal(true);
  // The models and the proxy must exist before BuildEditorPage runs, since it hands them to the
  // views and connects to their signals.
  aids_ = new DatasetModel(QStringLiteral("cdsAID"), AIDFields(), this);
  sets_ = new DatasetModel(QStringLiteral("cdsM1Card"), M1CardFields(), this);
  sections_ = new DatasetModel(QStringLiteral("cdsSection"), SectionFields(), this);
  passwords_ = new DatasetModel(QStringLiteral("cdsCardPwd"), CardPwdFields(), this);
  shown_sections_ = new QSortFilterProxyModel(this);
  shown_sections_->setSourceModel(sections_);
  shown_sections_->setFilterKeyColumn(sections_->Column(QStringLiteral("M1ParamIndex")));
  // The filter reads the edit value of the index column, so whatever text the display role gives
  // has no influence on which sections are shown.
  shown_sections_->setFilterRole(Qt::EditRole);

  auto* layout = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("PC1"));
  auto* editor = new QWidget;
  BuildEditorPage(editor);
  pages_->addTab(editor, QStringLiteral("卡格式"));
  memo_ = new QPlainTextEdit;
  memo_->setObjectName(QStringLiteral("Memo1"));
  pages_->addTab(memo_, QStringLiteral("XML"));
  layout->addWidget(pages_);
  // Connected after both pages are added: the first tab added to an empty QTabWidget becomes
  // current and emits currentChanged, which would call PageChanged during construction.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int page) { PageChanged(page); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* import = Button(QStringLiteral("导入文件"), QStringLiteral("ImportButton"), this);
  QPushButton* export_ = Button(QStringLiteral("导出文件"), QStringLiteral("ExportButton"), this);
  QPushButton* close = Button(QStringLiteral("退出"), QStringLiteral("CloseButton"), this);
  for (QPushButton* b : {import, export_, close}) {
    // Push buttons in a QDialog are auto-default, so Enter typed in an edit field could press one
    // of them, for example the import button.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  connect(import, &QPushButton::clicked, this, [this] { ImportFile(); });
  connect(export_, &QPushButton::clicked, this, [this] { ExportFile(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  resize(1000, 780);
  FilterSections();
}

void CardFormatDialog::BuildEditorPage(QWidget* page) {
  auto* grid = new QGridLayout(page);

  auto* basics = new QGroupBox(QStringLiteral("基础信息"));
  auto* basics_layout = new QGridLayout(basics);
  customer_ = new QLineEdit;
  customer_->setObjectName(QStringLiteral("Edit1"));
  password_ = new QLineEdit;
  password_->setObjectName(QStringLiteral("Edit2"));
  password_->setEchoMode(QLineEdit::Password);
  password_->setMaxLength(16);
  basics_layout->addWidget(new QLabel(QStringLiteral("客户名称:")), 0, 0);
  basics_layout->addWidget(customer_, 0, 1);
  basics_layout->addWidget(new QLabel(QStringLiteral("非必填")), 0, 2);
  basics_layout->addWidget(new QLabel(QStringLiteral("文件密码:")), 1, 0);
  basics_layout->addWidget(password_, 1, 1);
  // The file is plain text: the password is kept for the host, the file is not protected by it.
  basics_layout->addWidget(new QLabel(QStringLiteral("非必填，仅作记录，不加密文件")), 1, 2);
  grid->addWidget(basics, 0, 0);

  auto* hardware = new QGroupBox(QStringLiteral(" 硬件模块检测参数"));
  auto* hardware_layout = new QGridLayout(hardware);
  hardware_not_set_ = CheckBox(QStringLiteral("不设置"), QStringLiteral("CheckBox5"), true);
  hardware_layout->addWidget(hardware_not_set_, 0, 0);
  auto* m1_group = new QGroupBox(QStringLiteral("M1卡检测参数"));
  auto* m1_layout = new QVBoxLayout(m1_group);
  // The position of a text is the number of the bit its box stands for, so reordering the texts
  // changes the meaning of the stored value. There must be at least as many texts as boxes; the
  // same holds for cpu_texts.
  const QString m1_texts[] = {QStringLiteral("125KHz的ID卡"), QStringLiteral("13.56MHz的M1卡、SIMPASS卡模拟的M1卡、及兼容的M1类型卡"),
                              QStringLiteral("2.45GHz直通电信手机卡模拟的M1卡"), QStringLiteral("2.45GHz直通电信201小模块的序列号读取")};
  for (size_t bit = 0; bit < m1_bits_.size(); ++bit) {
    m1_bits_[bit] = CheckBox(m1_texts[bit], QStringLiteral("M1Bit%1").arg(bit), false);
    m1_layout->addWidget(m1_bits_[bit]);
  }
  m1_value_ = new QSpinBox;
  m1_value_->setObjectName(QStringLiteral("SpinEdit1"));
  auto* cpu_group = new QGroupBox(QStringLiteral("CPU卡检测参数"));
  auto* cpu_layout = new QVBoxLayout(cpu_group);
  const QString cpu_texts[] = {QStringLiteral("13.56MHz的CPU卡、SIMPASS的CPU卡、及兼容的CPU类型卡"),
                               QStringLiteral("2.45GHz直通电信手机卡的CPU卡"), QStringLiteral("2.45GHz国民技术手机卡的CPU卡")};
  for (size_t bit = 0; bit < cpu_bits_.size(); ++bit) {
    cpu_bits_[bit] = CheckBox(cpu_texts[bit], QStringLiteral("CPUBit%1").arg(bit), false);
    cpu_layout->addWidget(cpu_bits_[bit]);
  }
  cpu_value_ = new QSpinBox;
  cpu_value_->setObjectName(QStringLiteral("SpinEdit2"));
  for (QSpinBox* value : {m1_value_, cpu_value_}) {
    // These boxes only display what RecomputeSwitches puts together, but M1SwitchValue and
    // CPUSwitchValue read them back for the file. setValue clamps to this range, so what is
    // written lies between 0 and 255.
    value->setRange(0, 255);
    value->setReadOnly(true);
    value->setButtonSymbols(QAbstractSpinBox::NoButtons);
  }
  m1_layout->addWidget(m1_value_);
  cpu_layout->addWidget(cpu_value_);
  hardware_layout->addWidget(m1_group, 1, 0);
  hardware_layout->addWidget(cpu_group, 1, 1);
  // The signal is clicked and not toggled, because setChecked does not emit clicked. SetSwitches
  // can therefore set the boxes one after another without a recomputation from a half-updated
  // state.
  for (QCheckBox* box : m1_bits_) connect(box, &QCheckBox::clicked, this, [this] { RecomputeSwitches(); });
  for (QCheckBox* box : cpu_bits_) connect(box, &QCheckBox::clicked, this, [this] { RecomputeSwitches(); });
  grid->addWidget(hardware, 0, 1);

  // One group of a table: its grid, the three buttons and its box "不设置".
  auto table_group = [this](Table table, QAbstractItemModel* shown, const QString& prefix, QCheckBox* not_set) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QTableView;
    view->setObjectName(model(table).name());
    // For sections the view shows the proxy while model(table) is the source table. A row number
    // taken from that view must go through mapToSource before it is used on the model.
    view->setModel(shown);
    view->setItemDelegate(new PickListDelegate(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->verticalHeader()->setDefaultSectionSize(22);
    // The slot is the numeric value of the Table enum; view() and CurrentSetRow look the views up
    // the same way.
    views_[size_t(table)] = view;
    layout->addWidget(view);
    auto* buttons = new QHBoxLayout;
    QPushButton* add = Button(QStringLiteral("添加"), prefix + "Add", box);
    QPushButton* post = Button(QStringLiteral("保存"), prefix + "Save", box);
    QPushButton* remove = Button(QStringLiteral("删除"), prefix + "Delete", box);
    for (QPushButton* b : {add, post, remove}) {
      b->setAutoDefault(false);
      buttons->addWidget(b);
    }
    buttons->addWidget(not_set);
    buttons->addStretch();
    layout->addLayout(buttons);
    // The lambdas copy the table value because they run long after this call has returned.
    connect(add, &QPushButton::clicked, this, [this, table] { AppendRow(table); });
    connect(post, &QPushButton::clicked, this, [this, table] { PostRow(table); });
    connect(remove, &QPushButton::clicked, this, [this, table] { DeleteRow(table); });
    return box;
  };

  aid_not_set_ = CheckBox(QStringLiteral("不设置"), QStringLiteral("CheckBox1"), true);
  auto* aid_group = new QGroupBox(QStringLiteral("AID设置"));
  (new QVBoxLayout(aid_group))->addWidget(table_group(Table::kAID, aids_, "AID", aid_not_set_));
  grid->addWidget(aid_group, 1, 0, 1, 2);

  sets_not_set_ = CheckBox(QStringLiteral("不设置"), QStringLiteral("CheckBox2"), true);
  sections_not_set_ = CheckBox(QStringLiteral("不设置"), QStringLiteral("CheckBox3"), true);
  // The sets and their sections are one group of the file: the two boxes move together.
  connect(sets_not_set_, &QCheckBox::toggled, sections_not_set_, &QCheckBox::setChecked);
  // The two connections do not loop: setChecked emits toggled only on a change, so the exchange
  // ends once both boxes agree.
  connect(sections_not_set_, &QCheckBox::toggled, sets_not_set_, &QCheckBox::setChecked);
  auto* m1_card = new QGroupBox(QStringLiteral("M1卡设置"));
  auto* m1_card_layout = new QHBoxLayout(m1_card);
  m1_card_layout->addWidget(table_group(Table::kM1Card, sets_, "M1Card", sets_not_set_), 2);
  m1_card_layout->addWidget(table_group(Table::kSection, shown_sections_, "Section", sections_not_set_), 5);
  grid->addWidget(m1_card, 2, 0, 1, 2);
  // The view gets its selection model in setModel, so this must come after table_group. A later
  // setModel on that view would replace the selection model and lose the connection.
  connect(views_[size_t(Table::kM1Card)]->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { FilterSections(); });
  // The filter depends on the index stored in the current set, which can change while the current
  // row stays the same. An edited index, a removed row and a reset table must therefore refresh it
  // as well.
  connect(sets_, &QAbstractItemModel::modelReset, this, [this] { FilterSections(); });
  connect(sets_, &QAbstractItemModel::rowsRemoved, this, [this] { FilterSections(); });
  connect(sets_, &QAbstractItemModel::dataChanged, this, [this] { FilterSections(); });

  pwd_not_set_ = CheckBox(QStringLiteral("不设置"), QStringLiteral("CheckBox4"), true);
  auto* passwords = new QGroupBox(QStringLiteral("射频卡固定密钥设置"));
  (new QVBoxLayout(passwords))->addWidget(table_group(Table::kCardPwd, passwords_, "CardPwd", pwd_not_set_));
  grid->addWidget(passwords, 3, 0);

  // Kept in the window only: these values are not part of the file.
  auto* modes = new QGroupBox(QStringLiteral("ID卡取值方式"));
  auto* modes_layout = new QGridLayout(modes);
  const QString mode_texts[] = {QStringLiteral("125KHz ID卡卡号取值方式"), QStringLiteral("13.56MHz IC卡序列号取值方式"),
                                QStringLiteral("电信手机卡序列号取值"), QStringLiteral("移动手机卡序列号取值")};
  for (int i = 0; i < 4; ++i) {
    modes_layout->addWidget(new QLabel(mode_texts[i]), i, 0);
    auto* value = new QSpinBox;
    value->setRange(0, 255);
    modes_layout->addWidget(value, i, 1);
  }
  modes_layout->addWidget(CheckBox(QStringLiteral("不设置"), QStringLiteral("CheckBox13"), false), 4, 0);
  grid->addWidget(modes, 3, 1);
  grid->setRowStretch(1, 2);
  grid->setRowStretch(2, 3);
  grid->setRowStretch(3, 2);
}

DatasetModel& CardFormatDialog::model(Table table) const {
  switch (table) {
    case Table::kAID: return *aids_;
    case Table::kM1Card: return *sets_;
    case Table::kSection: return *sections_;
    // kCardPwd leaves the switch, so the last return serves it and every path returns a model.
    case Table::kCardPwd: break;
  }
  return *passwords_;
}

QTableView& CardFormatDialog::view(Table table) const { return *views_[size_t(table)]; }

int CardFormatDialog::M1SwitchValue() const { return m1_value_->value(); }
int CardFormatDialog::CPUSwitchValue() const { return cpu_value_->value(); }
int CardFormatDialog::ShownSections() const { return shown_sections_->rowCount(); }

// The value starts from the bits that have no box, as SetSwitches last stored them, and then adds
// one bit for each checked box. Without that start, a click would erase imported bits that the
// window cannot show.
void CardFormatDialog::RecomputeSwitches() {
  int m1 = m1_other_bits_, cpu = cpu_other_bits_;
  for (size_t bit = 0; bit < m1_bits_.size(); ++bit)
    if (m1_bits_[bit]->isChecked()) m1 |= 1 << bit;
  for (size_t bit = 0; bit < cpu_bits_.size(); ++bit)
    if (cpu_bits_[bit]->isChecked()) cpu |= 1 << bit;
  m1_value_->setValue(m1);
  cpu_value_->setValue(cpu);
}

// The boxes follow an imported value, so the window shows what the file says and a later click
// changes only the bit clicked.
void CardFormatDialog::SetSwitches(int m1, int cpu) {
  for (size_t bit = 0; bit < m1_bits_.size(); ++bit) m1_bits_[bit]->setChecked((m1 >> bit) & 1);
  for (size_t bit = 0; bit < cpu_bits_.size(); ++bit) cpu_bits_[bit]->setChecked((cpu >> bit) & 1);
  // Keeps the part of the value above the boxes. With four boxes the mask is 15: an imported 37
  // (32 + 4 + 1) checks boxes 0 and 2 and leaves 32 here, and a later click on box 1 gives 39.
  m1_other_bits_ = m1 & ~((1 << m1_bits_.size()) - 1);
  cpu_other_bits_ = cpu & ~((1 << cpu_bits_.size()) - 1);
  RecomputeSwitches();
}

// Gives -1 only when there are no sets. If the view has no current row, the first set counts as
// current, so sections can be shown and added before the user has selected a set.
int CardFormatDialog::CurrentSetRow() const {
  if (sets_->rowCount() == 0) return -1;
  const int row = views_[size_t(Table::kM1Card)]->currentIndex().row();
  return row >= 0 && row < sets_->rowCount() ? row : 0;
}

void CardFormatDialog::SelectM1Set(int row) {
  QTableView& sets = view(Table::kM1Card);
  sets.setCurrentIndex(sets_->index(row, 0));
  // Called directly because the view emits no currentRowChanged when the row was already current.
  FilterSections();
}

void CardFormatDialog::FilterSections() {
  const int row = CurrentSetRow();
  // Without a set the filter looks for -1, an index NewIndex does not hand out. The anchors make
  // the match exact, as a bare 1 would also match 10.
  const QString index = row < 0 ? QStringLiteral("-1") : QString::number(sets_->Int(row, "M1ParamIndex"));
  shown_sections_->setFilterRegularExpression(QRegularExpression("^" + index + "$"));
}

// The number of rows before the new one; when a deleted row left that index in use, the
// lowest one free, so no two M1 sets share the index their sections are found by.
int CardFormatDialog::NewIndex(const DatasetModel& model, const QString& field) const {
  auto used = [&](int index) {
    for (int r = 0; r < model.rowCount(); ++r)
      if (model.Int(r, field) == index) return true;
    return false;
  };
  // Example: of the sets 0, 1 and 2, set 1 is deleted. Two rows remain, index 2 is in use, and the
  // search from 0 returns 1. The search ends because n rows cannot occupy all the indexes from 0
  // to n.
  int index = model.rowCount();
  if (!used(index)) return index;
  for (index = 0; used(index); ++index) {
  }
  return index;
}

// Copies the number of shown sections into the current set. BuildXml writes no more sections than
// this count says, so it has to be refreshed after each change to the section rows. The filter
// must already match the current set when this is called.
void CardFormatDialog::CountSections() {
  const int row = CurrentSetRow();
  if (row >= 0) sets_->Set(row, "SectionCount", ShownSections());
}

void CardFormatDialog::AppendRow(Table table) {
  DatasetModel& m = model(table);
  QTableView& v = view(table);
  int row = -1;
  switch (table) {
    case Table::kAID:
    case Table::kCardPwd: {
      const QString field = table == Table::kAID ? QStringLiteral("AIDIndex") : QStringLiteral("PwdIndex");
      // The new row's index equals its position, which is also the number BuildXml gives the slot.
      const int index = m.rowCount();
      // The file holds 8 AIDs and 16 passwords; rows beyond would never be written.
      if (index >= (table == Table::kAID ? kSlots : kPasswordSlots)) return;
      row = m.Append();
      m.Set(row, field, index);
      break;
    }
    case Table::kM1Card: {
      if (m.rowCount() >= kSlots) return;
      const int index = NewIndex(m, QStringLiteral("M1ParamIndex"));
      row = m.Append();
      m.Set(row, "M1ParamIndex", index);
      SelectM1Set(row);
      return;
    }
    case Table::kSection: {
      const int set = CurrentSetRow();
      // A section needs a set to belong to, and a set holds at most 16 of them.
      if (set < 0 || ShownSections() >= kSectionsPerSet) return;
      row = m.Append();
      // The index must be set before the next two steps. Until the row carries it the proxy may
      // hide the row, so the count would miss it and mapFromSource would find nothing to select.
      m.Set(row, "M1ParamIndex", sets_->Int(set, "M1ParamIndex"));
      CountSections();
      v.setCurrentIndex(shown_sections_->mapFromSource(m.index(row, 1)));
      return;
    }
  }
  v.setCurrentIndex(m.index(row, 1));
}

void CardFormatDialog::PostRow(Table table) {
  QTableView& v = view(table);
  // An open cell editor (the delegate makes them on the viewport) hands its text to the table.
  // A closed one is hidden until it is deleted.
  for (QWidget* editor : v.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (editor->isHidden()) continue;
    // commitData and closeEditor are protected slots of QAbstractItemView, so they are invoked by
    // name. The commit goes first, while the editor still holds its text.
    QMetaObject::invokeMethod(&v, "commitData", Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(&v, "closeEditor", Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
  }
  if (table == Table::kSection) {
    const int set = CurrentSetRow();
    // Read after the editors have committed, because a committed change of M1ParamIndex can make
    // the proxy drop the row and move the current index.
    const QModelIndex current = v.currentIndex();
    if (set >= 0 && current.isValid())
      sections_->Set(shown_sections_->mapToSource(current).row(), "M1ParamIndex", sets_->Int(set, "M1ParamIndex"));
    CountSections();
  }
}

void CardFormatDialog::DeleteRow(Table table) {
  DatasetModel& m = model(table);
  QTableView& v = view(table);
  if (table == Table::kSection) {
    if (ShownSections() == 0) return;
    const QModelIndex current = v.currentIndex();
    const int shown = current.isValid() ? current.row() : 0;
    // The shown row is translated to a row of the full table. If set 0 has three sections stored
    // ahead of those of set 1, then shown row 0 of set 1 is source row 3. Without a current row
    // the first shown section is removed.
    m.Remove(shown_sections_->mapToSource(shown_sections_->index(shown, 0)).row());
    CountSections();
    return;
  }
  if (m.rowCount() == 0) return;
  // Without a current row the first one is deleted.
  const int row = v.currentIndex().isValid() ? v.currentIndex().row() : 0;
  if (table == Table::kM1Card) {
    // The set's sections go with it: a later set given the same index must not inherit them.
    const int index = m.Int(row, "M1ParamIndex");
    // Runs from the end so that a removal does not shift the rows still to be checked.
    for (int r = sections_->rowCount() - 1; r >= 0; --r)
      if (sections_->Int(r, "M1ParamIndex") == index) sections_->Remove(r);
  }
  m.Remove(row);
  FilterSections();
}

// A group that is written has a fixed number of slots: 8 AIDs, 8 M1 sets, 16 passwords. Slots
// beyond the table's rows are marked with Delete set to 1. Three AID rows give three full
// elements, five holding just Index and Delete, and an AIDCount of 3.
QString CardFormatDialog::BuildXml() const {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("CardFormat");
  Add(root, "Customer", customer_->text());
  if (!hardware_not_set_->isChecked()) {
    pugi::xml_node hardware = root.append_child("HardwareParam");
    Add(hardware, "M1Param", M1SwitchValue());
    Add(hardware, "CPUParam", CPUSwitchValue());
  }
  if (!aid_not_set_->isChecked()) {
    pugi::xml_node group = root.append_child("AIDParamGroup");
    int filled = 0;
    for (int k = 0; k < kSlots; ++k) {
      pugi::xml_node aid = group.append_child("AID");
      Add(aid, "Index", k);
      if (k >= aids_->rowCount()) {
        Add(aid, "Delete", 1);
        continue;
      }
      Add(aid, "Select", aids_->Int(k, "AIDSelect"));
      Add(aid, "AIDType", aids_->Int(k, "AIDType"));
      Add(aid, "CardType", aids_->Int(k, "CardType"));
      Add(aid, "ParamIndex", aids_->Int(k, "ParamIndex"));
      Add(aid, "AIDCode", CodeDigits(aids_->Text(k, "AIDCode")));
      Add(aid, "AIDString", aids_->Text(k, "AIDString"));
      ++filled;
    }
    Add(group, "AIDCount", filled);
  }
  if (!sets_not_set_->isChecked()) {
    pugi::xml_node group = root.append_child("M1ParamGroup");
    for (int k = 0; k < kSlots; ++k) {
      pugi::xml_node set = group.append_child("M1Param");
      Add(set, "Index", k);
      if (k >= sets_->rowCount()) {
        Add(set, "Delete", 1);
        Add(set, "DataFormatType", 0);
        Add(set, "SectionCount", 0);
        set.append_child("Section");
        continue;
      }
      // This count goes into the file and also limits the loop below: with a count of 2 and three
      // matching rows, the first two are written.
      const int count = sets_->Int(k, "SectionCount");
      Add(set, "DataFormatType", sets_->Int(k, "ApplicationType"));
      Add(set, "SectionCount", count);
      // One Section element holds all the sections of a set, as a flat run of six tags per
      // section, so two sections give twelve children. The order of the tags is the same for each
      // section.
      pugi::xml_node section = set.append_child("Section");
      const int index = sets_->Int(k, "M1ParamIndex");
      int written = 0;
      for (int r = 0; r < sections_->rowCount() && written < count; ++r) {
        if (sections_->Int(r, "M1ParamIndex") != index) continue;
        Add(section, "BlockIndex", sections_->Int(r, "BlockIndex"));
        Add(section, "PwdType", sections_->Int(r, "PwdType"));
        Add(section, "SectionType", sections_->Int(r, "SectionType"));
        // DataBlock0 goes into the upper four bits and DataBlock1 into the lower four. Values 1
        // and 4 give 20, which ParseXml splits again into 20 >> 4 = 1 and 20 & 15 = 4.
        Add(section, "SectorParam", sections_->Int(r, "DataBlock0") * 16 + sections_->Int(r, "DataBlock1"));
        Add(section, "PwdAorB", sections_->Int(r, "PwdAorB"));
        Add(section, "PwdIndex", sections_->Int(r, "PwdIndex"));
        ++written;
      }
    }
    // Counts all the slots, deleted ones included, whereas AIDCount and RFIDPwdCount give the
    // number of filled rows.
    Add(group, "M1ParamCount", kSlots);
  }
  if (!pwd_not_set_->isChecked()) {
    pugi::xml_node group = root.append_child("RFIDPwdGroup");
    for (int k = 0; k < kPasswordSlots; ++k) {
      pugi::xml_node password = group.append_child("RFIDPwd");
      Add(password, "PwdIndex", k);
      if (k < passwords_->rowCount()) {
        Add(password, "PwdLen", passwords_->Int(k, "PwdLen"));
        Add(password, "Pwd", passwords_->Text(k, "Pwd"));
      } else {
        Add(password, "PwdLen", 0);
        Add(password, "Delete", 1);
        password.append_child("Pwd");
      }
    }
    Add(group, "RFIDPwdCount", passwords_->rowCount());
  }
  deviceapi::IndentCardFormatXml(root);
  std::ostringstream xml;
  // format_raw adds no white space, so the layout is whatever the tree holds after
  // IndentCardFormatXml. The text is UTF-8 here, as fromStdString expects; ExportFile converts it
  // to GBK later.
  doc.save(xml, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return QString::fromStdString(xml.str());
}

bool CardFormatDialog::ParseXml(const QString& text) {
  // The text goes to the XML page before it is checked, so a refused text can be seen there. The
  // fields and tables change only after the parse has succeeded.
  memo_->setPlainText(text);
  deviceapi::CardFormatWrite file;
  // The device writer's own reading: a text it would refuse changes nothing here either.
  if (deviceapi::ParseCardFormatXml(ToGbk(text), file) != 0) {
    ui_.Message(this, QStringLiteral("内容不是有效的卡格式，未导入。"), kCaption);
    return false;
  }
  customer_->setText(FromGbk(file.customer));

  hardware_not_set_->setChecked(!file.switches.has_value());
  // Without switches in the file the boxes keep their former state, and the checked "不设置" box
  // alone keeps them out of BuildXml.
  if (file.switches) SetSwitches(file.switches->first, file.switches->second);

  // A lone password element is how a file says the group is not set.
  if (file.passwords.size() <= 1) {
    // The old password rows stay in the table, but the checked box keeps them out of BuildXml.
    pwd_not_set_->setChecked(true);
  } else {
    pwd_not_set_->setChecked(false);
    passwords_->Clear();
    for (const auto& p : file.passwords) {
      // BuildXml fills unused slots with a length of 0; skipping them keeps a file that is
      // exported and read again from gaining empty rows.
      if (p.length <= 0) continue;
      const int row = passwords_->Append();
      passwords_->Set(row, "PwdIndex", p.index);
      passwords_->Set(row, "Pwd", FromGbk(p.password));
      passwords_->Set(row, "PwdLen", p.length);
    }
  }

  // A single set is a set (a device with one M1 set writes just that one), unless it is deleted.
  const bool sets_given =
      file.m1_sets.size() > 1 || (file.m1_sets.size() == 1 && file.m1_sets.front().in_use);
  // The toggled connection carries this over to the box of the sections as well.
  sets_not_set_->setChecked(!sets_given);
  if (sets_given) {
    sets_->Clear();
    sections_->Clear();
    for (const auto& set : file.m1_sets) {
      if (!set.in_use) continue;
      const int row = sets_->Append();
      sets_->Set(row, "M1ParamIndex", set.index);
      sets_->Set(row, "ApplicationType", set.entry.DataFormatType);
      sets_->Set(row, "SectionCount", set.entry.SectionCount);
      for (int s = 0; s < set.entry.SectionCount; ++s) {
        const M1Section& v = set.entry.sections[s];
        const int r = sections_->Append();
        // The sections of all sets share one table, so each row must carry the index of its set to
        // be found by the filter and by BuildXml.
        sections_->Set(r, "M1ParamIndex", set.index);
        sections_->Set(r, "BlockIndex", v.BlockIndex);
        sections_->Set(r, "PwdAorB", v.PwdAorB);
        sections_->Set(r, "PwdType", v.PwdType);
        sections_->Set(r, "PwdIndex", v.PwdIndex);
        sections_->Set(r, "SectionType", v.SectionType);
        sections_->Set(r, "DataBlock0", v.SectorParam >> 4);
        sections_->Set(r, "DataBlock1", v.SectorParam & 15);
      }
    }
    SelectM1Set(0);
  }

  aid_not_set_->setChecked(file.aid_count < 1);
  aids_->Clear();
  for (const auto& aid : file.aids) {
    // An entry of length 0 is an empty slot. Since AIDIndex below is the new row's number, skipped
    // slots leave no gaps in the numbering.
    if (aid.entry_length == 0) continue;
    const int row = aids_->Append();
    const AIDEntry& e = aid.entry;
    aids_->Set(row, "AIDIndex", row);
    aids_->Set(row, "AIDType", e.AIDType);
    aids_->Set(row, "AIDSelect", e.Select);
    aids_->Set(row, "CardType", e.CardType);
    // Capped at the field's maximum of 7, so a 9 in the file is stored as 7.
    aids_->Set(row, "ParamIndex", std::min(e.ParamIndex, kSlots - 1));
    QString code;
    // Two digits per byte with a leading zero: 0x0A becomes "0a". CodeDigits cuts the text into
    // pairs, so a dropped zero would shift all the digits after it.
    for (uint8_t b : e.AIDCode) code += QStringLiteral("%1").arg(uint(b), 2, 16, QChar('0'));
    aids_->Set(row, "AIDCode", code);
    const auto* text = reinterpret_cast<const char*>(e.AIDString);
    // A string that fills its whole field has no closing zero byte, so the length is limited to
    // the field's size.
    aids_->Set(row, "AIDString", FromGbk(std::string_view(text, strnlen(text, sizeof(e.AIDString)))));
  }
  return true;
}

// The signal names only the new page, so last_page_ remembers the one that was left. Entering the
// XML page replaces its text with a fresh build, and leaving it parses the text back. When the
// text is refused the page still changes, and the tables keep their contents.
void CardFormatDialog::PageChanged(int page) {
  if (page == 1) {
    memo_->setPlainText(BuildXml());
  } else if (last_page_ == 1) {
    ParseXml(memo_->toPlainText());
  }
  last_page_ = page;
}

void CardFormatDialog::ExportFile() {
  QString name = ui_.SaveFileName(this, QStringLiteral("导出文件"), customer_->text(), kFilter);
  if (name.isEmpty()) return;
  // Applies to names without a suffix: "card" becomes "card.dat", while "card.v2" counts as having
  // one and stays.
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".dat");
  // The check below parses these same GBK bytes, not the Unicode text, so it covers the conversion
  // too.
  const std::string gbk = ToGbk(BuildXml());
  // A file that could not be read back (or written to a device) is not saved.
  if (deviceapi::CardFormatWrite check; deviceapi::ParseCardFormatXml(gbk, check) != 0) {
    ui_.Message(this, QStringLiteral("卡格式内容无效（例如密码长度大于密码），文件未保存。"), kCaption);
    return;
  }
  // Written beside and then put in place: a failed write leaves an older file of the name whole.
  QSaveFile file(name);
  // The conditions run in order and stop at the first failure, so commit is reached only after a
  // complete write. A QSaveFile destroyed without a commit discards its temporary file.
  if (!file.open(QIODevice::WriteOnly) || file.write(gbk.data(), qint64(gbk.size())) != qint64(gbk.size()) ||
      !file.commit()) {
    ui_.Message(this, QStringLiteral("文件保存失败：%1").arg(file.errorString()), kCaption);
  }
}

void CardFormatDialog::ImportFile() {
  const QString name = ui_.OpenFileName(this, QStringLiteral("导入文件"), kFilter);
  if (name.isEmpty()) return;
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) {
    ui_.Message(this, QStringLiteral("文件打开失败：%1").arg(file.errorString()), kCaption);
    return;
  }
  // Tested before readAll, so a file above 1,048,576 bytes is refused without being loaded.
  if (file.size() > kLongestFile) {
    ui_.Message(this, QStringLiteral("文件过大，不是卡格式文件。"), kCaption);
    return;
  }
  const QByteArray bytes = file.readAll();
  // The result can be ignored here, because ParseXml tells the user itself when it refuses a text.
  ParseXml(FromGbk(std::string_view(bytes.constData(), size_t(bytes.size()))));
}

}  // namespace qv::carddialog
