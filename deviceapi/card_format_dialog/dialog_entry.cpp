/*
 * Gives a plain C caller a modal card-format dialog, whether or not the process already runs Qt.
 * With a host application object, it checks the object's kind and thread and then shows the dialog
 * over the active window. Without one, it first probes the display named by the environment and
 * creates a temporary application only if no obstacle is found. Refusals are copied as text into
 * the caller's buffer.
 */
#include "dialog_entry.h"

#include <dlfcn.h>

#include <QApplication>
#include <QThread>
#include <cstring>
#include <memory>

#include "card_format_dialog.h"
#include "platform/local_socket.h"

namespace qv::carddialog {
namespace {

// Reaches the X server the way Qt's xcb platform would, through the library Qt itself uses;
// without it (or an answering server) creating the application would end the process.
QString MissingXServer() {
  void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (xcb == nullptr) return QStringLiteral("the X client library libxcb.so.1 is missing");
  using Connect = void*(const char*, int*);
  using HasError = int(void*);
  using Disconnect = void(void*);
  auto* connect = reinterpret_cast<Connect*>(dlsym(xcb, "xcb_connect"));
  auto* has_error = reinterpret_cast<HasError*>(dlsym(xcb, "xcb_connection_has_error"));
  auto* disconnect = reinterpret_cast<Disconnect*>(dlsym(xcb, "xcb_disconnect"));
  QString why;
  if (connect == nullptr || has_error == nullptr || disconnect == nullptr) {
    why = QStringLiteral("libxcb.so.1 lacks the connection functions");
  } else {
    void* connection = connect(nullptr, nullptr);
    // xcb_connect returns a connection object even on failure, so the error is asked for
    // separately and the object is released in both cases.
    if (has_error(connection) != 0) why = QStringLiteral("the X display %1 does not answer").arg(qEnvironmentVariable("DISPLAY"));
    disconnect(connection);
  }
  dlclose(xcb);
  return why;
}

QString MissingWayland() {
  // A relative name is joined to the runtime directory: "wayland-0" under "/run/user/1000" becomes
  // "/run/user/1000/wayland-0". An absolute one is used as it stands.
  QString name = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
  if (!name.startsWith('/')) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return QStringLiteral("XDG_RUNTIME_DIR is not set, so no Wayland display is found");
    name = runtime + '/' + name;
  }
  switch (platform::ProbeLocalStreamSocket(name.toLocal8Bit().toStdString())) {
    case platform::LocalSocketProbe::kAnswers: return QString();
    case platform::LocalSocketProbe::kPathTooLong: return QStringLiteral("the Wayland socket path is too long");
    case platform::LocalSocketProbe::kNoSocket: return QStringLiteral("no socket for the Wayland display");
    case platform::LocalSocketProbe::kNoAnswer: break;
  }
  return QStringLiteral("the Wayland display %1 does not answer").arg(name);
}

void Tell(const QString& text, char* why, int32_t why_size) {
  if (why == nullptr || why_size <= 0) return;
  const QByteArray bytes = text.toUtf8();
  // One byte is kept for the terminator: a buffer of 8 takes at most 7 bytes of text, and a buffer
  // of 1 only the NUL.
  const size_t n = std::min(size_t(bytes.size()), size_t(why_size) - 1);
  std::memcpy(why, bytes.constData(), n);
  why[n] = '\0';
}

int Run(QWidget* owner) {
  // Declared before the dialog, which keeps a reference to it, so that it is destroyed after the
  // dialog.
  const std::unique_ptr<CardFormatUi> ui = MakeQtCardFormatUi();
  CardFormatDialog dialog(*ui, owner);
  dialog.exec();
  return 0;
}

}  // namespace

QString MissingDisplay() {
  // Only the first platform of a list counts, without its options: "wayland;xcb" gives "wayland",
  // "xcb:name" gives "xcb".
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM").section(';', 0, 0).section(':', 0, 0).trimmed();
  if (platform == "offscreen" || platform == "minimal")
    return QStringLiteral("the Qt platform \"%1\" shows no window, which then could never be closed").arg(platform);
  if (platform == "xcb") return qEnvironmentVariableIsEmpty("DISPLAY") ? QStringLiteral("DISPLAY is not set") : MissingXServer();
  if (platform == "wayland") return MissingWayland();
  if (!platform.isEmpty()) return {};  // a platform of its own (eglfs, linuxfb, vnc): Qt's choice
  // With no platform chosen, a Wayland display that fails the probe is no refusal yet; X is still
  // tried.
  if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && MissingWayland().isEmpty()) return {};
  if (!qEnvironmentVariableIsEmpty("DISPLAY")) return MissingXServer();
  return QStringLiteral("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
}

}  // namespace qv::carddialog

extern "C" int32_t QvRunCardFormatDialog(char* why, int32_t why_size) {
  using namespace qv::carddialog;
  // No C++ exception may leave through the C interface, so each one becomes result 1.
  try {
    if (QCoreApplication* app = QCoreApplication::instance()) {
      if (qobject_cast<QApplication*>(app) == nullptr) {
        Tell(QStringLiteral("the host's application object is not a widgets application"), why, why_size);
        return 1;
      }
      if (QThread::currentThread() != app->thread()) {
        Tell(QStringLiteral("called from a thread other than the host's UI thread"), why, why_size);
        return 1;
      }
      return Run(QApplication::activeWindow());
    }
    // Must come before the QApplication below, whose constructor ends the process when no platform
    // can start.
    if (const QString missing = MissingDisplay(); !missing.isEmpty()) {
      Tell(missing, why, why_size);
      return 1;
    }
    // QApplication keeps references to argc and argv, so they must outlive it; static storage
    // ensures that.
    static int argc = 1;
    static char name[] = "Quorvanex";
    static char* argv[] = {name, nullptr};
    // The host has none: one for the time the window is shown, so the host may make its own later.
    QApplication app(argc, argv);
    return Run(nullptr);
  } catch (...) {
    Tell(QStringLiteral("the dialog failed"), why, why_size);
    return 1;
  }
}
