// The card-list manager's device operations: downloading the local card list to the checked
// devices in batches of 8, stopping a download, reading the devices' lists back, the list counts,
// clearing lists, deleting one card, and setting the list capacity.
//
// Every call goes to the device server through wrappers the operations own together with the
// relay of the list events: a running operation keeps them alive, so a control destroyed from
// inside a loop (a host closing it while the loop lets events through) ends the loop at its next
// look at the control and leaves the server call it was in to finish on live objects.
#pragma once
#include <QDialog>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "controls/device_server.h"
#include "controls/forms.h"
#include "manage/pass_time.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv::controls {

class ControlFrame;
struct ServerWrappers;

// What the operations read and fill on the control's screen.
struct ListCardScreen {
  QTreeWidget* devices = nullptr;     // LvDevice: checked items are the devices acted on
  DatasetModel* local = nullptr;      // cdsList
  QTableView* local_grid = nullptr;   // dbgListCard (its current row)
  DatasetModel* read_back = nullptr;  // cdsLastListCard
  QTableView* read_back_grid = nullptr;
  PageControl* pages = nullptr;       // pcListCrad
  QComboBox* list_type = nullptr;     // cbListCardType: the index is the list type
  QLabel* label1 = nullptr;           // records sent "%d/%d"
  QLabel* label3 = nullptr;           // the timing text
  QProgressBar* pb1 = nullptr;
  QProgressBar* pb2 = nullptr;
  QAction* start = nullptr;           // ActStartDownLoad
  QAction* stop = nullptr;            // ActStopDownLoad
  QAction* read = nullptr;            // ActReadListCard
  QAction* read_counts = nullptr;     // ActReadListCardCount
  QWidget* manage_group = nullptr;    // the group "名单管理"
  // The device id of an item's device-table record.
  std::function<int32_t(QTreeWidgetItem*)> record_id;
  // The pass-time set every downloaded entry carries.
  std::function<PassTimeTriple()> pass_time;
  // Writes ListCard.cds.
  std::function<void()> write_list_file;
};

// Status texts of the device list's "状态" column.
inline constexpr const char* kStatusDownloaded = "名单下载成功.";
inline constexpr const char* kStatusDownloadFailed = "下载名单出错.";
inline constexpr const char* kStatusBadFormat = "下载名单格式不对.";
inline constexpr const char* kStatusStopped = "停止下载.";
inline constexpr const char* kStatusOffline = "设备联机失败.";
inline constexpr const char* kStatusCapacitySet = "名单容量设置成功.";
inline constexpr const char* kStatusCapacityFailed = "名单容量设置失败.";
// A batch refused for a card number the device's card field cannot hold (device id first).
inline constexpr const char* kCardTooWide = "机号[%d]设备名单卡号超出设备卡号范围,该批名单未下载.";
// The capacity dialog confirmed without a number.
inline constexpr const char* kCapacityNotANumber = "请输入有效的名单容量(数字).";

// Columns of LvDevice.
enum DeviceColumn { kColId = 0, kColName, kColCapacity, kColWhite, kColBlack, kColStatus };

// The one-card delete dialog: the card number to delete (edEmpNo and edEmpName are kept hidden).
class TFDelListCard final : public QDialog {
  Q_OBJECT
 public:
  explicit TFDelListCard(QWidget* parent);
  QLineEdit* cardNo() const { return card_no_; }

 private:
  QLineEdit* card_no_;
};

// The number input of the capacity action: a prompt and five digit places.
class TFInputBox final : public QDialog {
  Q_OBJECT
 public:
  explicit TFInputBox(QWidget* parent);
  void SetPrompt(const QString& prompt);
  QLineEdit* edit() const { return edit_; }
  // The number typed (blanks removed); nullopt when nothing or no number was typed.
  std::optional<int32_t> Value() const;

 private:
  QLabel* prompt_;
  QLineEdit* edit_;
};

// The entry a local row becomes on its way to the device.
TNameList NameListOfRow(const DatasetModel& local, int row, int32_t list_type, const PassTimeTriple& pass_time);

class ListCardDeviceOps {
 public:
  // `progress` receives the list events while the control lives (the control itself).
  ListCardDeviceOps(ControlFrame& control, IListControlEvents& progress, ListCardScreen screen);
  ~ListCardDeviceOps();
  ListCardDeviceOps(const ListCardDeviceOps&) = delete;
  ListCardDeviceOps& operator=(const ListCardDeviceOps&) = delete;

  // "开始下载": the local list to every checked device, in list order.
  void Download();
  // "停止下载": the device being served stops after its current record; later devices are not
  // visited.
  void Stop();
  // "读设备名单": the read-back set ends holding the entries of the last checked device read.
  // The other device actions are disabled while it runs.
  void ReadBack();
  // OnReadNameList's progress on PB2, with the message loop run once.
  void ReadProgress(int32_t max, int32_t position);
  // "读名单容量": the selected device, then every checked one.
  void ReadCounts();
  enum class ClearKind { kAll, kWhite, kBlack };
  // "清空所有名单", "清空白名单", "清空黑名单", after the question.
  void Clear(ClearKind kind);
  // "删除名单": one card number on every checked device.
  void DeleteCard();
  // "设置名单容量".
  void SetCapacity();

  bool downloading() const { return downloading_; }
  bool reading() const { return reading_; }
  // The wrappers the operations call (tests check the array's contents).
  ServerWrappers& server();

 private:
  struct Link;
  enum class DeviceEnd { kDone, kStopped, kGone };

  DeviceEnd DownloadTo(QTreeWidgetItem* item, const std::shared_ptr<Link>& link);
  // Sends the batch held in the array; the last result.
  int32_t SendBatch(ServerWrappers& s, int32_t dev_id, int32_t count);
  // Reads the counts with IDataControl.ReadListCardTotal into the item's columns; the result.
  int32_t ShowTotals(ServerWrappers& s, QTreeWidgetItem* item, int32_t dev_id);
  void ShowCounts(QTreeWidgetItem* item, int32_t capacity, int32_t white, int32_t black);
  // PB1 and Label1 at `sent` of `rows` records.
  void ShowProgress(int sent, int rows);
  std::vector<QTreeWidgetItem*> CheckedItems() const;
  int CurrentLocalRow() const;
  bool stop_requested() const;
  // "开始下载", "读设备名单", "读名单容量" and the group "名单管理".
  void SetDeviceActionsEnabled(bool enabled);

  ListCardScreen screen_;
  std::shared_ptr<Link> link_;
  bool downloading_ = false;
  bool reading_ = false;
};

// The device id an item's caption names; 0 when it is no number.
int32_t CaptionDevId(const QTreeWidgetItem* item);

}  // namespace qv::controls
