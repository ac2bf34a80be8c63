// The frame every control of the library is built on: a widget named after its window class,
// the twenty standard properties, the eight standard events as signals, and the status every
// member returns instead of letting a failure out.
#pragma once
#include <QFont>
#include <QFrame>
#include <QMetaMethod>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <exception>
#include <memory>

#include "controls/control_registry.h"
#include "controls/export.h"
#include "controls/member_table.h"

class QScrollArea;
class QKeyEvent;

namespace qv::controls {

struct ServerWrappers;
class IListControlEvents;

// HRESULTs of the members' statuses.
inline constexpr int32_t kS_OK = 0;
inline constexpr int32_t kE_UNEXPECTED = static_cast<int32_t>(0x8000FFFFu);
inline constexpr int32_t kE_NOTIMPL = static_cast<int32_t>(0x80004001u);
inline constexpr int32_t kE_FAIL = static_cast<int32_t>(0x80004005u);

// What a member returns: success, or the failure HRESULT with its error text. Device outcomes
// are not statuses: members that talk to devices succeed and give Result and ErrMsg.
struct MemberStatus {
  int32_t hresult = kS_OK;
  QString message;
  bool ok() const { return hresult >= 0; }
};

// A failure a member's body throws on purpose (a raised server call it does not handle itself):
// the member's status carries its HRESULT and message.
class RaisedError : public std::exception {
 public:
  RaisedError(int32_t hresult, QString message) : hresult_(hresult), message_(std::move(message)) {}
  int32_t hresult() const { return hresult_; }
  const QString& message() const { return message_; }
  const char* what() const noexcept override { return "raised"; }

 private:
  int32_t hresult_;
  QString message_;
};

class QV_CONTROLS_EXPORT ControlFrame : public QFrame {
  Q_OBJECT
  // Standard properties, in interface order. Those without effect on a Qt widget keep the
  // value they are given: AutoSize, PixelsPerInch, PrintScale, Scaled, DropTarget, HelpFile,
  // ScreenSnap, SnapBuffer, DoubleBuffered; AlignDisabled and VisibleDockClientCount read false
  // and 0.
  Q_PROPERTY(bool Visible READ axVisible WRITE setAxVisible)
  Q_PROPERTY(bool AutoScroll READ autoScroll WRITE setAutoScroll)
  Q_PROPERTY(bool AutoSize READ autoSize WRITE setAutoSize)
  Q_PROPERTY(int AxBorderStyle READ axBorderStyle WRITE setAxBorderStyle)
  Q_PROPERTY(QString Caption READ caption WRITE setCaption)
  Q_PROPERTY(int Color READ color WRITE setColor)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
  Q_PROPERTY(bool KeyPreview READ keyPreview WRITE setKeyPreview)
  Q_PROPERTY(int PixelsPerInch READ pixelsPerInch WRITE setPixelsPerInch)
  Q_PROPERTY(int PrintScale READ printScale WRITE setPrintScale)
  Q_PROPERTY(bool Scaled READ scaled WRITE setScaled)
  Q_PROPERTY(bool Active READ active)
  Q_PROPERTY(bool DropTarget READ dropTarget WRITE setDropTarget)
  Q_PROPERTY(QString HelpFile READ helpFile WRITE setHelpFile)
  Q_PROPERTY(bool ScreenSnap READ screenSnap WRITE setScreenSnap)
  Q_PROPERTY(int SnapBuffer READ snapBuffer WRITE setSnapBuffer)
  Q_PROPERTY(bool DoubleBuffered READ doubleBuffered WRITE setDoubleBuffered)
  Q_PROPERTY(bool AlignDisabled READ alignDisabled)
  Q_PROPERTY(int VisibleDockClientCount READ visibleDockClientCount)
  Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)

 public:
  ~ControlFrame() override;

  const ControlClassInfo& classInfo() const { return info_; }
  const ControlContext& context() const { return context_; }
  IUiServices& ui() const { return *context_.ui; }
  // The control's own child widgets live here (inside the frame's scroll area).
  QWidget* form() const { return form_; }

  // The control's wrappers of the device server, made on first use (no connection is made
  // before a wrapper's first call). They belong to the UI thread; the list wrapper hands the
  // server the control's list-events sink (ListEventsSink).
  ServerWrappers& server();
  // A set of wrappers of its own for a worker thread, on the control's factory. The list
  // wrapper gets no events sink: events of a worker's list calls have no control to reach.
  std::unique_ptr<ServerWrappers> MakeWorkerWrappers() const;

  bool axVisible() const { return visible_; }
  void setAxVisible(bool v);
  bool autoScroll() const { return auto_scroll_; }
  void setAutoScroll(bool v);
  bool autoSize() const { return auto_size_; }
  void setAutoSize(bool v) { auto_size_ = v; }
  int axBorderStyle() const { return border_style_; }
  void setAxBorderStyle(int style);
  QString caption() const { return windowTitle(); }
  void setCaption(const QString& text) { setWindowTitle(text); }
  // OLE_COLOR: 0x00BBGGRR, or a system colour (high byte 0x80), which leaves the palette's own.
  int color() const { return color_; }
  void setColor(int ole_color);
  bool keyPreview() const { return key_preview_; }
  void setKeyPreview(bool v);
  int pixelsPerInch() const { return pixels_per_inch_; }
  void setPixelsPerInch(int v) { pixels_per_inch_ = v; }
  int printScale() const { return print_scale_; }
  void setPrintScale(int v) { print_scale_ = v; }
  bool scaled() const { return scaled_; }
  void setScaled(bool v) { scaled_ = v; }
  bool active() const { return isActiveWindow(); }
  bool dropTarget() const { return drop_target_; }
  void setDropTarget(bool v) { drop_target_ = v; }
  QString helpFile() const { return help_file_; }
  void setHelpFile(const QString& v) { help_file_ = v; }
  bool screenSnap() const { return screen_snap_; }
  void setScreenSnap(bool v) { screen_snap_ = v; }
  int snapBuffer() const { return snap_buffer_; }
  void setSnapBuffer(int v) { snap_buffer_ = v; }
  bool doubleBuffered() const { return double_buffered_; }
  void setDoubleBuffered(bool v) { double_buffered_ = v; }
  bool alignDisabled() const { return false; }
  int visibleDockClientCount() const { return 0; }

 signals:
  // The standard events. OnCreate arrives through the event loop once the control is built, so
  // a host that connects right after creating it receives it. OnDestroy is emitted after the
  // control's own clean-up. OnKeyPress passes the character by reference on a direct
  // connection: 0 suppresses the key, another value replaces it.
  void OnActivate();
  void OnClick();
  void OnCreate();
  void OnDblClick();
  void OnDestroy();
  void OnDeactivate();
  void OnKeyPress(qint16& Key);
  void OnPaint();

 protected:
  ControlFrame(const ControlClassInfo& info, const ControlContext& context, QWidget* parent);

  // Runs a member's body; nothing it throws gets out: a RaisedError gives its HRESULT and
  // message, any other exception E_UNEXPECTED.
  template <class Body>
  MemberStatus Guard(Body&& body) noexcept {
    try {
      body();
      return {};
    } catch (const RaisedError& e) {
      return {e.hresult(), e.message()};
    } catch (const std::exception& e) {
      return {kE_UNEXPECTED, QString::fromLocal8Bit(e.what())};
    } catch (...) {
      return {kE_UNEXPECTED, QStringLiteral("unexpected failure")};
    }
  }

  // The sink of the list interface's events; a control that shows list progress returns its own.
  // Asked once, when the wrappers are made.
  virtual IListControlEvents* ListEventsSink() { return nullptr; }

  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  // Fires OnKeyPress for a character key; false when the host suppressed or replaced it (a
  // replacement has then been sent to `target`).
  bool FireKeyPress(QKeyEvent* e, QObject* target);
  void WatchKeys(QObject* object);

  const ControlClassInfo& info_;
  ControlContext context_;
  QScrollArea* scroll_ = nullptr;
  QWidget* form_ = nullptr;
  const QEvent* previewed_ = nullptr;  // the key event the preview has already reported
  std::unique_ptr<ServerWrappers> server_;

  bool visible_ = true;
  bool auto_scroll_ = true;
  bool auto_size_ = false;
  int border_style_ = afbNone;
  int color_ = static_cast<int>(0x8000000Fu);  // the system's button face
  bool key_preview_ = false;
  int pixels_per_inch_ = 96;
  int print_scale_ = poProportional;
  bool scaled_ = true;
  bool drop_target_ = false;
  QString help_file_;
  bool screen_snap_ = false;
  int snap_buffer_ = 10;
  bool double_buffered_ = false;
};

// Calls a control's member by name through Qt's meta-object system, the way a host's late-bound
// call does. `args` holds the method's arguments in order, outs included; they are converted to
// the parameter types and outs are written back. A member that does not exist or arguments that
// do not convert give a failure status (DISP_E_MEMBERNOTFOUND, DISP_E_TYPEMISMATCH).
QV_CONTROLS_EXPORT MemberStatus InvokeMember(QObject* control, const QString& name, QVariantList& args);
// The public method of that name InvokeMember calls (the first one), or an invalid one.
QV_CONTROLS_EXPORT QMetaMethod FindMember(const QObject* control, const QString& name);
inline constexpr int32_t kDISP_E_MEMBERNOTFOUND = static_cast<int32_t>(0x80020003u);
inline constexpr int32_t kDISP_E_TYPEMISMATCH = static_cast<int32_t>(0x80020005u);
inline constexpr int32_t kDISP_E_BADPARAMCOUNT = static_cast<int32_t>(0x8002000Eu);

}  // namespace qv::controls

Q_DECLARE_METATYPE(qv::controls::MemberStatus)
