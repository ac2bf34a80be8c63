// The setup tool's main window: the device list with its search, add, edit, delete and
// connection test, the IP and MAC operations on a list entry, the status line, and the pages of
// the other device functions. Every device call goes through the DeviceApi table on a link opened
// for the operation and closed after it; every dialog, message box, beep and busy cursor goes
// through the UI services, so the window runs offscreen in tests.
#pragma once
#include <QMainWindow>
#include <QTreeWidgetItem>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "link_helpers.h"
#include "record_table.h"
#include "uiservices/ui_services.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QEventLoop;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QThread;
class QTreeWidget;

namespace qv::setuptool {

// One list entry: the item and the TClockInfo it owns.
class DeviceItem : public QTreeWidgetItem {
 public:
  explicit DeviceItem(QTreeWidget* list) : QTreeWidgetItem(list) {}
  TClockInfo info;
};

// Columns of the device list; sub-item n is column n + 1.
enum DeviceColumn { kColClockId, kColAddress, kColMac, kColPort, kColModel, kColStyle, kColSerial, kColCount };

class TFrmClockMain : public QMainWindow {
 public:
  // `conf_folder`: where conf.ini lives.
  TFrmClockMain(const DeviceApi& api, std::shared_ptr<controls::IUiServices> ui, std::filesystem::path conf_folder,
                QWidget* parent = nullptr);
  // Waits for the workers still running.
  ~TFrmClockMain() override;

  // Status line: kind 0 green text with a short beep, 1 red text with a long beep, 2 red text.
  void ShowStatus(const QString& text, int kind);
  // The first ticked list entry, in list order; none: "请选择设备！" and nullptr.
  DeviceItem* GetSelectedDevice();
  // Every ticked entry, in list order.
  std::vector<DeviceItem*> TickedDevices() const;

  // The list operations and the network operations on an entry.
  void SearchDevices();
  void AddDevice();
  void EditDevice();
  void DeleteDevice();
  void TestConnection();
  void SetDeviceIp();
  void ChangeMac();

  bool customer_edition() const { return customer_edition_; }
  // Changes the edition flag and shows what the edition offers.
  void SetCustomerEdition(bool customer) {
    customer_edition_ = customer;
    ApplyEdition();
  }
  // Shows what the edition offers; called at creation.
  void ApplyEdition();
  // The path conf.ini has.
  std::filesystem::path ConfFile() const;

  // --- Re-collection page (recollect_page.cpp) ---
  // "读删除记录": the selected device's deleted records into table `Record`, replacing its rows
  // (asked first when it holds any).
  void ReadDeletedRecords();
  // "过滤": the grid shows the rows of the days from the start date through the end date.
  void FilterRecords();
  // "另存为…": the grid's rows appended to a text file, one tab-separated line each.
  void SaveRecordsAs();
  RecordTable& records() { return records_; }
  // The SQLite file of table `Record`.
  std::filesystem::path RecordFile() const;

  // --- Serial page, device type, initialise and clearing (serial_page.cpp) ---
  void ReadSerialNumber();
  void SetSerialNumber();
  void ReadDeviceType();
  void SetDeviceType();
  // "初始化K20A": every ticked device in list order, asked first.
  void InitialiseDevices();
  // "清除数据" and "清除名单", asked first.
  void ClearDeviceRecords();
  void ClearDeviceNameLists();
  // The status bar's edit after Enter: the access code switches edition B to the internal edition.
  void StatusEditEntered();

  // ---- The upgrade and memory-dump workers (worker_pages.cpp) ----
  // "选择文件": the chosen firmware file goes into the path edit.
  void ChooseFirmwareFile();
  // "升 级": checks the path, keeps it in conf.ini and upgrades the first ticked entry.
  void StartUpgrade();
  // The upgrade's progress on the UI thread: the bar at done × 100 / total (0 for a total of 0).
  // True: the upgrade goes on.
  bool UpgradeProgress(int32_t total, int32_t done);
  // "读取" of the internal page: checks the addresses and the block size, then dumps the first
  // ticked entry's memory.
  void StartDump();
  // True while a worker runs on the entry: its other operations are refused, it is neither edited
  // nor deleted.
  bool IsBusy(const DeviceItem* item) const;
  // When one of `items` is busy: its status and true.
  bool RefuseBusy(const std::vector<DeviceItem*>& items);
  // Runs the window's events until no worker is left.
  void WaitForWorkers();
  size_t running_workers() const { return workers_.size(); }

  QTabWidget* pages;
  QWidget* device_page;
  QWidget* upgrade_page;
  QWidget* record_page;
  QWidget* internal_page;
  QWidget* serial_page;
  QWidget* init_page;

  QTreeWidget* lvDevList;
  QPushButton* search_button;
  QPushButton* add_button;
  QPushButton* ip_button;
  QPushButton* test_button;
  QPushButton* init_button;
  QPushButton* clear_records_button;
  QPushButton* clear_lists_button;
  QMenu* list_menu;
  QAction* menu_test;
  QAction* menu_delete;
  QAction* menu_edit;
  QAction* menu_ip;
  QAction* menu_mac;

  QLineEdit* firmware_path;
  QPushButton* choose_file_button;
  QPushButton* upgrade_button;
  QProgressBar* upgrade_progress;

  QDateEdit* record_start;
  QDateEdit* record_end;
  QPushButton* read_deleted_button;
  QPushButton* save_as_button;
  QPushButton* filter_button;
  QProgressBar* record_progress;
  QTableView* record_grid;

  QLineEdit* dump_start;
  QLineEdit* dump_end;
  QLineEdit* dump_chunk;
  QLineEdit* dump_path;
  QCheckBox* dump_save;
  QPushButton* dump_button;
  QProgressBar* dump_progress;
  QLabel* dump_percent;
  QPlainTextEdit* dump_memo;

  QLineEdit* serial_edit;
  QPushButton* serial_read_button;
  QPushButton* serial_set_button;
  QCheckBox* serial_save;
  QLineEdit* serial_file;
  QGroupBox* type_group;
  QComboBox* type_combo;
  QPushButton* type_read_button;
  QPushButton* type_set_button;

  QLabel* status_panel;
  QLineEdit* status_edit;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildDevicePage();
  void BuildUpgradePage();
  void BuildRecordPage();
  void BuildInternalPage();
  void BuildSerialPage();
  // Connects the re-collection and serial pages' buttons and opens table `Record`.
  void WireRecordAndSerialPages();
  void FormCreate();
  void FormClose();
  // The device dialog's fields into the item's texts and its TClockInfo (add and edit).
  void StoreDialog(const class TFrmClockInfo& dialog, DeviceItem& item);

  // Starts the worker on the entry: busy cursor and busy entry until it ends, then `ended`.
  void StartWorker(QThread* worker, DeviceItem* item, std::function<void()> ended);

  const DeviceApi& api_;
  std::shared_ptr<controls::IUiServices> ui_;
  std::filesystem::path conf_folder_;
  bool customer_edition_ = true;
  RecordTable records_;

  // The running workers and their entries.
  std::map<QThread*, DeviceItem*> workers_;
  QEventLoop* waiting_for_workers_ = nullptr;
};

}  // namespace qv::setuptool
