/*
 * Builds the common shell of a modal dialog and returns an empty grid for the caller's rows. The
 * grid belongs to the dialog's outer layout, so the caller fills it but does not delete it, and
 * the dialog must not have a layout yet.
 */
#include "setup/dialog_frame.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/forms.h"

namespace qv::controls {

QGridLayout* LayOutDialogFrame(QDialog& dialog, const QString& name, const QString& caption, const QString& ok_text,
                               std::function<void()> on_ok_click) {
  dialog.setObjectName(name);
  dialog.setWindowTitle(caption);
  dialog.setModal(true);
  auto* body = new QGridLayout;
  body->setHorizontalSpacing(8);
  body->setVerticalSpacing(8);
  auto* ok = new QPushButton(ok_text, &dialog);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  auto* buttons = RightAlignedRow({ok, cancel});
  auto* outer = new QVBoxLayout(&dialog);
  outer->setContentsMargins(14, 14, 14, 12);
  outer->setSpacing(12);
  outer->addLayout(body);
  outer->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  // OK does not close the dialog by itself; on_ok_click has to do that, which lets it keep the
  // dialog open.
  ConnectHandler(ok, &QPushButton::clicked, &dialog, name + QStringLiteral(".btnOKClick"), std::move(on_ok_click));
  return body;
}

}  // namespace qv::controls
