// The setup control's sheets in the control host over a scripted fake server: the script's rules
// and file, and one sheet rendered to a screenshot with a few of its properties read back.
#pragma once
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "support/controlhost_run.h"

namespace qv::test {

// A fake-server rule: `method` answers with `outs`; given `args`, only a call with those arguments.
inline QJsonObject Rule(const char* method, QJsonObject outs, QJsonArray args = {}) {
  QJsonObject rule{{"method", method}, {"outs", outs}};
  if (!args.isEmpty()) rule.insert("args", args);
  return rule;
}

// A fake-server script of `rules`.
inline QByteArray Script(const QJsonArray& rules) { return QJsonDocument(QJsonObject{{"rules", rules}}).toJson(); }

// What fills a sheet as the setup program does it: the device's model checked, the sheet shown and read.
inline QStringList CheckShowRead(const QString& sheet) {
  return {"--call", "CheckModel|", "--show", sheet, "--call", "ReadCurPageSetup||"};
}

// The answer line of the last call of the member `name` in `run`; empty when it was not called.
inline QJsonObject LastCall(const HostRun& run, const QString& name) {
  QJsonObject found;
  for (const QJsonObject& line : run.With("call"))
    if (line.value("call").toString() == name) found = line;
  return found;
}

// The value the last read of `get` in `run` reported; undefined when it was not read.
inline QJsonValue GotValue(const HostRun& run, const QString& get) {
  QJsonValue found(QJsonValue::Undefined);
  for (const QJsonObject& line : run.With("get"))
    if (line.value("get").toString() == get) found = line.value("value");
  return found;
}

// A temporary folder holding the fake server's script; the screenshots go to QV_SCREENSHOT_DIR,
// or into the same folder when it is not set.
class SheetHost {
 public:
  // Writes `script` as the file `name`; false when the folder or the file cannot be made.
  bool WriteScript(const QString& name, const QByteArray& script) {
    if (!dir_.isValid()) return false;
    QFile file(dir_.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size()) return false;
    script_ = file.fileName();
    return true;
  }
  QString Path() const { return dir_.path(); }
  QString FilePath(const QString& name) const { return dir_.filePath(name); }
  // The screenshot file of the setup control named after `shot`.
  QString Png(const QString& shot) const {
    return qEnvironmentVariable("QV_SCREENSHOT_DIR", dir_.path()) + QStringLiteral("/fdevsetup_%1.png").arg(shot);
  }
  // Runs the setup control of device 1 alone at `size` in the host: `steps`, a read of each of
  // `gets`, then the screenshot `png`.
  HostRun Render(QSize size, const QStringList& steps, const QStringList& gets, const QString& png,
                 const HostRunOptions& options = {}) const {
    const QString wxh = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    QStringList args = {"--class",  "FDevSetup", "--control-only", "--size", wxh,
                        "--script", script_,     "--set",          "Dev_id=1"};
    args << steps;
    for (const QString& get : gets) args << "--get" << get;
    args << "--screenshot" << png;
    return RunControlHost(QStringLiteral(QV_CONTROLHOST), args, options);
  }

 private:
  QTemporaryDir dir_;
  QString script_;
};

}  // namespace qv::test
