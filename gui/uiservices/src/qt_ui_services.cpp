/*
 * Shows messages, questions, inputs and file choosers through Qt's modal dialogs and maps the
 * smaller services to application calls. The service object holds no data of its own: the busy
 * cursor's stack and the installed translator belong to the application, so all instances share
 * them. The factory tries the translator first and then builds the object whether or not that
 * worked. For removable media, the volumes are gathered here and RemovableRoots picks among them.
 */
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStorageInfo>
#include <QThread>
#include <QTranslator>

#include <vector>

#include "uiservices/removable_media.h"
#include "uiservices/ui_services.h"

namespace qv::controls {
namespace {

// There is no default case, so a compiler that checks enum switches can report a new MsgIcon left
// out here; a value outside the enum ends as NoIcon.
QMessageBox::Icon ToQt(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::kInformation: return QMessageBox::Information;
    case MsgIcon::kWarning: return QMessageBox::Warning;
    case MsgIcon::kError: return QMessageBox::Critical;
    case MsgIcon::kQuestion: return QMessageBox::Question;
    case MsgIcon::kNone: break;
  }
  return QMessageBox::NoIcon;
}

class QtUiServices final : public IUiServices {
 public:
  void MessageBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon) override {
    QMessageBox box(ToQt(icon), caption, text, QMessageBox::Ok, owner);
    box.exec();
  }
  bool AskYesNo(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon) override {
    QMessageBox box(ToQt(icon), caption, text, QMessageBox::Yes | QMessageBox::No, owner);
    // Whatever closes the box other than Yes counts as a no.
    return box.exec() == QMessageBox::Yes;
  }
  bool AskOkCancel(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon) override {
    QMessageBox box(ToQt(icon), caption, text, QMessageBox::Ok | QMessageBox::Cancel, owner);
    return box.exec() == QMessageBox::Ok;
  }
  std::optional<QString> InputBox(QWidget* owner, const QString& caption, const QString& prompt,
                                  const QString& initial) override {
    // The flag tells a cancelled input from an empty text that was confirmed: the first gives
    // nullopt, the second an empty string.
    bool ok = false;
    QString text = QInputDialog::getText(owner, caption, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok) return std::nullopt;
    return text;
  }
  QString OpenFileName(QWidget* owner, const QString& caption, const QString& folder, const QString& filter) override {
    return QFileDialog::getOpenFileName(owner, caption, folder, filter);
  }
  QString SaveFileName(QWidget* owner, const QString& caption, const QString& folder, const QString& filter) override {
    return QFileDialog::getSaveFileName(owner, caption, folder, filter);
  }
  QString AppendFileName(QWidget* owner, const QString& caption, const QString& folder, const QString& filter) override {
    return QFileDialog::getSaveFileName(owner, caption, folder, filter, nullptr, QFileDialog::DontConfirmOverwrite);
  }
  int ExecDialog(QDialog& dialog) override { return dialog.exec(); }
  void Beep(int, int) override { QApplication::beep(); }
  void SystemBeep() override { QApplication::beep(); }
  QDateTime Now() override { return QDateTime::currentDateTime(); }
  void ProcessEvents() override { QCoreApplication::processEvents(); }
  void Pause(int ms) override {
    // A negative wait cast to unsigned long would become an enormous sleep, so zero and below
    // return at once.
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
  }
  void SetBusy(bool busy) override {
    // Qt keeps override cursors on a stack, so each SetBusy(true) needs its own SetBusy(false):
    // after two on and one off the wait cursor still shows.
    if (busy)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  }
  QStringList RemovableMedia() override {
    std::vector<MountedVolume> volumes;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
      if (v.isValid() && v.isReady()) volumes.push_back({v.rootPath(), QString::fromLocal8Bit(v.device())});
    return RemovableRoots(volumes, QStringLiteral("/sys"));
  }
};

}  // namespace

std::shared_ptr<IUiServices> MakeQtUiServices() {
  LoadQtChineseTexts();
  return std::make_shared<QtUiServices>();
}

bool LoadQtChineseTexts() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return false;
  // Kept by the application: one per application, installed once.
  static constexpr const char* kTranslatorName = "qv_qtbase_zh_CN";
  // The named child of the application is the mark that the texts are installed, so a repeated
  // call adds no second translator.
  if (app->findChild<QTranslator*>(QString::fromLatin1(kTranslatorName), Qt::FindDirectChildrenOnly) != nullptr)
    return true;
  auto* translator = new QTranslator(app);
  translator->setObjectName(QString::fromLatin1(kTranslatorName));
  if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    // A translator left behind would be found by name on the next call, which would then return
    // true with nothing installed.
    delete translator;
    return false;
  }
  return true;
}

}  // namespace qv::controls
