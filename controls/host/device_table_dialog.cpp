/*
 * Lists the device server's devices in a table and edits them through a form below it. Reload
 * rebuilds the rows from devserver::Devices(), and a change of selection runs ShowSelected, which
 * copies the entry into the form. The three buttons go the other way: they take the entry or its
 * Dev_id from the form, hand it to devserver, let Report write the outcome to the status line and
 * call Reload only on success. The dialog keeps no list of its own, so rows and form are read from
 * devserver anew.
 */
#include "device_table_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "devserver/device_server.h"

namespace qv::host {

using devserver::DeviceEntry;
using devserver::DeviceLink;
using devserver::DeviceListError;

namespace {

// For USB the number comes from l.port, the field that holds the UDP port of a network link. A
// kind outside the enum gives an empty text.
QString LinkText(const DeviceLink& l) {
  switch (l.kind) {
    case DeviceLink::Kind::kSerial:
      return QStringLiteral("COM%1, %2 baud").arg(l.com_port).arg(l.baud);
    case DeviceLink::Kind::kNetwork:
      return QStringLiteral("UDP %1:%2").arg(QString::fromStdString(l.address)).arg(l.port);
    case DeviceLink::Kind::kUsb:
      return QStringLiteral("USB device %1").arg(l.port);
  }
  return {};
}

// The range has to be set before the value: QSpinBox clamps a value to its current range, which is
// 0 to 99 at first, so a UDP port of 5005 would become 99.
QSpinBox* Spin(int low, int high, int value) {
  auto* s = new QSpinBox;
  s->setRange(low, high);
  s->setValue(value);
  return s;
}

}  // namespace

DeviceTableDialog::DeviceTableDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Device table"));
  setObjectName(QStringLiteral("deviceTableDialog"));

  file_ = new QLabel;
  file_->setObjectName(QStringLiteral("tableFile"));
  file_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  file_->setWordWrap(true);

  table_ = new QTableWidget(0, 4);
  table_->setObjectName(QStringLiteral("deviceTable"));
  table_->setHorizontalHeaderLabels({"Dev_id", "Name", "Link", "Clock id"});
  table_->verticalHeader()->hide();
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  // The slot writes to form widgets that are made further down; this works because no row is
  // selected before the Reload that ends the constructor.
  connect(table_, &QTableWidget::itemSelectionChanged, this, &DeviceTableDialog::ShowSelected);

  dev_id_ = Spin(1, 2147483647, 1);
  dev_id_->setObjectName(QStringLiteral("devId"));
  name_ = new QLineEdit;
  name_->setObjectName(QStringLiteral("deviceName"));
  name_->setMaxLength(static_cast<int>(devserver::DeviceList::kNameBytes));
  link_kind_ = new QComboBox;
  link_kind_->setObjectName(QStringLiteral("linkKind"));
  // The index of an item is cast to DeviceLink::Kind and back, so the order here has to follow the
  // enum's values.
  link_kind_->addItems({"Serial line", "Network (UDP)", "USB"});

  // One page of link fields per link kind.
  link_fields_ = new QStackedWidget;
  com_port_ = Spin(1, 255, 1);
  com_port_->setPrefix(QStringLiteral("COM"));
  baud_ = new QComboBox;
  // The rate is stored as item data too, and FormEntry and ShowSelected go by that number instead
  // of the text.
  for (int b : {2400, 4800, 9600, 19200, 38400, 57600, 115200}) baud_->addItem(QString::number(b), b);
  baud_->setCurrentText(QStringLiteral("9600"));
  auto* serial = new QWidget;
  auto* serial_row = new QHBoxLayout(serial);
  serial_row->setContentsMargins(0, 0, 0, 0);
  serial_row->addWidget(new QLabel(QStringLiteral("Port")));
  serial_row->addWidget(com_port_);
  serial_row->addWidget(new QLabel(QStringLiteral("Baud")));
  serial_row->addWidget(baud_);
  serial_row->addStretch();
  address_ = new QLineEdit(QStringLiteral("127.0.0.1"));
  address_->setObjectName(QStringLiteral("address"));
  address_->setInputMask(QString());
  address_->setPlaceholderText(QStringLiteral("dotted IPv4 address"));
  udp_port_ = Spin(1, 65535, 5005);
  udp_port_->setObjectName(QStringLiteral("udpPort"));
  auto* network = new QWidget;
  auto* network_row = new QHBoxLayout(network);
  network_row->setContentsMargins(0, 0, 0, 0);
  network_row->addWidget(new QLabel(QStringLiteral("Address")));
  network_row->addWidget(address_, 1);
  network_row->addWidget(new QLabel(QStringLiteral("Port")));
  network_row->addWidget(udp_port_);
  usb_number_ = Spin(0, 255, 1);
  auto* usb = new QWidget;
  auto* usb_row = new QHBoxLayout(usb);
  usb_row->setContentsMargins(0, 0, 0, 0);
  usb_row->addWidget(new QLabel(QStringLiteral("Device number")));
  usb_row->addWidget(usb_number_);
  usb_row->addStretch();
  // The pages stand in the order of the link_kind_ items, because the connection below uses the
  // combo box's index as the page's: index 1 shows the address and UDP port.
  link_fields_->addWidget(serial);
  link_fields_->addWidget(network);
  link_fields_->addWidget(usb);
  connect(link_kind_, &QComboBox::currentIndexChanged, link_fields_, &QStackedWidget::setCurrentIndex);
  clock_id_ = Spin(0, 65535, 1);
  clock_id_->setObjectName(QStringLiteral("clockId"));

  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  form->addRow(QStringLiteral("Dev_id"), dev_id_);
  form->addRow(QStringLiteral("Name"), name_);
  form->addRow(QStringLiteral("Link"), link_kind_);
  form->addRow(QString(), link_fields_);
  form->addRow(QStringLiteral("Clock id"), clock_id_);

  auto* add = new QPushButton(QStringLiteral("Add"));
  add->setObjectName(QStringLiteral("addDevice"));
  auto* change = new QPushButton(QStringLiteral("Save changes"));
  change->setObjectName(QStringLiteral("changeDevice"));
  auto* remove = new QPushButton(QStringLiteral("Remove"));
  remove->setObjectName(QStringLiteral("removeDevice"));
  connect(add, &QPushButton::clicked, this, &DeviceTableDialog::AddDevice);
  connect(change, &QPushButton::clicked, this, &DeviceTableDialog::ChangeDevice);
  connect(remove, &QPushButton::clicked, this, &DeviceTableDialog::RemoveDevice);
  auto* edit_row = new QHBoxLayout;
  edit_row->addWidget(add);
  edit_row->addWidget(change);
  edit_row->addWidget(remove);
  edit_row->addStretch();

  status_ = new QLabel;
  status_->setObjectName(QStringLiteral("status"));
  status_->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  // A Close button has the reject role, so its click arrives as rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* v = new QVBoxLayout(this);
  v->addWidget(file_);
  v->addWidget(table_, 1);
  v->addLayout(form);
  v->addLayout(edit_row);
  v->addWidget(status_);
  v->addWidget(buttons);
  resize(640, 480);
  // Runs last because it writes to file_, status_ and table_ and, through the selection, to the
  // form. With an empty table no row is selected and the form keeps the defaults given above.
  Reload();
}

// Selects the device whose Dev_id is `select`, or the first row when none is given or it is not in
// the list; an empty table gets no selection.
void DeviceTableDialog::Reload(std::optional<int32_t> select) {
  file_->setText(QStringLiteral("Table file: %1").arg(QString::fromStdString(devserver::DeviceTableFile().string())));
  const std::vector<DeviceEntry> devices = devserver::Devices();
  // Written only when there is a problem, so that a message Report has just set, such as "Device 5
  // added.", outlives the reload.
  if (const QString problem = FileProblem(); !problem.isEmpty()) status_->setText(problem);
  table_->setRowCount(static_cast<int>(devices.size()));
  int selected = -1;
  for (int r = 0; r < static_cast<int>(devices.size()); ++r) {
    const DeviceEntry& e = devices[static_cast<size_t>(r)];
    auto* id = new QTableWidgetItem(QString::number(e.dev_id));
    // ShowSelected finds the device by this number and not by its row, as the list may have
    // changed since the rows were made.
    id->setData(Qt::UserRole, e.dev_id);
    id->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table_->setItem(r, 0, id);
    table_->setItem(r, 1, new QTableWidgetItem(e.name));
    table_->setItem(r, 2, new QTableWidgetItem(LinkText(e.link)));
    auto* clock = new QTableWidgetItem(QString::number(e.clock_id));
    clock->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table_->setItem(r, 3, clock);
    if (select && *select == e.dev_id) selected = r;
  }
  table_->resizeColumnToContents(0);
  table_->resizeColumnToContents(2);
  table_->resizeColumnToContents(3);
  if (selected < 0 && table_->rowCount() > 0) selected = 0;
  if (selected >= 0) table_->selectRow(selected);
}

// Looks the row's Dev_id up in a fresh list; if the device is gone, the form stays unchanged. Only
// the link fields of the entry's own kind are written, so the other pages keep their earlier
// values.
void DeviceTableDialog::ShowSelected() {
  const auto rows = table_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  const int32_t id = table_->item(rows.front().row(), 0)->data(Qt::UserRole).toInt();
  for (const DeviceEntry& e : devserver::Devices()) {
    if (e.dev_id != id) continue;
    dev_id_->setValue(e.dev_id);
    name_->setText(e.name);
    link_kind_->setCurrentIndex(static_cast<int>(e.link.kind));
    switch (e.link.kind) {
      case DeviceLink::Kind::kSerial:
        com_port_->setValue(e.link.com_port);
        // A rate that is not on offer is appended to the box. Without this, a device at 1200 baud
        // would give findData -1 and leave no current item, and FormEntry would read the rate back
        // as 0.
        if (baud_->findData(e.link.baud) < 0) baud_->addItem(QString::number(e.link.baud), e.link.baud);
        baud_->setCurrentIndex(baud_->findData(e.link.baud));
        break;
      case DeviceLink::Kind::kNetwork:
        address_->setText(QString::fromStdString(e.link.address));
        udp_port_->setValue(e.link.port);
        break;
      case DeviceLink::Kind::kUsb:
        usb_number_->setValue(e.link.port);
        break;
    }
    clock_id_->setValue(e.clock_id);
  }
}

// Only the fields of the chosen link kind are filled; the others keep DeviceEntry's defaults,
// whatever the hidden pages hold. Name and address lose the spaces at their ends.
DeviceEntry DeviceTableDialog::FormEntry() const {
  DeviceEntry e;
  e.dev_id = dev_id_->value();
  e.name = name_->text().trimmed();
  e.link.kind = static_cast<DeviceLink::Kind>(link_kind_->currentIndex());
  switch (e.link.kind) {
    case DeviceLink::Kind::kSerial:
      e.link.com_port = com_port_->value();
      e.link.baud = baud_->currentData().toInt();
      break;
    case DeviceLink::Kind::kNetwork:
      e.link.address = address_->text().trimmed().toStdString();
      e.link.port = udp_port_->value();
      break;
    case DeviceLink::Kind::kUsb:
      e.link.port = usb_number_->value();
      break;
  }
  e.clock_id = clock_id_->value();
  return e;
}

QString DeviceTableDialog::FileProblem() {
  int line = 0;
  const DeviceListError problem = devserver::DeviceTableProblem(&line);
  if (problem == DeviceListError::kNone) return {};
  return QStringLiteral("The table file does not load: %1%2. It is left as it is; mend it and try again.")
      .arg(QString::fromUtf8(devserver::DeviceListErrorText(problem)),
           line > 0 ? QStringLiteral(" (line %1)").arg(line) : QString());
}

void DeviceTableDialog::Report(DeviceListError error, const QString& done) {
  if (error == DeviceListError::kNone) {
    status_->setText(done);
    return;
  }
  // A refusal of the file itself names the file's line; any other is the entry's.
  const QString problem = FileProblem();
  // The file's message already ends with a full stop, so one is added only to the entry's error
  // text.
  status_->setText(QStringLiteral("Not saved: %1")
                       .arg(problem.isEmpty() ? QString::fromUtf8(devserver::DeviceListErrorText(error)) + QLatin1Char('.')
                                              : problem));
}

// After a refusal there is no Reload, so the form keeps what was typed and can be corrected.
void DeviceTableDialog::AddDevice() {
  const DeviceEntry e = FormEntry();
  const DeviceListError error = devserver::AddDevice(e);
  Report(error, QStringLiteral("Device %1 added.").arg(e.dev_id));
  if (error == DeviceListError::kNone) Reload(e.dev_id);
}

// The call gets only the entry, so the Dev_id in the form, not the selected row, says which device
// is meant.
void DeviceTableDialog::ChangeDevice() {
  const DeviceEntry e = FormEntry();
  const DeviceListError error = devserver::ChangeDevice(e);
  Report(error, QStringLiteral("Device %1 saved.").arg(e.dev_id));
  if (error == DeviceListError::kNone) Reload(e.dev_id);
}

// Goes by the Dev_id in the form, which need not be the selected row's. The entry is looked up
// first because the question shows its name; an unknown id is reported without asking.
void DeviceTableDialog::RemoveDevice() {
  const int32_t id = dev_id_->value();
  const auto entry = [&]() -> std::optional<DeviceEntry> {
    for (const DeviceEntry& e : devserver::Devices())
      if (e.dev_id == id) return e;
    return std::nullopt;
  }();
  if (!entry) {
    Report(DeviceListError::kUnknownId, QString());
    return;
  }
  // Any answer but Yes, closing the box included, leaves the table and the status line as they
  // are.
  if (QMessageBox::question(this, windowTitle(),
                            QStringLiteral("Remove device %1 (%2) from the table?").arg(id).arg(entry->name)) !=
      QMessageBox::Yes)
    return;
  const DeviceListError error = devserver::RemoveDevice(id);
  Report(error, QStringLiteral("Device %1 removed.").arg(id));
  if (error == DeviceListError::kNone) Reload();
}

}  // namespace qv::host
