/*
 * Plays a device server in memory: interface calls are logged, answered and written back into the
 * caller's arguments. The generated interface classes forward to CallCore::Dispatch, which turns
 * arguments into texts and values, gets an Answer from FakeDeviceServer::Handle and then fires
 * list events. An answer is built from a model, the newest matching script rule and values kept
 * from earlier writes, in rising order of priority. Connections share the server's state under
 * mutex_; event sinks and rule callbacks run outside that lock.
 */
#include "ctlserver/fake_device_server.h"

#include "controls/device_table.h"
#include "list_texts.h"
#include "platform/codepage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <tuple>
#include <utility>

namespace qv::sim {

using controls::CallResult;
using controls::INameListArray;
using controls::ServerMethodInfo;
using controls::ServerParam;
using controls::TNameList;

// These texts go into the call log and are what a rule's args are compared with, so changing a
// form here breaks scripts that use it. Texts are put in quotes without escaping, and bytes become
// lower-case hex pairs such as "01 ab".
QString ArgumentText(int32_t v) { return QString::number(v); }
QString ArgumentText(double v) { return QString::number(v, 'g', 15); }
QString ArgumentText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
QString ArgumentText(const QString& v) { return "\"" + v + "\""; }
QString ArgumentText(const QByteArray& v) { return QString::fromLatin1(v.toHex(' ')); }
QString ArgumentText(const TNameList& v) {
  // The three texts go in through one arg call, which fills their places in a single pass; chained
  // calls would also replace a %3 standing inside a card number.
  return QStringLiteral("{%1, \"%2\", \"%3\", \"%4\"}").arg(v.ListType).arg(v.CardNo, v.EmpNo, v.Name);
}
QString ArgumentText(INameListArray* v) {
  int32_t count = 0;
  if (v == nullptr) return QStringLiteral("[none]");
  v->Count(count);
  return QStringLiteral("[%1 entries]").arg(count);
}

namespace {

QVariant ToVariant(int32_t v) { return v; }
QVariant ToVariant(double v) { return v; }
QVariant ToVariant(bool v) { return v; }
QVariant ToVariant(const QString& v) { return v; }
QVariant ToVariant(const QByteArray& v) { return v; }
QVariant ToVariant(INameListArray*) { return {}; }

// Puts an answered value into the caller's variable. A value that QVariant cannot convert becomes
// 0, false or empty.
void Assign(int32_t& t, const QVariant& v) { t = v.toInt(); }
void Assign(double& t, const QVariant& v) { t = v.toDouble(); }
void Assign(bool& t, const QVariant& v) { t = v.toBool(); }
void Assign(QString& t, const QVariant& v) { t = v.toString(); }
void Assign(QByteArray& t, const QVariant& v) {
  // Bytes may also be given as hex text, which is decoded here; a QByteArray is taken as it is.
  t = v.metaType() == QMetaType::fromType<QString>() ? QByteArray::fromHex(v.toString().toLatin1()) : v.toByteArray();
}
// Dispatch compiles its write-back for each argument whatever its direction, so const arguments
// need an overload too.
template <class T>
void Assign(const T&, const QVariant&) {}  // ins are never written
void Assign(INameListArray*&, const QVariant&) {}

template <class T>
void Reset(T& t) {
  // Clears an out argument that got no answer, so the caller sees 0, false or empty rather than
  // its old content. Const arguments and the array pointer are left alone.
  if constexpr (!std::is_const_v<T> && !std::is_pointer_v<T>) t = T{};
}

// Lets a value written as `count` be read back through out_count or io_count: writes are stored
// under the setter's parameter names, and the reader's out parameters look them up without the
// prefix.
QString BaseName(const QString& param) {
  if (param.startsWith(QLatin1String("out_"))) return param.mid(4);
  if (param.startsWith(QLatin1String("io_"))) return param.mid(3);
  return param;
}

// A name list held by the caller, with its own lock. The server stores copies of its entries, so
// changing the array after a download does not affect what was stored.
class FakeNameListArray final : public INameListArray {
 public:
  CallResult Add(const TNameList& entry) override {
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
    return CallResult::Code(0);
  }
  CallResult Clear() override {
    std::lock_guard lock(mutex_);
    entries_.clear();
    return CallResult::Code(0);
  }
  CallResult Count(int32_t& out_count) override {
    std::lock_guard lock(mutex_);
    out_count = static_cast<int32_t>(entries_.size());
    return CallResult::Code(0);
  }
  CallResult GetItem(int32_t index, TNameList& out_entry) override {
    std::lock_guard lock(mutex_);
    // A bad index is reported as a raised error rather than a code, and out_entry keeps its
    // content.
    if (index < 0 || index >= static_cast<int32_t>(entries_.size()))
      return CallResult::Raised(QStringLiteral("name-list index %1 out of range").arg(index));
    out_entry = entries_[static_cast<size_t>(index)];
    return CallResult::Code(0);
  }

 private:
  std::mutex mutex_;
  std::vector<TNameList> entries_;
};

// Answers the calls of one connection: logs them with the server, applies its answer to the
// arguments and fires the list events on the connection's sink.
class CallCore {
 public:
  explicit CallCore(std::shared_ptr<FakeDeviceServer> server) : server_(std::move(server)) {}
  void SetSink(controls::IListControlEvents* sink) { events_ = sink; }

  // args holds references to the caller's variables, so writing an element changes the caller's
  // argument. Parameters are matched by position, so the method table must list them in the order
  // of the interface's declaration. The inputs are described first, then the server is asked, the
  // outs are written, list entries are moved and events are fired.
  template <class... A>
  CallResult Dispatch(const char* full_name, std::tuple<A&...> args) {
    const ServerMethodInfo* method = controls::FindServerMethod(QString::fromLatin1(full_name));
    if (method == nullptr) return CallResult::Raised(QStringLiteral("unknown method %1").arg(full_name));
    QStringList texts;
    QVariantMap values;
    std::optional<int32_t> dev_id;
    INameListArray* names = nullptr;
    ForEach(args, [&](auto& arg, size_t i) {
      const ServerParam& p = method->params[i];
      using T = std::remove_cv_t<std::remove_reference_t<decltype(arg)>>;
      if constexpr (std::is_same_v<T, INameListArray*>) names = arg;
      // In/out parameters pass this check, so they count as inputs here and as outputs once the
      // answer is in.
      if (p.direction == ServerParam::Direction::kOut) return;
      texts << ArgumentText(arg);
      values.insert(p.name, ToVariant(arg));
      if (p.name == QLatin1String("Dev_id")) dev_id = ToVariant(arg).toInt();
    });
    FakeDeviceServer::Answer answer = server_->Handle(*method, texts, values, dev_id);
    // A raised error leaves the caller's arguments untouched and fires no events.
    if (answer.result.raised()) return answer.result;
    ForEach(args, [&](auto& arg, size_t i) {
      const ServerParam& p = method->params[i];
      if (p.direction == ServerParam::Direction::kIn) return;
      auto it = answer.outs.find(p.name);
      // An in/out argument without an answer keeps what the caller passed; a pure out is cleared
      // instead.
      if (it != answer.outs.end())
        Assign(arg, *it);
      else if (p.direction == ServerParam::Direction::kOut)
        Reset(arg);
    });
    NameListDefaults(*method, dev_id.value_or(0), names, answer);
    FireEvents(answer.events);
    return answer.result;
  }

 private:
  // The comma fold runs from left to right, so i is the argument's position in the call and can
  // index method->params.
  template <class Tuple, class F>
  static void ForEach(Tuple& t, F&& f) {
    std::apply([&](auto&... a) {
      size_t i = 0;
      (f(a, i++), ...);
    }, t);
  }

  // The list calls keep their entries: a download stores the array's entries for the Dev_id, a
  // read-back fills the array with them and reports each one (event 202) unless the script
  // gives the events.
  void NameListDefaults(const ServerMethodInfo& method, int32_t dev_id, INameListArray* names,
                        FakeDeviceServer::Answer& answer) {
    // A scripted failure code stops here, so it neither stores nor fills entries.
    if (names == nullptr || answer.result.code() != 0 || method.interface_name != QLatin1String("IListControl")) return;
    if (method.name == QLatin1String("DownLoadNameList")) {
      int32_t count = 0;
      names->Count(count);
      std::vector<TNameList> entries;
      for (int32_t i = 0; i < count; ++i) {
        TNameList e;
        if (names->GetItem(i, e).ok()) entries.push_back(e);
      }
      server_->StoreNameList(dev_id, std::move(entries));
    } else if (method.name == QLatin1String("ReadDeviceListCard")) {
      // A copy made under the server's lock, so a sink may call the server during the loop without
      // blocking it or changing the entries being read.
      const auto entries = server_->StoredNameList(dev_id);
      const bool scripted_events = !answer.events.empty();
      for (size_t k = 0; k < entries.size(); ++k) {
        TNameList e = entries[k];
        e.Dev_id = dev_id;
        names->Add(e);
        // The entry is added before its event goes out, so the sink can read it at once. Three
        // entries give (3, 1), (3, 2), (3, 3), and a stop at the second leaves two in the array.
        // With scripted events the whole list is added and FireEvents reports afterwards.
        if (!scripted_events && !Fire({controls::IListControlEvents::kOnReadNameList,
                                       static_cast<int32_t>(entries.size()), static_cast<int32_t>(k + 1)}))
          break;
      }
    }
  }

  // False when the sink asked to stop.
  bool Fire(const ScriptedEvent& e) {
    bool stop = false;
    const bool download = e.id == controls::IListControlEvents::kOnAfterDownLoad;
    if (events_ != nullptr) {
      if (download)
        events_->OnAfterDownLoad(e.max, e.position, stop);
      else
        events_->OnReadNameList(e.max, e.position, stop);
    }
    // Logged after the sink has returned, because the record shows whether it asked to stop.
    // Without a sink the event is still logged and counts as not stopped.
    server_->LogEvent(download ? QStringLiteral("IListControlEvents.OnAfterDownLoad")
                               : QStringLiteral("IListControlEvents.OnReadNameList"),
                      e.max, e.position, stop);
    return !stop;
  }
  void FireEvents(const std::vector<ScriptedEvent>& events) {
    for (const ScriptedEvent& e : events)
      if (!Fire(e)) break;
  }

  std::shared_ptr<FakeDeviceServer> server_;
  // Not owned: the sink must live until it is replaced or the connection is no longer used.
  controls::IListControlEvents* events_ = nullptr;
};

// Params is the declared parameter list and Args the same names in brackets, which
// forward_as_tuple turns into references. The two name parts join to a text like
// "IDevControl.GetDeviceList", which has to exist in the method table.
#define QV_FAKE_METHOD(Interface, Name, Params, Args) \
  CallResult Name Params override { return conn_->Dispatch(#Interface "." #Name, std::forward_as_tuple Args); }
// METHODS is a list macro that applies the macro it is given to its methods, so a method added to
// such a list gets its override here.
#define QV_FAKE_INTERFACE(Class, Interface, METHODS)        \
  class Class final : public controls::Interface {          \
   public:                                                  \
    explicit Class(CallCore* c) : conn_(c) {}         \
    METHODS(QV_FAKE_METHOD)                                 \
                                                            \
   private:                                                 \
    CallCore* conn_;                                  \
  };

QV_FAKE_INTERFACE(FakeDev, IDevControl, QV_IDEVCONTROL_METHODS)
QV_FAKE_INTERFACE(FakeCard, ICardControl, QV_ICARDCONTROL_METHODS)
QV_FAKE_INTERFACE(FakeDisplay, IDisplayControl, QV_IDISPLAYCONTROL_METHODS)
QV_FAKE_INTERFACE(FakeDoor, IDoorControl, QV_IDOORCONTROL_METHODS)
QV_FAKE_INTERFACE(FakeData, IDataControl, QV_IDATACONTROL_METHODS)
QV_FAKE_INTERFACE(FakeList, IListControl, QV_ILISTCONTROL_METHODS)
QV_FAKE_INTERFACE(FakeMeal, IMealControl, QV_IMEALCONTROL_METHODS)
QV_FAKE_INTERFACE(FakePhoto, IPhotoControl, QV_IPHOTOCONTROL_METHODS)
QV_FAKE_INTERFACE(FakeUDisk, IUDiskControl, QV_IUDISKCONTROL_METHODS)
class FakeTest final : public controls::ITestControl {};

// Gives the interfaces one shared CallCore, so they use the same server and event sink. The
// members hold the address of core_, so the object must not be copied or moved; core_ is declared
// first and is therefore destroyed after them.
class FakeConnection final : public controls::IDeviceServer {
 public:
  explicit FakeConnection(std::shared_ptr<FakeDeviceServer> server) : core_(std::move(server)) {}

  controls::IDevControl& DevControl() override { return dev_; }
  controls::ICardControl& CardControl() override { return card_; }
  controls::IDisplayControl& DisplayControl() override { return display_; }
  controls::IDoorControl& DoorControl() override { return door_; }
  controls::IDataControl& DataControl() override { return data_; }
  controls::ITestControl& TestControl() override { return test_; }
  controls::IListControl& ListControl() override { return list_; }
  controls::IMealControl& MealControl() override { return meal_; }
  controls::IPhotoControl& PhotoControl() override { return photo_; }
  controls::IUDiskControl& UDiskControl() override { return udisk_; }
  std::shared_ptr<INameListArray> CreateNameListArray() override { return std::make_shared<FakeNameListArray>(); }
  void SetListEvents(controls::IListControlEvents* sink) override { core_.SetSink(sink); }

 private:
  CallCore core_;
  FakeDev dev_{&core_};
  FakeCard card_{&core_};
  FakeDisplay display_{&core_};
  FakeDoor door_{&core_};
  FakeData data_{&core_};
  FakeTest test_;
  FakeList list_{&core_};
  FakeMeal meal_{&core_};
  FakePhoto photo_{&core_};
  FakeUDisk udisk_{&core_};
};

}  // namespace

// The server must be owned by a shared_ptr, because Factory calls shared_from_this.
std::shared_ptr<FakeDeviceServer> FakeDeviceServer::Create() {
  return std::shared_ptr<FakeDeviceServer>(new FakeDeviceServer);
}

// Rules are searched from the newest to the oldest, so a later rule overrides earlier ones for the
// same call until its times run out.
void FakeDeviceServer::Script(ScriptRule rule) {
  std::lock_guard lock(mutex_);
  rules_.push_back(std::move(rule));
}

void FakeDeviceServer::ScriptCode(const QString& method, int32_t code, std::optional<int32_t> dev_id) {
  ScriptRule r;
  r.method = method;
  r.code = code;
  r.dev_id = dev_id;
  Script(std::move(r));
}

void FakeDeviceServer::ScriptRaised(const QString& method, const QString& message, std::optional<int32_t> dev_id,
                                    int32_t hresult) {
  ScriptRule r;
  r.method = method;
  r.raised = true;
  r.message = message;
  r.hresult = hresult;
  r.dev_id = dev_id;
  Script(std::move(r));
}

namespace {

// A JSON number that is a whole 32-bit value.
std::optional<int32_t> WholeInt32(const QJsonValue& v) {
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  // The range is tested before the cast, since converting a double outside it is undefined. 3.0
  // passes; 2.5 and 2147483648 do not.
  if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) return std::nullopt;
  return static_cast<int32_t>(d);
}

// An HRESULT: a whole number (negative, or up to 0xFFFFFFFF) or "0x" hex text of up to 8 digits.
std::optional<int32_t> HresultValue(const QJsonValue& v) {
  if (v.isDouble()) {
    const double d = v.toDouble();
    if (d != std::floor(d) || d < -2147483648.0 || d > 4294967295.0) return std::nullopt;
    // The unsigned step gives both spellings of the same 32 bits one value: 4294967295 and -1 both
    // end as -1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(d)));
  }
  if (!v.isString()) return std::nullopt;
  const QString t = v.toString();
  if (!t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || t.size() < 3 || t.size() > 10) return std::nullopt;
  bool ok = false;
  const uint32_t u = t.mid(2).toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  return static_cast<int32_t>(u);
}

std::optional<QByteArray> HexBytes(const QJsonValue& v) {
  if (!v.isString()) return std::nullopt;
  QString t = v.toString();
  t.remove(QLatin1Char(' '));
  // The checks are needed because fromHex skips characters it does not know, so a typing mistake
  // would give wrong bytes without an error. "01 AB" gives two bytes, an empty text none.
  if (t.size() % 2 != 0) return std::nullopt;
  for (QChar c : t)
    if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))) return std::nullopt;
  return QByteArray::fromHex(t.toLatin1());
}

// The out value of a parameter of `type` from a script, or nullopt when the JSON value is of
// another type.
std::optional<QVariant> OutValue(const QString& type, const QJsonValue& v) {
  // type is the C++ type name from the method table. A fraction is refused for int32_t, while a
  // double takes whole numbers too.
  if (type == QLatin1String("int32_t")) {
    if (auto n = WholeInt32(v)) return QVariant(*n);
    return std::nullopt;
  }
  if (type == QLatin1String("double")) return v.isDouble() ? std::optional<QVariant>(v.toDouble()) : std::nullopt;
  if (type == QLatin1String("bool")) return v.isBool() ? std::optional<QVariant>(v.toBool()) : std::nullopt;
  if (type == QLatin1String("QString")) return v.isString() ? std::optional<QVariant>(v.toString()) : std::nullopt;
  if (type == QLatin1String("QByteArray")) {
    if (auto bytes = HexBytes(v)) return QVariant(*bytes);
    return std::nullopt;
  }
  return std::nullopt;  // name-list entries and arrays are not scripted
}

QString JsonTypeName(const QJsonValue& v) {
  switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a text");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
  }
  return QStringLiteral("nothing");
}

// Writes the bytes to `path` (relative paths from the current folder).
bool WriteWholeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace

// Checks the whole script before touching the server: rules and devices collect in locals and are
// handed over at the very end, so an error leaves the earlier state in place. Unknown keys are
// errors too, which turns a misspelled key into a message instead of a rule that silently does
// less.
bool FakeDeviceServer::LoadScript(const QByteArray& json, QString* error) {
  auto fail = [&](const QString& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  QJsonParseError parse{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
  if (doc.isNull()) return fail(parse.errorString());
  if (!doc.isObject() || !doc.object().value("rules").isArray()) return fail(QStringLiteral("no \"rules\" array"));
  // Stays empty when the script has no "devices" key, and the current table is kept; an empty
  // array in the script clears the table.
  std::optional<std::vector<controls::DeviceTableEntry>> devices;
  for (const QString& key : doc.object().keys()) {
    if (key == QLatin1String("rules")) continue;
    if (key != QLatin1String("devices")) return fail(QStringLiteral("unknown key \"%1\"").arg(key));
    const QJsonValue list = doc.object().value(key);
    if (!list.isArray()) return fail(QStringLiteral("\"devices\" must be an array of objects"));
    devices.emplace();
    int n = 0;
    for (const QJsonValue& d : list.toArray()) {
      ++n;
      const QJsonObject o = d.toObject();
      for (const QString& k : o.keys())
        if (k != QLatin1String("dev_id") && k != QLatin1String("name"))
          return fail(QStringLiteral("device %1: unknown key \"%2\"").arg(n).arg(k));
      const auto id = WholeInt32(o.value("dev_id"));
      if (!d.isObject() || !id || !o.value("name").isString())
        return fail(QStringLiteral("device %1: needs \"dev_id\" (a whole number) and \"name\" (a text)").arg(n));
      devices->push_back({*id, o.value("name").toString()});
    }
  }
  static const QStringList kRuleKeys = {"method", "dev_id", "args",   "code",  "raised",
                                        "hresult", "outs",  "events", "times", "write_file"};
  std::vector<ScriptRule> rules;
  int number = 0;
  for (const QJsonValue& v : doc.object().value("rules").toArray()) {
    ++number;
    if (!v.isObject()) return fail(QStringLiteral("rule %1: not an object").arg(number));
    const QJsonObject o = v.toObject();
    const QString where = QStringLiteral("rule %1 (%2)").arg(number).arg(o.value("method").toString());
    auto bad = [&](const QString& key, const QString& wanted) {
      return fail(QStringLiteral("%1: \"%2\" must be %3, not %4").arg(where, key, wanted, JsonTypeName(o.value(key))));
    };
    for (const QString& key : o.keys())
      if (!kRuleKeys.contains(key)) return fail(QStringLiteral("%1: unknown key \"%2\"").arg(where, key));
    if (!o.value("method").isString()) return bad("method", QStringLiteral("a text"));
    ScriptRule r;
    r.method = o.value("method").toString();
    const ServerMethodInfo* method = controls::FindServerMethod(r.method);
    if (method == nullptr) return fail(QStringLiteral("rule %1: unknown method \"%2\"").arg(number).arg(r.method));
    if (o.contains("dev_id")) {
      r.dev_id = WholeInt32(o.value("dev_id"));
      if (!r.dev_id) return bad("dev_id", QStringLiteral("a whole number"));
    }
    if (o.contains("args")) {
      if (!o.value("args").isArray()) return bad("args", QStringLiteral("an array of texts"));
      QStringList wanted;
      for (const QJsonValue& a : o.value("args").toArray()) {
        if (!a.isString()) return bad("args", QStringLiteral("an array of texts"));
        wanted << a.toString();
      }
      // The whole list has to be equal, with Dev_id and in/out arguments in their places. A text
      // argument is compared with its quotes, so the script's string must contain them too.
      r.matcher = [wanted](const QStringList& args) { return args == wanted; };
    }
    if (o.contains("code")) {
      const auto code = WholeInt32(o.value("code"));
      if (!code) return bad("code", QStringLiteral("a whole number"));
      r.code = *code;
    }
    if (o.contains("raised")) {
      if (!o.value("raised").isString()) return bad("raised", QStringLiteral("a text"));
      r.raised = true;
      r.message = o.value("raised").toString();
    }
    if (o.contains("hresult")) {
      const auto hresult = HresultValue(o.value("hresult"));
      if (!hresult) return bad("hresult", QStringLiteral("a whole number or \"0x\" hex text"));
      // Relies on "raised" having been read above, so the order of the two blocks matters.
      if (!r.raised) return fail(QStringLiteral("%1: \"hresult\" needs \"raised\"").arg(where));
      r.hresult = *hresult;
    }
    if (o.contains("outs")) {
      if (!o.value("outs").isObject()) return bad("outs", QStringLiteral("an object"));
      const QJsonObject outs = o.value("outs").toObject();
      for (auto it = outs.begin(); it != outs.end(); ++it) {
        // Names are those of the method table, prefix included, such as out_value. In parameters
        // are passed over, so naming one is reported as an error.
        const ServerParam* param = nullptr;
        for (const ServerParam& p : method->params)
          if (p.name == it.key() && p.direction != ServerParam::Direction::kIn) param = &p;
        if (param == nullptr)
          return fail(QStringLiteral("%1: \"outs\" names \"%2\", no out parameter of the method").arg(where, it.key()));
        const auto value = OutValue(param->type, it.value());
        if (!value)
          return fail(QStringLiteral("%1: out \"%2\" must be of type %3, not %4")
                          .arg(where, it.key(), param->type, JsonTypeName(it.value())));
        r.outs.insert(it.key(), *value);
      }
    }
    if (o.contains("events")) {
      if (!o.value("events").isArray()) return bad("events", QStringLiteral("an array of objects"));
      for (const QJsonValue& e : o.value("events").toArray()) {
        if (!e.isObject()) return bad("events", QStringLiteral("an array of objects"));
        const QJsonObject eo = e.toObject();
        ScriptedEvent event;
        for (const QString& key : eo.keys()) {
          const auto n = WholeInt32(eo.value(key));
          if (key != QLatin1String("id") && key != QLatin1String("max") && key != QLatin1String("position"))
            return fail(QStringLiteral("%1: unknown key \"events.%2\"").arg(where, key));
          if (!n)
            return fail(QStringLiteral("%1: \"events.%2\" must be a whole number, not %3")
                            .arg(where, key, JsonTypeName(eo.value(key))));
          (key == QLatin1String("id") ? event.id : key == QLatin1String("max") ? event.max : event.position) = *n;
        }
        // Fire treats an id other than kOnAfterDownLoad as a read event, so a wrong id has to be
        // stopped here.
        if (event.id != controls::IListControlEvents::kOnAfterDownLoad &&
            event.id != controls::IListControlEvents::kOnReadNameList)
          return fail(QStringLiteral("%1: \"events.id\" must be 201 or 202, not %2").arg(where).arg(event.id));
        r.events.push_back(event);
      }
    }
    if (o.contains("times")) {
      const auto times = WholeInt32(o.value("times"));
      // -1 lets the rule apply without limit, 0 switches it off, and a positive number is counted
      // down in AnswerLocked.
      if (!times || *times < -1) return bad("times", QStringLiteral("a whole number from -1 on"));
      r.times = *times;
    }
    if (o.contains("write_file")) {
      const QJsonValue w = o.value("write_file");
      const QJsonObject wo = w.toObject();
      if (!w.isObject()) return bad("write_file", QStringLiteral("an object"));
      for (const QString& key : wo.keys())
        if (key != QLatin1String("path") && key != QLatin1String("hex") && key != QLatin1String("text"))
          return fail(QStringLiteral("%1: unknown key \"write_file.%2\"").arg(where, key));
      if (!wo.value("path").isString() || wo.value("path").toString().isEmpty())
        return fail(QStringLiteral("%1: \"write_file.path\" must be a text").arg(where));
      // True when both are given or neither is; exactly one source for the bytes is allowed.
      if (wo.contains("hex") == wo.contains("text"))
        return fail(QStringLiteral("%1: \"write_file\" needs one of \"hex\" and \"text\"").arg(where));
      std::optional<QByteArray> bytes;
      if (wo.contains("hex")) bytes = HexBytes(wo.value("hex"));
      else if (wo.value("text").isString()) bytes = wo.value("text").toString().toUtf8();
      if (!bytes)
        return fail(QStringLiteral("%1: \"write_file.%2\" must be %3")
                        .arg(where, wo.contains("hex") ? "hex" : "text", wo.contains("hex") ? "hex text" : "a text"));
      const QString path = wo.value("path").toString();
      // The path and bytes are copied into the callback, which outlives this function. It writes
      // the file anew for each call the rule answers, and a failed write does not change the
      // answer.
      r.on_call = [path, content = *bytes](const ServerCallRecord&) { WriteWholeFile(path, content); };
    }
    rules.push_back(std::move(r));
  }
  // Added in the order of the script and behind the rules already there, so the last matching rule
  // of the script is tried first.
  for (auto& r : rules) Script(std::move(r));
  if (devices) SetDevices(std::move(*devices));
  return true;
}

bool FakeDeviceServer::LoadScriptFile(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error != nullptr) *error = file.errorString();
    return false;
  }
  return LoadScript(file.readAll(), error);
}

// Affects connections asked for from now on; open ones go on working. An empty message lets new
// connections through again.
void FakeDeviceServer::FailConnections(const QString& message) {
  std::lock_guard lock(mutex_);
  connection_failure_ = message;
}

controls::DeviceServerFactory FakeDeviceServer::Factory() {
  // The weak pointer keeps the factory from holding the server alive; a connection made by it
  // holds a shared one. Once the server is gone the factory reports an error and returns null.
  std::weak_ptr<FakeDeviceServer> weak = shared_from_this();
  return [weak](QString& error) -> std::shared_ptr<controls::IDeviceServer> {
    auto self = weak.lock();
    if (!self) {
      error = QStringLiteral("the device server has ended");
      return nullptr;
    }
    {
      std::lock_guard lock(self->mutex_);
      if (!self->connection_failure_.isEmpty()) {
        error = self->connection_failure_;
        return nullptr;
      }
      ++self->connections_;
    }
    return std::make_shared<FakeConnection>(self);
  };
}

int FakeDeviceServer::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

std::vector<ServerCallRecord> FakeDeviceServer::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

QStringList FakeDeviceServer::CallTexts() const {
  QStringList texts;
  for (auto& c : Calls()) texts << c.Text();
  return texts;
}

QStringList FakeDeviceServer::CallTexts(const QString& method) const {
  QStringList texts;
  for (auto& c : Calls())
    if (c.method == method) texts << c.Text();
  return texts;
}

void FakeDeviceServer::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

// Events share the log with calls, so their order among each other can be checked. The record has
// no Dev_id, and "stop" is added as a third argument when the sink asked for it.
void FakeDeviceServer::LogEvent(const QString& name, int32_t max, int32_t position, bool stop) {
  std::lock_guard lock(mutex_);
  QStringList args{QString::number(max), QString::number(position)};
  if (stop) args << QStringLiteral("stop");
  calls_.push_back({name, std::nullopt, args});
}

// For device 7 and a reader without selectors this gives "7|IMealControl.ReadConsumeStrategy|",
// with the bar at the end. Selector texts are in the ArgumentText form, a text with its quotes,
// and a lookup must use the same form.
QString FakeDeviceServer::StateKey(int32_t dev_id, const QString& read_method, const QStringList& selector) {
  return QString::number(dev_id) + "|" + read_method + "|" + selector.join("|");
}

std::optional<QVariantMap> FakeDeviceServer::StoredValues(int32_t dev_id, const QString& read_method,
                                                          const QStringList& selector) const {
  std::lock_guard lock(mutex_);
  auto it = state_.find(StateKey(dev_id, read_method, selector));
  if (it == state_.end()) return std::nullopt;
  return it->second;
}

std::vector<TNameList> FakeDeviceServer::StoredNameList(int32_t dev_id) const {
  std::lock_guard lock(mutex_);
  auto it = name_lists_.find(dev_id);
  return it == name_lists_.end() ? std::vector<TNameList>{} : it->second;
}

// Appends to what the device holds: two downloads for one Dev_id leave both sets of entries, until
// ClearAllNamelist removes them.
void FakeDeviceServer::StoreNameList(int32_t dev_id, std::vector<TNameList> entries) {
  std::lock_guard lock(mutex_);
  auto& list = name_lists_[dev_id];
  list.insert(list.end(), entries.begin(), entries.end());
}

// The answer is made under the lock, then the rule's callback runs without it and may therefore
// call the server. The callback finishes before the caller's out arguments are written.
FakeDeviceServer::Answer FakeDeviceServer::Handle(const ServerMethodInfo& method, const QStringList& in_texts,
                                                  const QVariantMap& in_values, std::optional<int32_t> dev_id) {
  const ServerCallRecord call{method.FullName(), dev_id, in_texts};
  std::function<void(const ServerCallRecord&)> action;
  Answer answer;
  {
    std::lock_guard lock(mutex_);
    answer = AnswerLocked(method, call, in_values, action);
  }
  if (action) action(call);
  return answer;
}

FakeDeviceServer::Answer FakeDeviceServer::AnswerLocked(const ServerMethodInfo& method, const ServerCallRecord& call,
                                                        const QVariantMap& in_values,
                                                        std::function<void(const ServerCallRecord&)>& action) {
  const QString& name = call.method;
  const QStringList& in_texts = call.args;
  const std::optional<int32_t> dev_id = call.dev_id;
  calls_.push_back(call);

  const ScriptRule* rule = nullptr;
  // With a rule of times 1 on top of an older one, the first call uses the newer and brings it to
  // 0; the second skips it and finds the older. A rule with a dev_id does not match a call that
  // has none.
  for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
    if (it->method != name || it->times == 0) continue;
    if (it->dev_id && it->dev_id != dev_id) continue;
    if (it->matcher && !it->matcher(in_texts)) continue;
    if (it->times > 0) --it->times;
    rule = &*it;
    break;
  }
  Answer answer;
  if (rule != nullptr) action = rule->on_call;
  // action is already set here, so a raising rule still runs its callback. The early return keeps
  // the model and the stored values unchanged.
  if (rule != nullptr && rule->raised) {
    answer.result = CallResult::Raised(rule->message, rule->hresult);
    return answer;
  }

  // The in-parameters other than Dev_id, in order, with their texts.
  std::vector<std::pair<QString, QString>> ins;
  {
    // in_texts has one entry for each parameter that is not a pure out, so the counter moves on
    // for Dev_id as well, although Dev_id is left out of ins.
    int text = 0;
    for (const ServerParam& p : method.params) {
      if (p.direction == ServerParam::Direction::kOut) continue;
      if (p.name != QLatin1String("Dev_id")) ins.emplace_back(p.name, in_texts.value(text));
      ++text;
    }
  }
  // Calls without a Dev_id share the state of device 0.
  const int32_t id = dev_id.value_or(0);
  const int32_t code = rule != nullptr ? rule->code : 0;
  // Computed answers first, then the rule's outs, then the values a write stored: a write
  // changes what it carries, the script gives the rest of what the device holds.
  if (code == 0) AnswerFromModel(method, id, in_values, answer);
  if (rule != nullptr) {
    for (auto it = rule->outs.begin(); it != rule->outs.end(); ++it) answer.outs.insert(it.key(), it.value());
    answer.events = rule->events;
  }
  // The in texts choose which stored set a reader gets. Values found there replace model and
  // script answers; out parameters the write did not carry keep theirs.
  if (method.name.startsWith(QLatin1String("Read"))) {
    QStringList selector;
    for (auto& [n, t] : ins) selector << t;
    auto it = state_.find(StateKey(id, name, selector));
    if (it != state_.end())
      for (const ServerParam& p : method.params)
        if (p.direction != ServerParam::Direction::kIn && it->second.contains(BaseName(p.name)))
          answer.outs.insert(p.name, it->second.value(BaseName(p.name)));
  }
  const bool setter = method.name.startsWith(QLatin1String("Set")) || method.name.startsWith(QLatin1String("Write"));
  if (setter && code == 0) {
    // SetConsumeStrategy gives the stem ConsumeStrategy and so the reader
    // IMealControl.ReadConsumeStrategy. A setter without such a reader stores nothing here.
    const QString stem = method.name.mid(method.name.startsWith(QLatin1String("Set")) ? 3 : 5);
    const ServerMethodInfo* reader = controls::FindServerMethod(method.interface_name + ".Read" + stem);
    if (reader != nullptr) {
      size_t selectors = 0;
      for (const ServerParam& p : reader->params)
        if (p.direction == ServerParam::Direction::kIn && p.name != QLatin1String("Dev_id")) ++selectors;
      // The reader's in parameters tell how many leading arguments of the setter are selectors.
      // With one selector, a setter with three arguments uses the first as part of the key and
      // stores the other two under their names.
      if (ins.size() >= selectors) {
        QStringList selector;
        for (size_t i = 0; i < selectors; ++i) selector << ins[i].second;
        QVariantMap& values = state_[StateKey(id, reader->FullName(), selector)];
        for (size_t i = selectors; i < ins.size(); ++i) values.insert(ins[i].first, in_values.value(ins[i].first));
      }
    }
  }
  // A code from the model counts when there is no rule or the rule's code is 0; a non-zero rule
  // code wins.
  answer.result = CallResult::Code(answer.model_code != 0 && (rule == nullptr || rule->code == 0) ? answer.model_code : code);
  return answer;
}

// Needs mutex_ held and runs for code 0 alone, so a scripted failure changes none of these lists.
// Methods not named here get no computed answer.
void FakeDeviceServer::AnswerFromModel(const ServerMethodInfo& method, int32_t id, const QVariantMap& in, Answer& answer) {
  const QString name = method.FullName();
  if (name == QLatin1String("IDataControl.GetLineValue")) {
    std::array<char, deviceapi::kLineValueSize> value{};
    // Line and key are parsed as GBK bytes and the value is turned back into UTF-8. The buffer
    // starts as zeros, so it reads as an empty text if nothing is written to it.
    const bool present = deviceapi::ParseLineValue(platform::Utf8ToGbk(in.value("line").toString().toStdString()),
                                                   platform::Utf8ToGbk(in.value("key").toString().toStdString()),
                                                   std::span<char, deviceapi::kLineValueSize>(value));
    answer.outs.insert("out_value", QString::fromStdString(platform::GbkToUtf8(value.data())));
    answer.outs.insert("out_present", present);
  } else if (name == QLatin1String("IDevControl.GetDeviceList")) {
    QByteArray table;
    for (const controls::DeviceTableEntry& e : devices_) table += controls::MakeDeviceRecord(e);
    answer.outs.insert("out_table", table);
    answer.outs.insert("out_count", static_cast<int32_t>(devices_.size()));
  } else if (name == QLatin1String("IListControl.DownLoadNameListByString")) {
    // CR LF comes first in the pattern so that it counts as one break, not two with an empty line
    // between. Empty lines at the end are dropped before count is applied.
    QStringList lines = in.value("lines").toString().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    const int32_t count = in.value("count").toInt();
    // A count below the number of lines cuts the list; a negative or larger one keeps the lines
    // that are there.
    if (count >= 0 && count < lines.size()) lines = lines.mid(0, count);
    text_lists_[id] += lines;
  } else if (name == QLatin1String("IListControl.ReadDeviceNameListByString")) {
    const QStringList& lines = text_lists_[id];
    // Both limits keep the page inside the list. With 5 lines, start 3 and io_count 10 the page
    // has 2 lines; start 9 is drawn back to 5 and gives an empty page with io_count 0.
    const qsizetype start = std::clamp<qsizetype>(in.value("start").toInt(), 0, lines.size());
    const qsizetype asked = std::max(0, in.value("io_count").toInt());
    const QStringList page = lines.mid(start, std::min(asked, lines.size() - start));
    answer.outs.insert("out_lines", page.join(QStringLiteral("\r\n")));
    answer.outs.insert("io_count", static_cast<int32_t>(page.size()));
  } else if (name == QLatin1String("IListControl.ClearAllNamelist")) {
    // Empties both kinds of list for the device: lines loaded as text and entries loaded from an
    // array.
    text_lists_.erase(id);
    name_lists_.erase(id);
  } else if (name == QLatin1String("IMealControl.SetConsumeStrategy")) {
    // A text that does not parse gives code 1 and leaves the policies unchanged; the two outs are
    // 0 either way.
    if (!ApplyConsumeStrategy(consume_policies_[id], in.value("policy").toString())) answer.model_code = 1;
    answer.outs.insert("out_value1", 0);
    answer.outs.insert("out_value2", 0);
  } else if (name == QLatin1String("IMealControl.ReadConsumeStrategy")) {
    answer.outs.insert("out_policies", consume_policies_[id].join(QLatin1Char('\r')));
  }
}

// Returns false, with the policies unchanged, when the text as a whole does not fit the pattern. A
// stored policy is the custom code tag followed by the rule tags; the action, the use range and
// the finish tag are not kept.
bool FakeDeviceServer::ApplyConsumeStrategy(QStringList& policies, const QString& text) {
  // <Add|Edit|DeleteAll><CustomCode c><UseRange r>rule tags<Finish>
  static const QRegularExpression head(
      QStringLiteral("^<(Add|Edit|DeleteAll)><CustomCode ([^>]*)><UseRange [^>]*>((?:<[A-Za-z]+ [^>]*>)*)<Finish>$"));
  const QRegularExpressionMatch m = head.match(text);
  if (!m.hasMatch()) return false;
  const QString kind = m.captured(1);
  const QString code = QStringLiteral("<CustomCode %1>").arg(m.captured(2).trimmed());
  const QString rule = m.captured(3);
  // The compared prefix ends with the tag's closing bracket, so code 1 does not match code 12. The
  // code was trimmed above, so spaces around it make no difference.
  auto same = [&](const QString& p) { return p.startsWith(code); };
  if (kind == QLatin1String("DeleteAll")) {
    policies.clear();
  } else if (kind == QLatin1String("Add")) {
    // Does not look for the code first, so adding one twice gives two policies. An edit with rule
    // tags then replaces the first of them, and one without removes both.
    policies << code + rule;
  } else if (rule.isEmpty()) {  // an edit without rule tags deletes
    policies.removeIf(same);
  } else if (auto it = std::find_if(policies.begin(), policies.end(), same); it != policies.end()) {
    *it = code + rule;
  } else {
    policies << code + rule;
  }
  return true;
}

void FakeDeviceServer::SetDevices(std::vector<controls::DeviceTableEntry> devices) {
  std::lock_guard lock(mutex_);
  devices_ = std::move(devices);
}

QStringList FakeDeviceServer::StoredNameListLines(int32_t dev_id) const {
  std::lock_guard lock(mutex_);
  auto it = text_lists_.find(dev_id);
  return it == text_lists_.end() ? QStringList{} : it->second;
}

QStringList FakeDeviceServer::ConsumePolicies(int32_t dev_id) const {
  std::lock_guard lock(mutex_);
  auto it = consume_policies_.find(dev_id);
  return it == consume_policies_.end() ? QStringList{} : it->second;
}

// Forgets what setters stored for readers; name lists, text lists, policies, devices, rules and
// the call log stay.
void FakeDeviceServer::ClearStoredValues() {
  std::lock_guard lock(mutex_);
  state_.clear();
}

}  // namespace qv::sim
