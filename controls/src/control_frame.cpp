/*
 * Hosts a control's form in a scroll area and turns Qt events into the signals a client connects
 * to, while InvokeMember calls public invokable methods by name with variant arguments. Key
 * presses arrive in two ways: through eventFilter on the form's widgets while key preview is on,
 * and through keyPressEvent when no child took them. Both lead to FireKeyPress, and previewed_
 * holds the event already reported so that one press is signalled once. The server wrappers are
 * built on first use.
 */
#include "controls/control_frame.h"
#include "controls/control_helpers.h"
#include "controls/server_wrappers.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qv::controls {

ControlFrame::ControlFrame(const ControlClassInfo& info, const ControlContext& context, QWidget* parent)
    : QFrame(parent), info_(info), context_(context) {
  if (!context_.ui) context_.ui = MakeQtUiServices();
  context_.current_folder = CurrentFolder(context_);  // fixed from creation on
  // Every control's creation reads the language setting; the last one created wins.
  LoadLanguageSetting();
  setObjectName(info_.window_class);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("ControlScrollArea"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  form_ = new QWidget;
  form_->setObjectName(QStringLiteral("ControlForm"));
  scroll_->setWidget(form_);
  // Installed whether or not key preview is on, because OnPaint depends on it.
  form_->installEventFilter(this);
  layout->addWidget(scroll_);
  setAxBorderStyle(border_style_);
  setAutoScroll(auto_scroll_);
  setFocusPolicy(Qt::StrongFocus);
  // Nobody can be connected while the control is being built; the event loop delivers it.
  QMetaObject::invokeMethod(this, &ControlFrame::OnCreate, Qt::QueuedConnection);
}

ControlFrame::~ControlFrame() {
  // The derived control's destructor, its own clean-up, has run by now.
  emit OnDestroy();
}

ServerWrappers& ControlFrame::server() {
  if (!server_) server_ = std::make_unique<ServerWrappers>(context_.server, ListEventsSink());
  return *server_;
}

std::unique_ptr<ServerWrappers> ControlFrame::MakeWorkerWrappers() const {
  return std::make_unique<ServerWrappers>(context_.server, nullptr);
}

void ControlFrame::setAxVisible(bool v) {
  visible_ = v;
  setVisible(v);
}

void ControlFrame::setAutoScroll(bool v) {
  auto_scroll_ = v;
  const auto policy = v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  scroll_->setHorizontalScrollBarPolicy(policy);
  scroll_->setVerticalScrollBarPolicy(policy);
}

void ControlFrame::setAxBorderStyle(int style) {
  border_style_ = style;
  switch (style) {
    case afbSingle: setFrameStyle(QFrame::Box | QFrame::Plain); break;
    case afbSunken: setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    case afbRaised: setFrameStyle(QFrame::Panel | QFrame::Raised); break;
    default: setFrameStyle(QFrame::NoFrame); break;
  }
}

// Takes 0x00BBGGRR, with red in the low byte: 0x000080FF gives red 255, green 128, blue 0. A
// nonzero top byte is not an RGB value, so the palette goes back to the default and the background
// fill is switched off.
void ControlFrame::setColor(int ole_color) {
  color_ = ole_color;
  const auto value = static_cast<uint32_t>(ole_color);
  if ((value & 0xFF000000u) != 0) {
    setPalette(QPalette());
    setAutoFillBackground(false);
    return;
  }
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF));
  setPalette(p);
  setAutoFillBackground(true);
}

// Switching off leaves the filters in place, since the form's filter also serves OnPaint;
// eventFilter checks key_preview_ itself.
void ControlFrame::setKeyPreview(bool v) {
  key_preview_ = v;
  if (v) WatchKeys(form_);
}

void ControlFrame::WatchKeys(QObject* object) {
  object->removeEventFilter(this);
  object->installEventFilter(this);
  for (QObject* child : object->children())
    if (child->isWidgetType()) WatchKeys(child);
}

// Returns true when the key should go on unchanged. A handler that alters key stops the original:
// 0 drops it, another value is sent to target as a replacement, and with no target nothing is
// sent.
bool ControlFrame::FireKeyPress(QKeyEvent* e, QObject* target) {
  if (e->text().isEmpty()) return true;
  const qint16 original = static_cast<qint16>(e->text().at(0).unicode());
  qint16 key = original;
  emit OnKeyPress(key);
  if (key == original) return true;
  if (key != 0 && target != nullptr) {
    const QChar c(static_cast<char16_t>(key));
    const bool ascii = c.isLetterOrNumber() && c.unicode() < 0x80;
    // Qt's codes for letters and digits equal their upper-case ASCII values, so a becomes 65,
    // Key_A. For other characters only the text carries the key.
    const int code = ascii ? static_cast<int>(c.toUpper().unicode()) : static_cast<int>(Qt::Key_unknown);
    QKeyEvent replacement(e->type(), code, e->modifiers(), QString(c), e->isAutoRepeat());
    // Marks the replacement as reported, so the filters on target and its parents let it through
    // without a second OnKeyPress.
    previewed_ = &replacement;
    QCoreApplication::sendEvent(target, &replacement);
    previewed_ = nullptr;
  }
  return false;
}

bool ControlFrame::eventFilter(QObject* watched, QEvent* e) {
  // The form covers the frame, so its painting is the control's.
  if (watched == form_ && e->type() == QEvent::Paint) emit OnPaint();
  if (!key_preview_) return QFrame::eventFilter(watched, e);
  // Widgets created after preview was switched on are picked up here, as a watched widget reports
  // its own new children.
  if (e->type() == QEvent::ChildAdded) {
    QObject* child = static_cast<QChildEvent*>(e)->child();
    if (child->isWidgetType()) WatchKeys(child);
  } else if (e->type() == QEvent::KeyRelease) {
    previewed_ = nullptr;  // a press reaches its last receiver before its release arrives
  } else if (e->type() == QEvent::KeyPress && e != previewed_) {
    // An unaccepted press climbs from child to parent as the same event object and meets this
    // filter again; the stored pointer shows that it was reported.
    previewed_ = e;
    if (!FireKeyPress(static_cast<QKeyEvent*>(e), watched)) {
      previewed_ = nullptr;
      return true;
    }
  }
  return QFrame::eventFilter(watched, e);
}

bool ControlFrame::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) emit OnActivate();
  if (e->type() == QEvent::WindowDeactivate) emit OnDeactivate();
  return QFrame::event(e);
}

void ControlFrame::keyPressEvent(QKeyEvent* e) {
  // A key a child did not take comes up here; the preview has reported it already.
  if (e != previewed_) FireKeyPress(e, nullptr);
  previewed_ = nullptr;
  e->accept();
}

void ControlFrame::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit OnClick();
  QFrame::mouseReleaseEvent(e);
}

void ControlFrame::mouseDoubleClickEvent(QMouseEvent* e) {
  emit OnDblClick();
  QFrame::mouseDoubleClickEvent(e);
}

// Inherited methods are searched too, base class first, and the case of the name matters. Signals
// and slots are passed over; an invalid QMetaMethod means that nothing matched.
QMetaMethod FindMember(const QObject* control, const QString& name) {
  const QMetaObject* meta = control->metaObject();
  const QByteArray wanted = name.toUtf8();
  for (int i = 0; i < meta->methodCount(); ++i) {
    const QMetaMethod m = meta->method(i);
    if (m.name() == wanted && m.methodType() == QMetaMethod::Method && m.access() == QMetaMethod::Public) return m;
  }
  return {};
}

// Arguments are converted in place and the call gets pointers into args, so the caller finds
// in/out and out values there afterwards. When a conversion fails, earlier arguments may already
// have been converted.
MemberStatus InvokeMember(QObject* control, const QString& name, QVariantList& args) {
  if (control == nullptr) return {kDISP_E_MEMBERNOTFOUND, QStringLiteral("no control")};
  const QMetaMethod method = FindMember(control, name);
  if (!method.isValid()) return {kDISP_E_MEMBERNOTFOUND, QStringLiteral("no member named %1").arg(name)};
  const int count = method.parameterCount();
  if (args.size() != count || count > 10)
    return {kDISP_E_BADPARAMCOUNT, QStringLiteral("%1 takes %2 arguments").arg(name).arg(count)};
  QGenericArgument a[10];
  QByteArray type_names[10];  // QGenericArgument keeps only the pointer
  for (int i = 0; i < count; ++i) {
    type_names[i] = method.parameterTypeName(i);
    QByteArray plain = type_names[i];
    if (plain.endsWith('&')) plain.chop(1);  // in/out and out arguments are references
    const QMetaType type = QMetaType::fromName(plain);
    if (!type.isValid()) return {kDISP_E_TYPEMISMATCH, QStringLiteral("argument %1 of %2").arg(i + 1).arg(name)};
    if (args[i].metaType() != type) {
      QVariant v = args[i];
      // An empty variant, as for an out argument, becomes a default value of the type.
      if (!v.isValid()) v = QVariant(type);
      if (!v.convert(type)) return {kDISP_E_TYPEMISMATCH, QStringLiteral("argument %1 of %2").arg(i + 1).arg(name)};
      args[i] = v;
    }
    a[i] = QGenericArgument(type_names[i].constData(), args[i].data());
  }
  const QMetaType return_type = method.returnMetaType();
  if (return_type != QMetaType::fromType<MemberStatus>())
    return {kDISP_E_MEMBERNOTFOUND, QStringLiteral("%1 is not a member").arg(name)};
  MemberStatus status;
  // The direct call finishes before the locals it points to go away. Entries of a beyond count are
  // default-constructed, which ends the argument list.
  const bool invoked = method.invoke(control, Qt::DirectConnection,
                                     QGenericReturnArgument(method.typeName(), &status), a[0], a[1], a[2], a[3],
                                     a[4], a[5], a[6], a[7], a[8], a[9]);
  if (!invoked) return {kE_UNEXPECTED, QStringLiteral("%1 could not be called").arg(name)};
  return status;
}

}  // namespace qv::controls
