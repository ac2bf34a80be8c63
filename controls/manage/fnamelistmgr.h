// The name-list manager control: the download list of name-list entries (white, black, pass,
// attendance-and-door and allowance lists) kept in the name-list database, the entries read back
// from devices, and the devices of the device server's table.
//
// Screen (1017 x 642): the device list LvDevice on the left (check boxes choose the devices the
// device actions act on), the action panel on the right, and between them the view switch
// (Radio1 "下载列表", Radio2 "设备名单"), the progress labels Label1 and Label3 with PB1, the page
// control PC1 of six list pages (one grid each over the view), and the page "信息" with the
// memo Memo1 where device results are logged.
//
// The view shows the download list or the rows read back from the selected device, filtered by
// the page's list type. Until the first change of page, view or device it is empty.
#pragma once
#include <QAbstractTableModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTreeWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "controls/control_frame.h"
#include "controls/forms.h"
#include "manage/namelist_db.h"

namespace qv::controls {

class NameListDeviceOps;  // device exchange (wiring)

// A page's grid columns over the rows of the view.
class NameListViewModel final : public QAbstractTableModel {
 public:
  struct Column {
    NameListField field;
    QString title;
  };
  NameListViewModel(std::vector<Column> columns, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  void SetRows(std::vector<NameListEntry> rows);
  const std::vector<NameListEntry>& Rows() const { return rows_; }
  const std::vector<Column>& Columns() const { return columns_; }
  // The text a cell shows (the list type's name in the list-type column).
  QString CellText(int row, int column) const;

 private:
  std::vector<Column> columns_;
  std::vector<NameListEntry> rows_;
};

// The name of a list type ("黑名单" ...), or its number for another type.
QString ListTypeName(int32_t type);

class TFNameListMgr final : public ControlFrame {
  Q_OBJECT
 public:
  // The columns of LvDevice.
  enum DeviceColumn { kColDevId = 0, kColName, kColCapacity, kColWhite, kColBlack, kColAllowance, kColStatus };
  static constexpr int kPageCount = 6;
  static constexpr int kAllPage = 5;

  TFNameListMgr(const ControlContext& context, QWidget* parent);
  ~TFNameListMgr() override;

  // The named widgets.
  QTreeWidget* LvDevice() const { return lv_device_; }
  QRadioButton* Radio1() const { return radio1_; }
  QRadioButton* Radio2() const { return radio2_; }
  PageControl* PC1() const { return pages_; }
  QTableView* Grid(int page) const { return grids_[static_cast<size_t>(page)]; }
  QTableView* CurrentGrid() const { return Grid(PageIndex()); }
  NameListViewModel* PageModel(int page) const { return models_[static_cast<size_t>(page)]; }
  QPlainTextEdit* Memo1() const { return memo1_; }
  QLabel* Label1() const { return label1_; }
  QLabel* Label3() const { return label3_; }
  QProgressBar* PB1() const { return pb1_; }
  QStatusBar* StatusBar1() const { return status_bar_; }
  // The action of that object name (ActStartDownLoad ...), or nullptr.
  QAction* Action(const QString& name) const;

  // The database (open for the control's life when it could be opened).
  NameListDb& Db() { return db_; }
  // Appends a line to Memo1.
  void Log(const QString& line);

  // The devices: the device id of an item, the items in list order, the checked ones, the
  // selected one (nullptr for none).
  static int32_t DeviceIdOf(const QTreeWidgetItem* item);
  std::vector<QTreeWidgetItem*> DeviceItems() const;
  std::vector<QTreeWidgetItem*> CheckedDevices() const;
  QTreeWidgetItem* SelectedDevice() const;
  // Reads the device table from the server into LvDevice (done once at creation); a failing
  // call leaves the list as it was.
  void FillDeviceList();

  // The view: the page shown, whether the device list is shown, the rows the grids show.
  int PageIndex() const { return pages_->currentIndex(); }
  bool DeviceView() const { return radio2_->isChecked(); }
  const std::vector<NameListEntry>& ShownRows() const { return PageModel(PageIndex())->Rows(); }
  // The download list's rows under the current page's filter (whatever the view shows).
  std::vector<NameListEntry> DownloadRowsShown();
  // The view switch: the page's filter, then the download list or the selected device's rows
  // (selecting the first device when none is).
  void RefreshView();
  // Checks Radio1 or Radio2 and switches the view as a click would.
  void ShowDownloadView();
  void ShowDeviceView();

  // The list-editing actions (also run by their actions, buttons and menus).
  void AddEntry();         // ActAddLvListCard
  void EditCurrentEntry();  // ActEditLvListCard, double click on the grids of pages 0 and 5
  void DeleteRows();       // ActDelLvListCard
  void ClearList();        // ActClearLvLIst
  void Exit();             // ActExit

  // The default personal password of new entries ([NameList] DefaultPassword of the settings,
  // four digits; "5807" when unset or not four digits).
  static QString DefaultPersonalPassword();

 signals:
  void OnClose();

 private:
  void BuildActions();
  void BuildDevicePanel();
  QWidget* BuildActionPanel();
  QWidget* BuildMiddle();
  void Connect(const char* action, void (TFNameListMgr::*handler)());
  // Refuses an edit in the device view with its message; true when refused.
  bool RefuseInDeviceView();
  // Shows a database failure.
  void ShowDbError();

  QTreeWidget* lv_device_ = nullptr;
  QRadioButton* radio1_ = nullptr;
  QRadioButton* radio2_ = nullptr;
  PageControl* pages_ = nullptr;
  std::array<QTableView*, kPageCount> grids_{};
  std::array<NameListViewModel*, kPageCount> models_{};
  QPlainTextEdit* memo1_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* label3_ = nullptr;
  QProgressBar* pb1_ = nullptr;
  QStatusBar* status_bar_ = nullptr;
  NameListDb db_;
  bool view_shown_ = false;  // the first switch has happened

  // ---- Device exchange and USB stick (wiring) ----
 public:
  // Download, stop, read-back, counts, clears, one-card delete, capacity and the USB stick.
  NameListDeviceOps& DeviceOps() { return *device_ops_; }

 private:
  void WireDeviceOps();
  std::unique_ptr<NameListDeviceOps> device_ops_;
  // ---- end ----

  // ---- Import and export of text files and workbooks (wiring) ----
 public:
  // ActInputListCard: a tab-separated text file or a workbook into the download list, through
  // the mapping dialog; refused on the page of all lists.
  void ImportList();
  // ActExportListCard: the shown rows appended to a text file, the columns chosen in the export
  // dialog.
  void ExportList();

 private:
  void WireImportExport();
  // Maps and imports the lines of a file; rows are written in steps of 1000.
  void ImportLines(const QStringList& lines);
  // ---- end ----
};

}  // namespace qv::controls
