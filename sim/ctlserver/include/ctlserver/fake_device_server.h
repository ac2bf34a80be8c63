// A device server for tests and the control host. Each call is logged (method, Dev_id, the
// arguments passed in as text) and answered from a script: rules chosen by method, Dev_id and an
// optional argument matcher give a code with out values, or "raised"; list calls fire scripted
// events 201/202. Without a rule a call succeeds. Values set through Set.../Write... methods
// are kept per Dev_id and read back by the matching Read... method, so set-then-read round-trips:
// a read gives the values a write stored, and the rule's outs for what no write carries (a
// format's length, a card-result value). Some answers come from a model of the device: the
// device table (GetDeviceList), the list lookup (GetLineValue, as the device API answers it),
// name lists downloaded and read back by text pages, the consumption policies.
// Scripts are written in C++ or loaded from JSON. Thread-safe: connections may live on
// different threads.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "controls/device_server.h"
#include "controls/device_table.h"

namespace qv::sim {

struct ScriptedEvent {
  int32_t id = controls::IListControlEvents::kOnReadNameList;  // 201 or 202
  int32_t max = 0;
  int32_t position = 0;
};

struct ServerCallRecord {
  QString method;
  std::optional<int32_t> dev_id;
  QStringList args;  // the arguments passed in (outs are not), as text
  // "IDevControl.OpenDevice(5)"; texts quoted, byte arrays as hex bytes.
  QString Text() const { return method + "(" + args.join(", ") + ")"; }
};

struct ScriptRule {
  QString method;                  // "IDevControl.OpenDevice"
  std::optional<int32_t> dev_id;   // any when empty
  // Matches the arguments passed in, as logged; any when empty.
  std::function<bool(const QStringList& args)> matcher;
  int32_t code = 0;
  bool raised = false;
  QString message;                 // of a raised call
  int32_t hresult = controls::CallResult::kRaisedDefault;  // of a raised call
  QVariantMap outs;                // by parameter name ("out_version"); byte arrays may be hex text
  std::vector<ScriptedEvent> events;
  int times = -1;                  // answers this many calls, then no more; -1: every call
  // Runs when the rule answers a call, raised or not, before the call returns to its caller and
  // outside the server's lock: it may write a file the call stands for (TEMP.JPG), press a
  // control's "stop" button or call the server again.
  std::function<void(const ServerCallRecord& call)> on_call;
};

class FakeDeviceServer : public std::enable_shared_from_this<FakeDeviceServer> {
 public:
  static std::shared_ptr<FakeDeviceServer> Create();

  // A rule added later takes precedence over earlier ones.
  void Script(ScriptRule rule);
  // Convenience: `method` answers `code` (for `dev_id` only, when given).
  void ScriptCode(const QString& method, int32_t code, std::optional<int32_t> dev_id = std::nullopt);
  void ScriptRaised(const QString& method, const QString& message, std::optional<int32_t> dev_id = std::nullopt,
                    int32_t hresult = controls::CallResult::kRaisedDefault);
  // {"rules": [{"method": ..., "dev_id": 5, "args": ["5", "1"], "code": 0, "raised": "text",
  //   "hresult": "0x80020009", "outs": {"out_version": 4.12},
  //   "events": [{"id": 202, "max": 3, "position": 1}], "times": 1,
  //   "write_file": {"path": "TEMP.JPG", "hex": "ffd8ffd9"}}],
  //  "devices": [{"dev_id": 1, "name": "前门"}]}
  // "args" matches the logged arguments exactly; "hresult" (a number or "0x" hex text) is the
  // failure a "raised" call carries; "outs" names out or in/out parameters of the method, with
  // values of their types (byte arrays as hex text); "write_file" writes the bytes (or "text",
  // UTF-8) to the path, relative to the current folder, each time the rule answers. Unknown keys
  // and values of the wrong type are refused. False, with the rule, the key and the reason, for
  // a bad script; nothing of a bad script is kept. "devices" replaces the device table.
  bool LoadScript(const QByteArray& json, QString* error);
  bool LoadScriptFile(const QString& path, QString* error);

  // Makes connections fail with `message` (empty: they succeed again).
  void FailConnections(const QString& message);
  controls::DeviceServerFactory Factory();
  int connections() const;

  std::vector<ServerCallRecord> Calls() const;
  QStringList CallTexts() const;
  // The logged calls of one method.
  QStringList CallTexts(const QString& method) const;
  void ClearCalls();

  // Values kept for a Dev_id by the Set.../Write... methods and the name lists downloaded.
  std::optional<QVariantMap> StoredValues(int32_t dev_id, const QString& read_method, const QStringList& selector = {}) const;
  std::vector<controls::TNameList> StoredNameList(int32_t dev_id) const;
  // The name-list lines downloaded by text (DownLoadNameListByString), in order; they are read
  // back by ReadDeviceNameListByString, a page of the asked count from the start index, joined by
  // CR LF. ClearAllNamelist empties both kinds of list of the device.
  QStringList StoredNameListLines(int32_t dev_id) const;
  // The consumption policies SetConsumeStrategy changed, one line each ("<CustomCode 3><BeginTime
  // 0800>..."), as ReadConsumeStrategy gives them joined by CR. A policy text the fake cannot read
  // answers 1.
  QStringList ConsumePolicies(int32_t dev_id) const;
  // Forgets the values the writes stored (a later read gives the script's values again).
  void ClearStoredValues();
  // The device table GetDeviceList hands over (controls/device_table.h records).
  void SetDevices(std::vector<controls::DeviceTableEntry> devices);

  // Used by the connections: answers one call. `args` holds references to the call's arguments.
  struct Answer {
    controls::CallResult result;
    QVariantMap outs;
    std::vector<ScriptedEvent> events;
    int32_t model_code = 0;  // a failure of the fake's own model (a policy text it cannot read)
  };
  Answer Handle(const controls::ServerMethodInfo& method, const QStringList& in_texts, const QVariantMap& in_values,
                std::optional<int32_t> dev_id);
  void StoreNameList(int32_t dev_id, std::vector<controls::TNameList> entries);
  // Logs an event fired on a connection ("IListControlEvents.OnReadNameList(3, 1, stop)").
  void LogEvent(const QString& name, int32_t max, int32_t position, bool stop);

 private:
  FakeDeviceServer() = default;
  static QString StateKey(int32_t dev_id, const QString& read_method, const QStringList& selector);
  // Handle's work under the lock; `action` receives the answering rule's on-call action.
  // The answers the fake computes: GetLineValue, the device table, the name lists by text pages,
  // the consumption policies.
  void AnswerFromModel(const controls::ServerMethodInfo& method, int32_t id, const QVariantMap& in, Answer& answer);
  // Applies one policy change text; false when it is none.
  static bool ApplyConsumeStrategy(QStringList& policies, const QString& text);
  Answer AnswerLocked(const controls::ServerMethodInfo& method, const ServerCallRecord& call, const QVariantMap& in_values,
                      std::function<void(const ServerCallRecord&)>& action);

  mutable std::mutex mutex_;
  std::vector<ScriptRule> rules_;
  std::vector<ServerCallRecord> calls_;
  std::map<QString, QVariantMap> state_;
  std::map<int32_t, std::vector<controls::TNameList>> name_lists_;
  std::map<int32_t, QStringList> text_lists_;         // name-list lines downloaded by text
  std::map<int32_t, QStringList> consume_policies_;   // one line per policy
  std::vector<controls::DeviceTableEntry> devices_;
  QString connection_failure_;
  int connections_ = 0;
};

// The text form of one argument in the call log.
QString ArgumentText(int32_t v);
QString ArgumentText(double v);
QString ArgumentText(bool v);
QString ArgumentText(const QString& v);
QString ArgumentText(const QByteArray& v);
QString ArgumentText(const controls::TNameList& v);
QString ArgumentText(controls::INameListArray* v);

}  // namespace qv::sim
