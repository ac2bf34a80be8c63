// The card-list manager control: a local card list the user fills, the devices of the device
// server's table, and the actions that download the list to the checked devices, read their
// lists back and maintain the lists stored in them.
//
// Screen (1024 x 600): the device list LvDevice on the left (check boxes choose the devices the
// device actions act on), the tool panel PanelTool on the right (hidden until the host sets
// ShowTool), and the page control pcListCrad between them: page 0 the local list, page 1 the
// entries read back from the devices.
//
// The local list is never read from a file: every control starts with an empty list. It is
// written to ListCard.cds in the control's working folder (an SQLite file, see ListCardFile).
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QStringList>
#include <QTableView>
#include <QTreeWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "controls/control_frame.h"
#include "controls/forms.h"
#include "manage/pass_time.h"

// ---- Device operations (wiring) ----
#include <memory>

#include "controls/device_server.h"
// ---- end ----

// ---- Import from a database (wiring) ----
#include <functional>
// ---- end ----

namespace qv::controls {

struct ListCardEntry;
class ListCardDeviceOps;
class ISqlSource;

// A card-list text import's line: its fields, trimmed; none for a line of fewer than three
// fields, which the import skips.
std::optional<QStringList> CardListImportFields(const QString& line);
// The access right in field 5 of an imported row, when the door columns are on: none for an
// empty field; false, with the reason in `error`, for a field that is not a whole number.
bool ImportedRight(const QStringList& values, std::optional<int32_t>* right, QString* error);

// The control is the sink of its list wrapper's events (the read-back's progress).
class TFListCardMgr final : public ControlFrame, public IListControlEvents {
  Q_OBJECT
  Q_PROPERTY(bool ShowTool READ showTool WRITE setShowTool)
 public:
  // The columns of LvDevice.
  enum DeviceColumn { kColDevId = 0, kColName, kColCapacity, kColWhite, kColBlack, kColStatus };
  // The list types, the index of cbListCardType.
  enum ListType { kBlackList = 0, kAttendanceWhite, kDoorWhite, kAttendanceDoorWhite };
  // The access rights of an entry.
  static constexpr int32_t kRightOrdinary = 1;
  static constexpr int32_t kRightAdvanced = 16;
  // The texts of the local list hold at most this many GBK bytes; a longer text is cut.
  static constexpr int kTextBytes = 20;

  TFListCardMgr(const ControlContext& context, QWidget* parent);
  ~TFListCardMgr() override;

  bool showTool() const;
  void setShowTool(bool visible);

  // The named widgets.
  QTreeWidget* LvDevice() const { return lv_device_; }
  QWidget* PanelTool() const { return panel_tool_; }
  QComboBox* cbListCardType() const { return cb_list_type_; }
  PageControl* pcListCrad() const { return pages_; }
  QProgressBar* PB1() const { return pb1_; }
  QProgressBar* PB2() const { return pb2_; }
  QLabel* Label1() const { return label1_; }
  QLabel* Label3() const { return label3_; }
  // cbCustomInfo1 ... cbCustomInfo4 for n = 1 ... 4.
  QCheckBox* cbCustomInfo(int n) const { return cb_custom_[static_cast<size_t>(n - 1)]; }
  QCheckBox* cbEnableDoor() const { return cb_enable_door_; }
  QTableView* dbgListCard() const { return dbg_list_; }
  QTableView* DBGridEh1() const { return dbg_read_; }
  // The action of that object name (ActStartDownLoad ...), or nullptr.
  QAction* Action(const QString& name) const;

  // The local list (cdsList) and the read-back set (cdsLastListCard).
  DatasetModel* cdsList() const { return list_; }
  DatasetModel* cdsLastListCard() const { return read_back_; }
  // Appends a local row from the texts in field order CardNo, EmpNo, Name, CustomInfo1 ...
  // CustomInfo4, Password (missing ones empty) and the right; its row number.
  int AppendListRow(const QStringList& texts, int32_t right);
  // Sets a text field of a local row, cut to kTextBytes.
  void SetListText(int row, const QString& field, const QString& text);
  // The list type chosen in cbListCardType.
  int32_t ListTypeChosen() const { return cb_list_type_->currentIndex(); }

  // The devices: the device id of an item of LvDevice, and the items in list order.
  static int32_t DeviceIdOf(const QTreeWidgetItem* item);
  std::vector<QTreeWidgetItem*> DeviceItems() const;
  std::vector<QTreeWidgetItem*> CheckedDevices() const;
  // Reads the device table from the server into LvDevice (done once at creation); a failing
  // call leaves the list as it was.
  void FillDeviceList();

  // The pass-time list and the triple every downloaded entry carries.
  const QStringList& PassTimeList() const { return pass_time_; }
  void SetPassTimeList(const QStringList& list) { pass_time_ = list; }
  PassTimeTriple FirstPassTime() const { return FirstPassTimeTriple(pass_time_); }

  // The folder the control was created in, with a trailing separator: ListCard.cds and
  // TimeClock.ini live there.
  const QString& WorkingFolder() const { return working_folder_; }
  QString ListCardFile() const;
  // Writes the local list to ListCard.cds, replacing the file; false when it cannot be written.
  // The file is an SQLite database with one table, ListCard, of the columns CardNo, EmpNo, Name,
  // CustomInfo1 ... CustomInfo4 (text) and Right (integer), a row per entry in list order (by
  // rowid). Personal passwords are not stored.
  bool WriteListCardFile();

  // The local-list actions (also run by their actions and buttons).
  void AddEntry();           // ActAddLvListCard
  void EditCurrentEntry();   // double click on dbgListCard
  void DeleteRows();         // ActDelLvListCard
  void ClearList();          // ActClearLvLIst
  void ExportList();         // ActExportListCard
  void EditPassTime();       // ActSetListCardTime
  void Exit();               // ActExit

 signals:
  void OnBtnExit();

  // ---- Device operations (wiring) ----
 public:
  // Download, stop, read-back, counts, clears, one-card delete and capacity.
  ListCardDeviceOps& DeviceOps() { return *device_ops_; }
  void OnAfterDownLoad(int32_t max, int32_t position, bool& stop) override;
  void OnReadNameList(int32_t max, int32_t position, bool& stop) override;

 private:
  void WireDeviceOps();
  std::unique_ptr<ListCardDeviceOps> device_ops_;
  // ---- end ----

  // ---- File import (listcard_import.cpp) ----
 public:
  // ActInputListCard: replaces the local list by the entries of a tab-separated GBK text file
  // (*.txt) or of the first worksheet of a workbook (*.xls). Fields by position: 1 CardNo,
  // 2 EmpNo, 3 Name; 4 Password and 5 Right when cbEnableDoor is checked; 4 ... 7 CustomInfo1 ...
  // CustomInfo4 when that column is shown. Values are trimmed; Right must be an integer.
  void ImportList();

 private:
  void WireFileImport();
  // Each false when an error ended the import (reported already); rows appended stay.
  bool ImportTextFile(const QString& path);
  bool ImportWorkbook(const QString& path);
  // Appends one entry from its values by position; false, with the reason, for a Right that is
  // no integer (nothing is appended then).
  bool AppendImported(const QStringList& values, QString* error);
  // ---- end ----

  // ---- Import from a database (wiring) ----
 public:
  // ActImportFromDB: TFDBImportNameList on the local list, then ListCard.cds written.
  void ImportFromDb();
  // Where the dialog's SQL source comes from (an ODBC one unless set).
  using SqlSourceFactory = std::function<std::unique_ptr<ISqlSource>()>;
  void SetSqlSourceFactory(SqlSourceFactory factory) { sql_source_factory_ = std::move(factory); }

 private:
  SqlSourceFactory sql_source_factory_;
  // ---- end ----

 private:
  void BuildDevicePanel();
  void BuildToolPanel();
  void BuildPages();
  void BuildActions();
  void LoadColumnSettings();
  void ApplyColumn(const QString& field, bool shown);
  void Connect(const char* action, void (TFListCardMgr::*handler)());
  void StoreEntry(int row, const ListCardEntry& entry);

  QTreeWidget* lv_device_ = nullptr;
  QWidget* panel_tool_ = nullptr;
  QComboBox* cb_list_type_ = nullptr;
  PageControl* pages_ = nullptr;
  QProgressBar* pb1_ = nullptr;
  QProgressBar* pb2_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* label3_ = nullptr;
  std::array<QCheckBox*, 4> cb_custom_{};
  QCheckBox* cb_enable_door_ = nullptr;
  QTableView* dbg_list_ = nullptr;
  QTableView* dbg_read_ = nullptr;
  DatasetModel* list_ = nullptr;
  DatasetModel* read_back_ = nullptr;
  QStringList pass_time_;
  QString working_folder_;
};

}  // namespace qv::controls
