// Runs the control host program to its end and reads what it reports: its exit code, its output
// and error texts, and its output's JSON lines (one object a line).
#pragma once
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace qv::test {

struct HostRun {
  int exit_code = -1;  // -1: the host crashed or did not end in time
  QList<QJsonObject> lines;  // stdout, one JSON object a line
  QByteArray out;
  QByteArray err;
  // The lines that have `key`, in order.
  QList<QJsonObject> With(const char* key) const {
    QList<QJsonObject> found;
    for (const QJsonObject& l : lines)
      if (l.contains(QLatin1String(key))) found << l;
    return found;
  }
};

struct HostRunOptions {
  QStringList env{};    // "NAME=value": added to or replacing variables of the test's environment
  QStringList unset{};  // names taken out of it
  int wait_ms = -1;     // how long to wait for the host's end; -1: as long as it runs
};

// Runs the control host `program` with `args` to its end (it ends by itself given --quit, a
// screenshot, --help or --list-classes).
inline HostRun RunControlHost(const QString& program, const QStringList& args, const HostRunOptions& options = {}) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const QString& e : options.env) environment.insert(e.section('=', 0, 0), e.section('=', 1));
  for (const QString& e : options.unset) environment.remove(e);
  process.setProcessEnvironment(environment);
  process.start(program, args);
  HostRun run;
  if (!process.waitForFinished(options.wait_ms)) return run;
  run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  for (const QByteArray& line : run.out.split('\n'))
    if (line.startsWith('{')) run.lines << QJsonDocument::fromJson(line).object();
  return run;
}

}  // namespace qv::test
