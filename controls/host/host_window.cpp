/*
 * Builds a window around a control to try its members by hand. The member table is filled from the
 * control's class info, and its current row names the member that SetProperty and CallMember act
 * on, with the text of value_ as input and outcome_ for the result. Signals of the control are
 * appended to the event log as they fire. The server log is fetched instead, when the window is
 * built, after a call and on Refresh. Without a fake server, a button for the device table takes
 * the log's place.
 */
#include "host_window.h"

#include "device_table_dialog.h"
#include "host_script.h"

#include <QHBoxLayout>
#include <QMetaMethod>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace qv::host {

using controls::MemberKind;

namespace {

// CallMember compares the table's text with "method", so that word has to be the same in both
// places.
QString KindText(MemberKind k) {
  switch (k) {
    case MemberKind::kGet: return QStringLiteral("get");
    case MemberKind::kPut: return QStringLiteral("put");
    case MemberKind::kPutRef: return QStringLiteral("putref");
    case MemberKind::kMethod: return QStringLiteral("method");
  }
  return {};
}

// Negative ids stay decimal, others become hex: -5 gives "-5" and 26 gives "0x1A". toUpper applies
// to the digits only, which keeps the x small.
QString DispidText(int32_t id) { return id < 0 ? QString::number(id) : "0x" + QString::number(id, 16).toUpper(); }

}  // namespace

HostWindow::HostWindow(controls::ControlFrame* control, std::shared_ptr<sim::FakeDeviceServer> fake)
    : control_(control), fake_(std::move(fake)) {
  const auto& info = control_->classInfo();
  setWindowTitle(QStringLiteral("controlhost: %1 %2").arg(info.coclass, info.class_id));

  members_ = new QTreeWidget;
  members_->setObjectName(QStringLiteral("memberTable"));
  members_->setRootIsDecorated(false);
  members_->setHeaderLabels({"member", "DISPID", "kind", "arguments", "hidden", "help"});
  // The order of the columns matters: SetProperty and CallMember read the name from column 0, and
  // CallMember the kind from column 2.
  for (const auto& m : info.members)
    new QTreeWidgetItem(members_, {m.name, DispidText(m.dispid), KindText(m.kind), m.arguments,
                                   m.hidden ? "yes" : "", m.help});
  // The help column is left out, as the tree's header stretches its last section over the space
  // that remains.
  for (int c = 0; c < 5; ++c) members_->resizeColumnToContents(c);

  value_ = new QLineEdit;
  value_->setPlaceholderText(QStringLiteral("property value, or the call's arguments separated by |"));
  auto* set = new QPushButton(QStringLiteral("Set property"));
  auto* call = new QPushButton(QStringLiteral("Call member"));
  connect(set, &QPushButton::clicked, this, &HostWindow::SetProperty);
  connect(call, &QPushButton::clicked, this, &HostWindow::CallMember);
  outcome_ = new QLabel(QStringLiteral("Result: -   ErrMsg: -"));
  outcome_->setObjectName(QStringLiteral("outcome"));
  outcome_->setWordWrap(true);
  events_ = new QPlainTextEdit;
  events_->setObjectName(QStringLiteral("eventLog"));
  events_->setReadOnly(true);
  server_log_ = new QPlainTextEdit;
  server_log_->setReadOnly(true);

  auto* panel = new QWidget;
  auto* v = new QVBoxLayout(panel);
  v->addWidget(members_, 3);
  auto* row = new QHBoxLayout;
  row->addWidget(value_, 1);
  row->addWidget(set);
  row->addWidget(call);
  v->addLayout(row);
  v->addWidget(outcome_);
  v->addWidget(new QLabel(QStringLiteral("Events")));
  v->addWidget(events_, 1);
  if (fake_) {
    v->addWidget(new QLabel(QStringLiteral("Device server calls")));
    v->addWidget(server_log_, 1);
  } else {
    // The real device server: its device table is edited here.
    auto* devices = new QPushButton(QStringLiteral("Device table..."));
    devices->setObjectName(QStringLiteral("deviceTableButton"));
    // exec blocks until the dialog is closed. Each click makes a new dialog, which reads the table
    // afresh.
    connect(devices, &QPushButton::clicked, this, [this] {
      DeviceTableDialog dialog(this);
      dialog.exec();
    });
    auto* devices_row = new QHBoxLayout;
    devices_row->addWidget(devices);
    devices_row->addStretch();
    v->addLayout(devices_row);
  }

  auto* split = new QSplitter;
  // The splitter becomes the control's parent, so the control is deleted with this window.
  split->addWidget(control_);
  split->addWidget(panel);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  setCentralWidget(split);
  resize(1200, 640);

  // Every signal of the control lands in the event log.
  const QMetaObject* meta = control_->metaObject();
  const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("EventFired()"));
  // Takes the signals from ControlFrame's first one to the last of the actual class, so those of a
  // derived control are logged and QWidget's are not.
  for (int i = controls::ControlFrame::staticMetaObject.methodOffset(); i < meta->methodCount(); ++i)
    if (meta->method(i).methodType() == QMetaMethod::Signal) connect(control_, meta->method(i), this, slot);
  // Takes the key by reference but only reads it, so logging neither suppresses nor replaces the
  // character.
  connect(control_, &controls::ControlFrame::OnKeyPress, this,
          [this](qint16& key) { events_->appendPlainText(QStringLiteral("OnKeyPress(%1)").arg(key)); });
  RefreshServerLog();
}

// senderSignalIndex is valid only while a signal is being delivered, so this must not be called
// directly. OnKeyPress is connected here as well, but the constructor's lambda logs it with its
// character; skipping it avoids a second entry for the same key.
void HostWindow::EventFired() {
  const QMetaMethod signal = control_->metaObject()->method(senderSignalIndex());
  if (signal.name() != "OnKeyPress") events_->appendPlainText(QString::fromLatin1(signal.name()));
}

// The outcome shows the value read back from the control, not the text typed, so after a refusal
// the value still in force appears with "not set". An empty field sets the type's default.
void HostWindow::SetProperty() {
  auto* item = members_->currentItem();
  if (item == nullptr) return;
  const QString name = item->text(0);
  const bool ok = SetHostProperty(control_, name, value_->text());
  outcome_->setText(QStringLiteral("%1 = %2 (%3)")
                        .arg(name, control_->property(name.toUtf8().constData()).toString(),
                             ok ? "set" : "not set"));
}

void HostWindow::CallMember() {
  auto* item = members_->currentItem();
  if (item == nullptr) return;
  const QString name = item->text(0);
  // Rows of the kinds get, put and putref are not invoked: the property's present value is shown
  // and the text in value_ is ignored.
  if (item->text(2) != QLatin1String("method")) {
    outcome_->setText(QStringLiteral("%1 = %2").arg(name, control_->property(name.toUtf8().constData()).toString()));
    return;
  }
  // Outs may be left empty: an empty argument takes its type's default.
  const QMetaMethod method = controls::FindMember(control_, name);
  QVariantList args = method.isValid() ? MemberArguments(method, value_->text().split('|')) : QVariantList{};
  const controls::MemberStatus status = controls::InvokeMember(control_, name, args);
  QStringList outs;
  // Lists every parameter, ins included, with the value it holds after the call. args.value(p)
  // gives an empty text where the list is shorter.
  for (int p = 0; method.isValid() && p < method.parameterCount(); ++p)
    outs << QString::fromLatin1(method.parameterNames().value(p)) + ": " + args.value(p).toString();
  // The status is hex without padding, so success reads "0x0" and kE_FAIL "0x80004005". One arg
  // call fills all four places, which keeps a percent sign in a message from being taken for a
  // placeholder.
  outcome_->setText(QStringLiteral("%1: status 0x%2 %3   %4")
                        .arg(name, QString::number(static_cast<uint32_t>(status.hresult), 16), status.message,
                             outs.join("   ")));
  RefreshServerLog();
}

// Replaces the whole text instead of appending, so repeated refreshes do not list a call twice.
void HostWindow::RefreshServerLog() {
  if (fake_) server_log_->setPlainText(fake_->CallTexts().join('\n'));
}

}  // namespace qv::host
