/*
 * Builds the main window's tabs and runs the operations on the device list. Each row is a
 * DeviceItem that carries a TClockInfo: the operations work from that entry, while the columns
 * show a copy of it, so code that changes one has to update the other. A click leads to one
 * method, which picks the ticked row, opens its link, calls the device API, closes the link and
 * reports through ShowStatus. All pages have to be built before FormCreate fills them and
 * ApplyEdition decides which are visible.
 */
#include "main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "device_dialogs.h"
#include "editions.h"
#include "input_checks.h"
#include "lan_devices.h"
#include "serial_page.h"
#include "text/gbk_text.h"
#include "text/text_file.h"

namespace qv::setuptool {

namespace {

// Busy cursor for the length of a scope.
class BusyCursor {
 public:
  explicit BusyCursor(controls::IUiServices& ui) : ui_(ui) { ui_.SetBusy(true); }
  // Runs on every way out of the scope, early returns included, so the operations need no cleanup
  // of their own.
  ~BusyCursor() { ui_.SetBusy(false); }
  // A copy would switch the busy state off a second time, possibly while the first scope is still
  // at work.
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  controls::IUiServices& ui_;
};

// The link an operation opened, closed when the operation ends whatever happened in it.
class LinkGuard {
 public:
  LinkGuard(const DeviceApi& api, TClockInfo& info) : api_(api), info_(info) {}
  // CloseDeviceLink returns at once on a handle of 0, so code inside the scope may close the link
  // itself.
  ~LinkGuard() { CloseDeviceLink(api_, info_); }
  LinkGuard(const LinkGuard&) = delete;
  LinkGuard& operator=(const LinkGuard&) = delete;

 private:
  const DeviceApi& api_;
  // A reference into the list row, so the row must not be deleted while the guard lives.
  TClockInfo& info_;
};

// The texts ReadLanIPAndMac_4G hands out, allocated by the library and released with free().
struct NetworkRead {
  // The texts start as null, so that the destructor can free whatever the library left unset:
  // free() ignores null.
  char* ip = nullptr;
  char* mask = nullptr;
  char* gateway = nullptr;
  char* mac = nullptr;
  int32_t port1 = 0;
  int32_t port2 = 0;
  int32_t setting = 0;
  int32_t result = -1;

  NetworkRead(const DeviceApi& api, int32_t handle) {
    // The MAC comes last in the argument list, after the ports and the setting, unlike the order
    // of the fields here.
    result = api.ReadLanIPAndMac_4G(handle, &ip, &mask, &gateway, &port1, &port2, &setting, &mac);
  }
  ~NetworkRead() {
    std::free(ip);
    std::free(mask);
    std::free(gateway);
    std::free(mac);
  }
  // A copy would free the same texts twice.
  NetworkRead(const NetworkRead&) = delete;
  NetworkRead& operator=(const NetworkRead&) = delete;

  // Null gives an empty string. The result is a QString of its own and stays valid after the texts
  // are freed.
  static QString Text(const char* text) { return text ? QString::fromStdString(text::FromGbk(text)) : QString(); }
};

// Returns a temporary. Its c_str() holds until the end of the full expression, so it can be used
// inside an argument list but must not be kept in a pointer.
std::string Gbk(const QString& text) { return text::ToGbk(text.toStdString()); }

// Lower-case hexadecimal with at least two digits: 10 gives "0a" and 300 gives "12c".
// ParseClockIdHex reads this form back.
QString Hex2(int32_t value) { return QString::asprintf("%.2x", static_cast<unsigned>(value)); }

// A button with room beside its text.
QPushButton* Button(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setMinimumWidth(button->sizeHint().width() + 12);
  return button;
}

}  // namespace

TFrmClockMain::TFrmClockMain(const DeviceApi& api, std::shared_ptr<controls::IUiServices> ui,
                             std::filesystem::path conf_folder, QWidget* parent)
    : QMainWindow(parent), api_(api), ui_(std::move(ui)), conf_folder_(std::move(conf_folder)) {
  pages = new QTabWidget(this);
  setCentralWidget(pages);
  // The build order is the tab order. The device page has to come first, because ApplyEdition
  // returns to index 0.
  BuildDevicePage();
  BuildUpgradePage();
  BuildRecordPage();
  BuildInternalPage();
  BuildSerialPage();
  // An empty page that ApplyEdition hides in every edition.
  init_page = new QWidget(pages);
  pages->addTab(init_page, QStringLiteral("初始化"));

  status_panel = new QLabel(this);
  status_panel->setAutoFillBackground(true);
  status_panel->setContentsMargins(4, 0, 4, 0);
  status_edit = new QLineEdit(this);
  status_edit->setFixedWidth(80);
  statusBar()->addWidget(status_panel, 1);
  statusBar()->addPermanentWidget(status_edit);
  resize(820, 560);
  WireRecordAndSerialPages();
  // Comes last, because it fills and hides widgets from several pages and from the status bar.
  FormCreate();
}

void TFrmClockMain::BuildDevicePage() {
  device_page = new QWidget(pages);
  auto* layout = new QVBoxLayout(device_page);
  lvDevList = new QTreeWidget(device_page);
  lvDevList->setRootIsDecorated(false);
  lvDevList->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Cells are not edited in place; a double click opens the edit dialog instead, so typed values
  // pass its checks.
  lvDevList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvDevList->setHeaderLabels({QStringLiteral("机号"), QStringLiteral("IP地址/串口"), QStringLiteral("MAC地址"),
                              QStringLiteral("端口/波特率"), QStringLiteral("机型"), QStringLiteral("通讯方式"),
                              QStringLiteral("搜机序列号")});
  lvDevList->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; "
                                          "border-bottom: 1px solid #d0d0d0; }"));
  // In the order of the header labels above; a new column needs an entry in both.
  const int widths[kColCount] = {70, 130, 140, 90, 60, 80, 150};
  for (int c = 0; c < kColCount; ++c) lvDevList->setColumnWidth(c, widths[c]);
  layout->addWidget(lvDevList, 1);

  auto* buttons = new QHBoxLayout;
  search_button = Button(QStringLiteral("搜索TCP/IP设备"), device_page);
  add_button = Button(QStringLiteral("添加设备"), device_page);
  ip_button = Button(QStringLiteral("IP 设置"), device_page);
  test_button = Button(QStringLiteral("连接测试"), device_page);
  init_button = Button(QStringLiteral("初始化K20A"), device_page);
  clear_records_button = Button(QStringLiteral("清除数据"), device_page);
  clear_lists_button = Button(QStringLiteral("清除名单"), device_page);
  for (QPushButton* b : {search_button, add_button, ip_button, test_button, init_button, clear_records_button,
                         clear_lists_button})
    buttons->addWidget(b);
  buttons->addStretch();
  layout->addLayout(buttons);
  pages->addTab(device_page, QStringLiteral("设备联机"));

  connect(search_button, &QPushButton::clicked, this, [this] { SearchDevices(); });
  connect(add_button, &QPushButton::clicked, this, [this] { AddDevice(); });
  connect(ip_button, &QPushButton::clicked, this, [this] { SetDeviceIp(); });
  connect(test_button, &QPushButton::clicked, this, [this] { TestConnection(); });
  // The clicked row is not passed on: EditDevice works on the first ticked row, like the menu and
  // the buttons.
  connect(lvDevList, &QTreeWidget::itemDoubleClicked, this, [this] { EditDevice(); });

  list_menu = new QMenu(this);
  // The menu calls the same methods as the buttons, so both follow the same ticks and busy checks.
  // The actions are kept as members so they can be reached later, as ApplyEdition does to hide the
  // MAC change.
  menu_test = list_menu->addAction(QStringLiteral("连接测试"), this, [this] { TestConnection(); });
  menu_delete = list_menu->addAction(QStringLiteral("删除"), this, [this] { DeleteDevice(); });
  menu_edit = list_menu->addAction(QStringLiteral("修改"), this, [this] { EditDevice(); });
  list_menu->addSeparator();
  menu_ip = list_menu->addAction(QStringLiteral("IP设置"), this, [this] { SetDeviceIp(); });
  menu_mac = list_menu->addAction(QStringLiteral("Mac修改"), this, [this] { ChangeMac(); });
  lvDevList->setContextMenuPolicy(Qt::CustomContextMenu);
  // For an item view this position is relative to the viewport, not to the widget with its header;
  // mapping it from the widget itself would shift the menu.
  connect(lvDevList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { list_menu->popup(lvDevList->viewport()->mapToGlobal(at)); });
}

void TFrmClockMain::BuildUpgradePage() {
  upgrade_page = new QWidget(pages);
  auto* layout = new QVBoxLayout(upgrade_page);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("选择升级文件："), upgrade_page));
  firmware_path = new QLineEdit(upgrade_page);
  row->addWidget(firmware_path, 1);
  choose_file_button = Button(QStringLiteral("选择文件"), upgrade_page);
  row->addWidget(choose_file_button);
  layout->addLayout(row);
  auto* action = new QHBoxLayout;
  upgrade_button = Button(QStringLiteral("升 级"), upgrade_page);
  action->addWidget(upgrade_button);
  action->addStretch();
  layout->addLayout(action);
  upgrade_progress = new QProgressBar(upgrade_page);
  upgrade_progress->setRange(0, 100);
  upgrade_progress->setValue(0);
  layout->addWidget(upgrade_progress);
  layout->addStretch();
  pages->addTab(upgrade_page, QStringLiteral("设备升级"));

  connect(choose_file_button, &QPushButton::clicked, this, [this] { ChooseFirmwareFile(); });
  connect(upgrade_button, &QPushButton::clicked, this, [this] { StartUpgrade(); });
}

void TFrmClockMain::BuildRecordPage() {
  record_page = new QWidget(pages);
  auto* layout = new QVBoxLayout(record_page);
  auto* row = new QHBoxLayout;
  read_deleted_button = Button(QStringLiteral("读删除记录"), record_page);
  save_as_button = Button(QStringLiteral("另存为…"), record_page);
  row->addWidget(read_deleted_button);
  row->addWidget(save_as_button);
  row->addSpacing(16);
  row->addWidget(new QLabel(QStringLiteral("开始时间："), record_page));
  record_start = new QDateEdit(record_page);
  record_start->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  row->addWidget(record_start);
  row->addWidget(new QLabel(QStringLiteral("结束时间："), record_page));
  record_end = new QDateEdit(record_page);
  record_end->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  row->addWidget(record_end);
  filter_button = Button(QStringLiteral("过滤"), record_page);
  row->addWidget(filter_button);
  row->addStretch();
  layout->addLayout(row);
  record_progress = new QProgressBar(record_page);
  record_progress->setValue(0);
  layout->addWidget(record_progress);
  record_grid = new QTableView(record_page);
  layout->addWidget(record_grid, 1);
  pages->addTab(record_page, QStringLiteral("补采记录"));
}

void TFrmClockMain::BuildInternalPage() {
  internal_page = new QWidget(pages);
  auto* layout = new QVBoxLayout(internal_page);
  auto* row = new QHBoxLayout;
  // `row` is captured by reference, so after it is pointed at a new layout below, the same lambda
  // fills that one. A width of 0 means no fixed width: the field then takes the spare room with
  // stretch 1.
  auto add = [&](const QString& label, QLineEdit*& edit, const QString& text, int width) {
    row->addWidget(new QLabel(label, internal_page));
    edit = new QLineEdit(text, internal_page);
    if (width > 0) edit->setFixedWidth(width);
    row->addWidget(edit, width > 0 ? 0 : 1);
  };
  add(QStringLiteral("开始地址:"), dump_start, QStringLiteral("0000"), 60);
  add(QStringLiteral("结束地址:"), dump_end, QStringLiteral("1000"), 60);
  add(QStringLiteral("每包大小:"), dump_chunk, QStringLiteral("256"), 50);
  row->addStretch();
  layout->addLayout(row);
  // The file path gets a row of its own: a whole folder path stays readable.
  row = new QHBoxLayout;
  add(QStringLiteral("文件路径:"), dump_path, QString::fromStdString((conf_folder_ / "test.bin").string()), 0);
  dump_save = new QCheckBox(QStringLiteral("保存文件"), internal_page);
  dump_save->setChecked(true);
  row->addWidget(dump_save);
  dump_button = Button(QStringLiteral("读取"), internal_page);
  row->addWidget(dump_button);
  layout->addLayout(row);
  auto* progress_row = new QHBoxLayout;
  dump_progress = new QProgressBar(internal_page);
  dump_progress->setRange(1, 100);
  // The range starts at 1, and a progress bar ignores values outside its range, so 1 is the lowest
  // it can show.
  dump_progress->setValue(1);
  progress_row->addWidget(dump_progress, 1);
  dump_percent = new QLabel(QStringLiteral("完成百分比: 0%  "), internal_page);
  progress_row->addWidget(dump_percent);
  layout->addLayout(progress_row);
  dump_memo = new QPlainTextEdit(internal_page);
  layout->addWidget(dump_memo, 1);
  pages->addTab(internal_page, QStringLiteral("内部测试"));

  connect(dump_button, &QPushButton::clicked, this, [this] { StartDump(); });
}

void TFrmClockMain::BuildSerialPage() {
  serial_page = new QWidget(pages);
  auto* layout = new QVBoxLayout(serial_page);
  auto* serial_group = new QGroupBox(QStringLiteral("序列号"), serial_page);
  auto* serial_rows = new QVBoxLayout(serial_group);
  auto* row = new QHBoxLayout;
  serial_edit = new QLineEdit(serial_group);
  // Typing stops at the longest serial a set takes; a serial read from a device (a current-protocol
  // device has 16 digits) is shown whole, which a maximum length would cut.
  serial_edit->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral(".{0,%1}").arg(kSerialMaxLength)), serial_edit));
  row->addWidget(serial_edit, 1);
  serial_read_button = Button(QStringLiteral("读取"), serial_group);
  serial_set_button = Button(QStringLiteral("设置"), serial_group);
  row->addWidget(serial_read_button);
  row->addWidget(serial_set_button);
  serial_rows->addLayout(row);
  auto* file_row = new QHBoxLayout;
  serial_save = new QCheckBox(QStringLiteral("是否保存成文件"), serial_group);
  serial_file = new QLineEdit(QStringLiteral("Serialback.txt"), serial_group);
  file_row->addWidget(serial_save);
  file_row->addWidget(serial_file, 1);
  serial_rows->addLayout(file_row);
  layout->addWidget(serial_group);

  // Kept as a member because ApplyEdition shows or hides the whole group according to kEdition.
  type_group = new QGroupBox(QStringLiteral("设备型号"), serial_page);
  auto* type_row = new QHBoxLayout(type_group);
  type_row->addWidget(new QLabel(QStringLiteral("型  号"), type_group));
  type_combo = new QComboBox(type_group);
  type_combo->addItems({QStringLiteral("QVK68"), QStringLiteral("QVK64"), QStringLiteral("QVK20")});
  type_row->addWidget(type_combo, 1);
  type_read_button = Button(QStringLiteral("读取"), type_group);
  type_set_button = Button(QStringLiteral("设置"), type_group);
  type_row->addWidget(type_read_button);
  type_row->addWidget(type_set_button);
  layout->addWidget(type_group);
  layout->addStretch();
  pages->addTab(serial_page, QStringLiteral("设置序列号"));
}

std::filesystem::path TFrmClockMain::ConfFile() const { return conf_folder_ / "conf.ini"; }

void TFrmClockMain::FormCreate() {
  customer_edition_ = true;
  const QDate today = ui_->Now().date();
  // The range runs from the first of the current month to today: on 17 May it is 1 May to 17 May.
  record_start->setDate(QDate(today.year(), today.month(), 1));
  record_end->setDate(today);
  // Restores the path FormClose saved under the same section and key; without an entry the field
  // stays empty.
  firmware_path->setText(QString::fromStdString(text::ReadIniText(ConfFile(), "CLOCK", "UPDATEFILE", "")));
  ApplyEdition();
}

void TFrmClockMain::FormClose() {
  // An empty field is not written, so the path remembered from an earlier run survives.
  if (!firmware_path->text().isEmpty())
    text::WriteIniText(ConfFile(), "CLOCK", "UPDATEFILE", firmware_path->text().toStdString());
}

void TFrmClockMain::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

// Two sources decide what is visible: customer_edition_, a member that can change while the
// program runs, and kEdition, which is fixed for the program. Every item is set outright, not
// toggled, so the method can run again after the member changes.
void TFrmClockMain::ApplyEdition() {
  const bool internal = !customer_edition_;
  pages->setTabVisible(pages->indexOf(init_page), false);
  setWindowTitle(customer_edition_ ? QStringLiteral("新K20设置工具 - 客户版") : QStringLiteral("新K20设置工具 - 内部版"));
  pages->setTabVisible(pages->indexOf(internal_page), internal);
  pages->setTabVisible(pages->indexOf(serial_page), internal);
  clear_records_button->setVisible(internal);
  clear_lists_button->setVisible(internal);
  menu_mac->setVisible(internal);
  init_button->setVisible(kEdition.init_button);
  type_group->setVisible(kEdition.type_group);
  status_edit->setVisible(kEdition.status_switch);
  // Goes back to the device page, as the page that was in front may just have been hidden.
  pages->setCurrentIndex(0);
}

// Kind 0 is green with a short beep, kind 1 red with a long one, and any other kind, such as the 2
// used for refusals, red without a sound.
void TFrmClockMain::ShowStatus(const QString& text, int kind) {
  // Starts from the present palette so that only the two colours set here change.
  QPalette palette = status_panel->palette();
  palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  palette.setColor(QPalette::WindowText, kind == 0 ? QColor(0x00, 0x80, 0x00) : QColor(0xFF, 0x00, 0x00));
  status_panel->setPalette(palette);
  if (kind == 0) ui_->Beep(2500, 150);
  if (kind == 1) ui_->Beep(2500, 450);
  status_panel->setText(text);
}

std::vector<DeviceItem*> TFrmClockMain::TickedDevices() const {
  std::vector<DeviceItem*> ticked;
  for (int i = 0; i < lvDevList->topLevelItemCount(); ++i) {
    // The cast is unchecked, so the list may hold nothing but DeviceItem rows.
    auto* item = static_cast<DeviceItem*>(lvDevList->topLevelItem(i));
    if (item->checkState(kColClockId) == Qt::Checked) ticked.push_back(item);
  }
  // The list keeps ownership; these pointers go stale once a row is deleted or the list is
  // cleared.
  return ticked;
}

DeviceItem* TFrmClockMain::GetSelectedDevice() {
  const auto ticked = TickedDevices();
  // The first ticked row in list order wins, and further ticks are ignored here. When RefuseBusy
  // returns true the result is null too, so callers need just one test.
  if (!ticked.empty()) return RefuseBusy({ticked.front()}) ? nullptr : ticked.front();
  ShowStatus(QStringLiteral("请选择设备！"), 2);
  return nullptr;
}

void TFrmClockMain::SearchDevices() {
  // A new search would drop the entries the workers run on.
  if (!workers_.empty()) {
    ShowStatus(QStringLiteral("设备正忙，请稍候！"), 2);
    return;
  }
  BusyCursor busy(*ui_);
  // Repainting is off while the list is emptied and refilled. Restore turns it on again on every
  // way out, including the early return after a failed search.
  lvDevList->setUpdatesEnabled(false);
  struct Restore {
    QTreeWidget* list;
    ~Restore() { list->setUpdatesEnabled(true); }
  } restore{lvDevList};
  // Deletes every row with its entry, devices added by hand included, and does so before the
  // search, so a failed search leaves the list empty.
  lvDevList->clear();
  // Sized for the largest answer, 256 records, because the library gets no length. ReadLanDevices
  // limits the reported count to what fits.
  std::vector<uint8_t> buffer(kLanSearchBufferSize, 0);
  int32_t count = 0;
  if (!api_.SearchLanDevice(buffer.data(), &count)) return;
  const auto devices = ReadLanDevices(buffer, count);
  for (const TLanDeviceInfo& d : devices) {
    // Giving the list as parent appends the row and hands its ownership to the list.
    auto* item = new DeviceItem(lvDevList);
    item->setCheckState(kColClockId, Qt::Unchecked);
    item->setText(kColClockId, Hex2(d.clock_id));
    item->setText(kColAddress, d.ip);
    item->setText(kColMac, d.mac);
    item->setText(kColPort, QString::number(d.port));
    // Shows the bare number, 20 for example, where a device added by hand shows a name such as
    // "K20".
    item->setText(kColModel, QString::number(d.model_code));
    item->setText(kColStyle, QStringLiteral("TCP/UDP"));
    item->setText(kColSerial, d.serial);
    TClockInfo& info = item->info;
    info.clock_id = d.clock_id;
    info.ip = d.ip;
    info.mask = d.mask;
    info.gateway = d.gateway;
    info.net_port = d.port;
    info.model_code = d.model_code;
    info.mac = d.mac;
    info.serial = d.serial;
    // The value of kStyleNetwork; it makes OpenDeviceLink use the address and port.
    info.comm_style = 2;
  }
  ShowStatus(QStringLiteral("搜索到TCP/UDP设备%1台").arg(devices.size()), 0);
}

// Copies an accepted dialog into both the row's columns and its entry. The dialog's checks have
// passed by then, so the fallbacks below are not expected to apply.
void TFrmClockMain::StoreDialog(const TFrmClockInfo& dialog, DeviceItem& item) {
  const bool network = dialog.IsNetwork();
  const QString model = dialog.model->currentText();
  item.setText(kColClockId, dialog.clock_id->text());
  item.setText(kColAddress, network ? dialog.ip->text() : dialog.com_port->currentText());
  item.setText(kColMac, QString());
  item.setText(kColPort, network ? dialog.port->text() : dialog.baud->currentText());
  item.setText(kColModel, model);
  item.setText(kColStyle, network ? QStringLiteral("TCP/UDP") : QStringLiteral("232/485"));
  TClockInfo& info = item.info;
  // Typed as hexadecimal: "1F" is stored as 31, while the column keeps the text as typed.
  info.clock_id = ParseClockIdHex(dialog.clock_id->text()).value_or(0);
  info.comm_style = network ? 2 : 0;
  info.model_number = ModelNumber(model);
  // Only the chosen side is written. The other side's fields keep their former values, and
  // comm_style tells which ones count.
  if (network) {
    info.ip = dialog.ip->text();
    info.net_port = NumberOr(dialog.port->text(), 4001);
  } else {
    // The list starts at COM1, so index 0 means port 1.
    info.com_port = dialog.com_port->currentIndex() + 1;
    info.baud_rate = NumberOr(dialog.baud->currentText(), 9600);
  }
}

void TFrmClockMain::AddDevice() {
  TFrmClockInfo dialog(ui_, EditionModels(), this);
  dialog.setWindowTitle(QStringLiteral("添加设备"));
  if (ui_->ExecDialog(dialog) != QDialog::Accepted) return;
  // The row is made only after OK, so a cancelled dialog leaves the list as it was.
  auto* item = new DeviceItem(lvDevList);
  item->setCheckState(kColClockId, Qt::Unchecked);
  item->info.mask.clear();
  item->info.gateway.clear();
  item->info.mac.clear();
  StoreDialog(dialog, *item);
}

void TFrmClockMain::EditDevice() {
  DeviceItem* item = GetSelectedDevice();
  if (!item) return;
  TFrmClockInfo dialog(ui_, EditionModels(), this);
  dialog.setWindowTitle(QStringLiteral("修改设备"));
  dialog.clock_id->setText(item->text(kColClockId));
  const bool network = item->info.comm_style != 0;
  // Set before the fields are filled, so that the matching panel shows and Check() tests the right
  // side.
  dialog.SetNetwork(network);
  if (network) {
    dialog.ip->setText(item->text(kColAddress));
    dialog.port->setText(item->text(kColPort));
  } else {
    // findText gives -1 for a text the box does not hold; the dialog's check then asks for a
    // choice.
    dialog.com_port->setCurrentIndex(dialog.com_port->findText(item->text(kColAddress)));
    dialog.baud->setCurrentIndex(dialog.baud->findText(item->text(kColPort)));
  }
  // A model the list does not hold (a searched device shows its model code) leaves none chosen.
  dialog.model->setCurrentIndex(dialog.model->findText(item->text(kColModel)));
  if (ui_->ExecDialog(dialog) != QDialog::Accepted) return;
  StoreDialog(dialog, *item);
}

void TFrmClockMain::DeleteDevice() {
  DeviceItem* item = GetSelectedDevice();
  // Deleting the item also takes it out of the list. With nothing ticked or a busy device the
  // pointer is null, and delete does nothing.
  delete item;
}

void TFrmClockMain::TestConnection() {
  // GetSelectedDevice looks at the first ticked row only; the second check covers all the ticked
  // ones before any link is opened.
  if (!GetSelectedDevice() || RefuseBusy(TickedDevices())) return;
  BusyCursor busy(*ui_);
  for (DeviceItem* item : TickedDevices()) {
    TClockInfo& info = item->info;
    if (!OpenDeviceLink(api_, info)) {
      ShowStatus(QStringLiteral("连接设备[%1]失败！").arg(Hex2(info.clock_id)), 1);
      // The first failure ends the test, and later rows are not tried. OpenDeviceLink has already
      // tried to close a link that got no answer.
      return;
    }
    ShowStatus(QStringLiteral("连接设备[%1]成功！").arg(Hex2(info.clock_id)), 0);
    // Closed before the next row is tried, which matters when two serial entries share a COM port.
    CloseDeviceLink(api_, info);
  }
}

void TFrmClockMain::SetDeviceIp() {
  DeviceItem* item = GetSelectedDevice();
  // Serial entries have no network settings, so they are left alone.
  if (!item || item->info.comm_style == 0) return;
  TClockInfo& info = item->info;
  TFrmIPSet dialog(ui_, this);
  dialog.SetCustomerEdition(customer_edition_);
  {
    // The inner scope ends the busy cursor before the dialog waits for the user.
    BusyCursor busy(*ui_);
    bool filled = false;
    if (OpenDeviceLink(api_, info)) {
      // Lives to the end of this block, and the fields have copied the texts by then.
      const NetworkRead read(api_, info.handle);
      if (read.result == 0) {
        dialog.ip->setText(NetworkRead::Text(read.ip));
        dialog.mask->setText(NetworkRead::Text(read.mask));
        dialog.gateway->setText(NetworkRead::Text(read.gateway));
        dialog.mac->setText(MacWithDashes(NetworkRead::Text(read.mac)));
        dialog.port->setText(QString::number(read.port2));
        filled = true;
      }
    }
    // When the link does not open or the read fails, the form starts from what the entry
    // remembers.
    if (!filled) {
      dialog.ip->setText(info.ip);
      dialog.mask->setText(info.mask);
      dialog.gateway->setText(info.gateway);
      dialog.mac->setText(info.mac);
      dialog.port->setText(QString::number(info.net_port));
    }
    // The link is not held open while the user types. If it never opened, this does nothing.
    CloseDeviceLink(api_, info);
    dialog.auto_ip->setCurrentIndex(0);
  }
  if (ui_->ExecDialog(dialog) != QDialog::Accepted) return;
  BusyCursor busy(*ui_);
  // The texts as the checks read them.
  const QString ip = dialog.ip->text().trimmed();
  const QString mask = dialog.mask->text().trimmed();
  const QString gateway = dialog.gateway->text().trimmed();
  const QString mac = dialog.mac->text().trimmed();
  const int port = NumberOr(dialog.port->text(), 4001);
  // Runs after the link was closed and passes 0 as the handle; the device is named by its clock
  // id. The one typed port goes into both port arguments.
  const int32_t result = api_.SetK20StaticIP(0, info.clock_id, Gbk(ip).c_str(), Gbk(mask).c_str(),
                                             Gbk(gateway).c_str(), port, port, 0, Gbk(mac).c_str());
  if (result != 0) {
    ShowStatus(QStringLiteral("设置IP失败！"), 1);
    return;
  }
  // The entry and its columns change only after the device accepted the settings, so after a
  // failure they still show the former ones.
  info.ip = ip;
  info.net_port = port;
  info.mask = mask;
  info.gateway = gateway;
  info.mac = mac;
  item->setText(kColAddress, ip);
  item->setText(kColMac, mac);
  item->setText(kColPort, QString::number(port));
  ShowStatus(QStringLiteral("设置IP成功！"), 0);
}

void TFrmClockMain::ChangeMac() {
  DeviceItem* item = GetSelectedDevice();
  if (!item || item->info.comm_style == 0) return;
  TClockInfo& info = item->info;
  if (!OpenDeviceLink(api_, info)) {
    CloseDeviceLink(api_, info);
    ShowStatus(QStringLiteral("连接失败！"), 1);
    return;
  }
  // Unlike in SetDeviceIp, the link stays open while the dialog is up, because the write below
  // uses its handle. Declared after the open succeeded, the guard covers every return from here
  // on.
  LinkGuard link(api_, info);
  // Has to outlive the write below, which passes these raw texts back. Being declared after the
  // guard, it is destroyed first, so the texts are freed before the link closes.
  const NetworkRead read(api_, info.handle);
  if (read.result != 0) {
    ShowStatus(QStringLiteral("无法读取MAC地址"), 1);
    return;
  }
  const QString old_mac = MacWithDashes(NetworkRead::Text(read.mac));
  TFrmMacSet dialog(ui_, this);
  dialog.old_mac->setText(old_mac);
  dialog.new_mac->setText(old_mac);
  if (ui_->ExecDialog(dialog) != QDialog::Accepted) return;
  const QString new_mac = dialog.new_mac->text().trimmed();
  // An unchanged MAC is not written to the device. The comparison is exact, so a change of letter
  // case alone counts as a new one.
  if (new_mac == old_mac) return;
  // The call sets all network values together, so the address, mask and gateway just read go back
  // along with the new MAC. They are still in the library's encoding and need no conversion; a
  // null text is passed as an empty one.
  const int32_t result = api_.SetK20StaticIP(info.handle, info.clock_id, read.ip ? read.ip : "",
                                             read.mask ? read.mask : "", read.gateway ? read.gateway : "", read.port1,
                                             read.port1, 0, Gbk(new_mac).c_str());
  if (result != 0) {
    ShowStatus(QStringLiteral("MAC地址设置失败！"), 1);
    return;
  }
  info.mac = new_mac;
  item->setText(kColMac, new_mac);
  ShowStatus(QStringLiteral("MAC地址设置成功！"), 0);
}

}  // namespace qv::setuptool
