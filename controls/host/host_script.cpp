/*
 * Turns command-line options into actions, carries them out on a control through Qt's meta-object
 * system and writes what happens as JSON lines. ActionsInOrder makes the actions and
 * HostScript::Run handles one at a time through the free functions for properties, sheets and call
 * arguments. Signals are written as they fire, while UI records and server calls are picked up by
 * Flush, which remembers how many it has reported. Run calls Flush before and after the action, so
 * the output keeps the order of events around it.
 */
#include "host_script.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStackedWidget>
#include <QTabWidget>
#include <utility>

namespace qv::host {

// Starts at 1 because the first argument is the program's name. Arguments that match no option are
// passed over.
std::vector<HostAction> ActionsInOrder(const QStringList& args) {
  static const std::pair<const char*, HostAction::Kind> kOptions[] = {
      {"set", HostAction::Kind::kSet}, {"show", HostAction::Kind::kShow}, {"call", HostAction::Kind::kCall},
      {"get", HostAction::Kind::kGet}};
  std::vector<HostAction> actions;
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    for (const auto& [name, kind] : kOptions) {
      const QString option = QStringLiteral("--") + QLatin1String(name);
      // The value is consumed here, so it is not read as an option itself: "--set --show" is a set
      // with the text "--show". An option that stands last without a value gives no action.
      if (a == option && i + 1 < args.size()) {
        actions.push_back({kind, args[++i]});
        break;
      }
      // Cuts off the option and its equals sign only: "--set=Caption=a" leaves "Caption=a".
      if (a.startsWith(option + "=")) {
        actions.push_back({kind, a.mid(option.size() + 1)});
        break;
      }
    }
  }
  return actions;
}

QVariantList MemberArguments(const QMetaMethod& method, const QStringList& texts) {
  QVariantList args;
  // value(p) gives an empty text past the end of the list: for two parameters and the single text
  // "5" the result is "5" and an invalid QVariant.
  for (int p = 0; p < method.parameterCount(); ++p) {
    const QString text = texts.value(p);
    args << (text.isEmpty() ? QVariant() : QVariant(text));
  }
  for (qsizetype p = method.parameterCount(); p < texts.size(); ++p) args << QVariant(texts[p]);
  return args;
}

namespace {

// The object and property a host property name names: "Dev_id" the control's, "edPwd11.text"
// that of its child of that object name (no object when there is no such child).
std::pair<QObject*, QString> PropertyTarget(QObject* control, const QString& name) {
  // Splits at the last dot, so an object name may contain dots itself: "a.b.text" is the property
  // "text" of the child "a.b". A name without a dot, or with its only dot in front, is looked up
  // whole on the control.
  const qsizetype dot = name.lastIndexOf('.');
  if (dot <= 0) return {control, name};
  return {control->findChild<QObject*>(name.left(dot)), name.mid(dot + 1)};
}

}  // namespace

bool SetHostProperty(QObject* control, const QString& name, const QString& value) {
  const auto [target, property] = PropertyTarget(control, name);
  if (target == nullptr) return false;
  const QMetaObject* meta = target->metaObject();
  const int index = meta->indexOfProperty(property.toUtf8().constData());
  // Only declared properties count; QObject::setProperty would create a dynamic property for an
  // unknown name.
  if (index < 0) return false;
  const QMetaProperty p = meta->property(index);
  // An empty text does not convert to a number, so a default-made value of the property's type
  // stands in for it: 0 for an int.
  QVariant v = value.isEmpty() ? QVariant(p.metaType()) : QVariant(value);
  if (!v.convert(p.metaType())) return false;
  // Gives false for a property without a WRITE function, such as Active.
  return p.write(target, v);
}

std::optional<QVariant> HostProperty(QObject* control, const QString& name) {
  const auto [target, property] = PropertyTarget(control, name);
  // The index is checked first because property() answers an unknown name with an invalid value,
  // which could not be told from a declared property that holds one.
  if (target == nullptr || target->metaObject()->indexOfProperty(property.toUtf8().constData()) < 0) return std::nullopt;
  return target->property(property.toUtf8().constData());
}

bool ShowSheet(QWidget* control, const QString& sheet) {
  // Tab widgets are searched first, since each keeps its pages in a stacked widget of its own;
  // switching through the tab widget keeps the tab bar in step.
  for (QTabWidget* tabs : control->findChildren<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i)->objectName() == sheet || tabs->tabText(i).remove('&') == sheet) {
        tabs->setCurrentIndex(i);
        return true;
      }
  for (QStackedWidget* stack : control->findChildren<QStackedWidget*>())
    for (int i = 0; i < stack->count(); ++i)
      if (stack->widget(i)->objectName() == sheet) {
        stack->setCurrentIndex(i);
        return true;
      }
  return false;
}

namespace {

// Bytes are written as hex pairs with spaces between: the bytes 1 and 255 give "01 ff".
QJsonValue JsonOf(const QVariant& v) {
  if (v.metaType() == QMetaType::fromType<QByteArray>()) return QString::fromLatin1(v.toByteArray().toHex(' '));
  return QJsonValue::fromVariant(v);
}

// Eight digits with leading zeros: kS_OK gives "0x00000000" and kE_FAIL "0x80004005".
QString HresultText(int32_t hresult) {
  return QStringLiteral("0x%1").arg(static_cast<uint32_t>(hresult), 8, 16, QLatin1Char('0'));
}

}  // namespace

HostScript::HostScript(controls::ControlFrame* control, std::shared_ptr<sim::FakeDeviceServer> fake,
                       std::shared_ptr<sim::ScriptedUiServices> ui, std::FILE* out)
    : control_(control), fake_(std::move(fake)), ui_(std::move(ui)), out_(out) {
  const QMetaObject* meta = control_->metaObject();
  const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("EventFired()"));
  // Begins at ControlFrame's own methods, which leaves out the signals of QFrame and its bases,
  // and runs to the end of the actual class, so signals a derived control adds are reported too.
  // OnKeyPress is connected apart because EventFired takes no arguments and would lose the key.
  for (int i = controls::ControlFrame::staticMetaObject.methodOffset(); i < meta->methodCount(); ++i)
    if (meta->method(i).methodType() == QMetaMethod::Signal && meta->method(i).name() != "OnKeyPress")
      connect(control_, meta->method(i), this, slot);
  connect(control_, &controls::ControlFrame::OnKeyPress, this,
          [this](qint16& key) { Line({{"event", "OnKeyPress"}, {"args", QJsonArray{key}}}); });
}

void HostScript::EventFired() {
  Line({{"event", QString::fromLatin1(control_->metaObject()->method(senderSignalIndex()).name())}});
}

// Compact JSON escapes line breaks within texts, so each object stays on one line. The flush lets
// a reader of the stream see the line at once.
void HostScript::Line(const QJsonObject& object) {
  std::fprintf(out_, "%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
  std::fflush(out_);
}

void HostScript::Flush() {
  if (ui_) {
    const auto& records = ui_->records();
    for (; ui_reported_ < records.size(); ++ui_reported_) {
      const sim::UiRecord& r = records[ui_reported_];
      Line({{"ui", r.kind}, {"caption", r.caption}, {"text", r.text}});
    }
  }
  if (fake_) {
    const auto calls = fake_->Calls();
    // A list shorter than the count already reported has been started anew, so reporting begins at
    // its front: with 5 reported and 2 present, both are written.
    if (calls.size() < calls_reported_) calls_reported_ = 0;
    for (; calls_reported_ < calls.size(); ++calls_reported_) Line({{"server", calls[calls_reported_].Text()}});
  }
}

bool HostScript::Run(const HostAction& action) {
  Flush();
  bool ok = false;
  QJsonObject line;
  switch (action.kind) {
    case HostAction::Kind::kSet: {
      // Splits at the first equals sign, so the value may contain more: "Caption=a=b" sets "a=b".
      // Without a sign, or without a name before it, the action fails.
      const qsizetype eq = action.text.indexOf('=');
      const QString name = eq < 0 ? action.text : action.text.left(eq);
      const QString value = eq < 0 ? QString() : action.text.mid(eq + 1);
      ok = eq > 0 && SetHostProperty(control_, name, value);
      line = {{"set", name}, {"value", value}, {"ok", ok}};
      break;
    }
    case HostAction::Kind::kGet: {
      const std::optional<QVariant> value = HostProperty(control_, action.text);
      ok = value.has_value();
      line = {{"get", action.text}, {"ok", ok}};
      if (value) line.insert("value", QJsonValue::fromVariant(*value));
      break;
    }
    case HostAction::Kind::kShow:
      ok = ShowSheet(control_, action.text);
      line = {{"show", action.text}, {"ok", ok}};
      break;
    case HostAction::Kind::kCall: {
      const QStringList parts = action.text.split('|');
      const QString name = parts.front();
      const QMetaMethod method = controls::FindMember(control_, name);
      // An unknown member is still passed to InvokeMember, with no arguments, so that the failure
      // status comes from there.
      QVariantList args = method.isValid() ? MemberArguments(method, parts.mid(1)) : QVariantList{};
      const controls::MemberStatus status = controls::InvokeMember(control_, name, args);
      ok = status.ok();
      line = {{"call", name}, {"ok", ok}, {"hresult", HresultText(status.hresult)}};
      if (!status.message.isEmpty()) line.insert("message", status.message);
      QJsonObject outs;
      for (int p = 0; method.isValid() && p < method.parameterCount() && p < args.size(); ++p) {
        const QByteArray type = method.parameterTypeName(p);
        // Qt's normalized signatures drop const references, so a type that still ends in & is one
        // the member can write to.
        if (!type.endsWith('&')) continue;  // ins are not reported
        const QString param = QString::fromLatin1(method.parameterNames().value(p));
        outs.insert(param, JsonOf(args[p]));
        // These two are repeated at the top level of the line, besides their place in "outs".
        if (param == QLatin1String("Result") || param == QLatin1String("ErrMsg")) line.insert(param, JsonOf(args[p]));
      }
      line.insert("outs", outs);
      break;
    }
  }
  Flush();
  Line(line);
  return ok;
}

}  // namespace qv::host
