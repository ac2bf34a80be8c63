// The name-list manager's device actions: the download list sent to the checked devices as
// name-list lines in batches of 8, the stop, the read-back of one device's list in pages of 16,
// the list counts, the three clears, the one-card delete and the list capacity. Results are
// logged one line each in the control's memo.
// The USB-stick download is in namelist_udisk.*.
//
// The loops let events through once per entry. The operations call the server through wrappers
// they own together with a guard on the control: a control destroyed from inside a loop ends
// the loop at its next look at the guard, and the server call it was in finishes on live
// wrappers.
#pragma once
#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "controls/control_registry.h"
#include "controls/device_server.h"
#include "controls/server_wrappers.h"
#include "uiservices/ui_services.h"
#include "manage/namelist_db.h"

class QLineEdit;
class QSpinBox;
class QTreeWidgetItem;

namespace qv::controls {

class TFNameListMgr;

// The memo lines (device id first).
inline constexpr const char* kLogCommFailed = "机号[%d]设备通讯失败!";
inline constexpr const char* kLogBadFormat = "机号[%d]设备名单格式不正确.";
inline constexpr const char* kLogListFull = "机号[%d]设备名单空间不足.";
inline constexpr const char* kLogCardTooWide = "机号[%d]设备名单卡号超出设备卡号范围,该批名单未下载.";
// A download ended by any other code: the entries that did not go are not reported as sent.
inline constexpr const char* kLogDownloadFailed = "机号[%d]设备下载名单失败,代码为%d,未下载完成.";
inline constexpr const char* kLogDownloaded = "机号[%d]设备成功下载%d条名单. 耗时%d秒.";
inline constexpr const char* kLogReadFailed = "机号[%d]设备读名单失败!";
inline constexpr const char* kLogCounts = "机号[%d]设备名单总数为%d条,白名单%d条,黑名单%d条,补贴名单%d条,剩余名单空间%d条";

// The device's answers to a download batch.
inline constexpr int32_t kNameListCommFailure = 7;
inline constexpr int32_t kNameListNetTimeout = 10060;
inline constexpr int32_t kNameListFormatWrong = 1010;
inline constexpr int32_t kNameListSpaceFull = 1012;
// A card number the device's card field cannot hold: the batch is refused whole.
inline constexpr int32_t kNameListCardTooWide = 24;
// List types from this one on are the device's own and are not read back.
inline constexpr int32_t kFirstDeviceListType = 17;

// The one-card delete: the card number ("黑名单次数:" stays hidden, as it plays no part).
class TFDelNameList final : public QDialog {
  Q_OBJECT
 public:
  explicit TFDelNameList(QWidget* parent);
  QLineEdit* edCardNo() const { return card_no_; }

 private:
  QLineEdit* card_no_;
};

// The new list capacity: one number without bounds.
class TFSetMaxCount final : public QDialog {
  Q_OBJECT
 public:
  explicit TFSetMaxCount(QWidget* parent);
  QSpinBox* edMaxCount() const { return max_count_; }

 private:
  QSpinBox* max_count_;
};

class NameListDeviceOps {
 public:
  explicit NameListDeviceOps(TFNameListMgr& control);
  ~NameListDeviceOps();
  NameListDeviceOps(const NameListDeviceOps&) = delete;
  NameListDeviceOps& operator=(const NameListDeviceOps&) = delete;

  // "开始下载": the rows the current page shows of the download list to every checked device.
  void Download();
  // "停止下载": the device being served sends what it holds and ends; later devices send nothing.
  void Stop();
  // "读设备名单": the first checked device's list replaces its rows in DeviceNameList.
  void ReadBack();
  // "读名单容量": the selected device and the checked ones, in list order.
  void ReadCounts();
  enum class ClearKind { kWhite, kBlack, kAll };
  // "清空白名单", "清空黑名单", "清空所有名单": a question per device.
  void Clear(ClearKind kind);
  // "删除名单".
  void DeleteCard();
  // "设置名单容量".
  void SetCapacity();
  // "U盘名单下载".
  void WriteUDisk();

  // The list type a one-card delete names on the page: the page's type, or on page "所有名单"
  // the type of the download list's entry of that card (nullopt when there is none).
  static std::optional<int32_t> DeleteListType(int page, const std::optional<NameListEntry>& download_row);

 private:
  struct Link;
  struct SendEnd {
    int32_t result = 0;
    int sent = 0;
    bool gone = false;  // the control went away
  };

  // The lines of a batch and the entries they came from.
  struct PendingBatch {
    QStringList lines;
    std::vector<const NameListEntry*> entries;
  };

  SendEnd SendTo(const std::shared_ptr<Link>& link, QTreeWidgetItem* item);
  // Sends lines; the call's code (a raised call counts as a failure).
  int32_t SendLines(ServerWrappers& s, int32_t dev_id, const QStringList& lines);
  // Sends the pending batch and empties it, adding the entries stored to `sent`; the code that
  // ends the send, 0 when it goes on.
  int32_t SendBatch(ServerWrappers& s, int32_t dev_id, PendingBatch& pending, int& sent);
  void ShowSent(IUiServices& ui, int before, int sent, int rows, QDateTime& noted);
  // Reads one device's list; false when the control went away.
  bool ReadDevice(const std::shared_ptr<Link>& link, QTreeWidgetItem* item);
  // The counts of one device into its columns and the memo; false when the control went away.
  bool ReadCountsOf(const std::shared_ptr<Link>& link, QTreeWidgetItem* item);
  std::optional<QString> LineValue(ServerWrappers& s, const QString& line, const QString& key);
  // The items that are selected or checked, in list order.
  std::vector<QTreeWidgetItem*> SelectedOrChecked() const;
  bool stop_requested() const;
  void Log(const QString& line);

  TFNameListMgr& control_;
  std::shared_ptr<Link> link_;
};

// The wrappers the operations call and the guard on the control. A running operation holds a
// reference, so the wrappers outlive a control destroyed under it.
struct NameListDeviceOps::Link {
  Link(const ControlContext& context, QObject* owner) : guard(owner), ui(context.ui), server(context.server, nullptr) {}
  QPointer<QObject> guard;
  std::shared_ptr<IUiServices> ui;
  ServerWrappers server;
};

}  // namespace qv::controls
