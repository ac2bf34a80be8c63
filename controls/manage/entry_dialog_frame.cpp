/*
 * Adds the OK and cancel buttons to an entry dialog and stacks its pages above them.
 */
#include "manage/entry_dialog_frame.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/forms.h"

namespace qv::controls {

// When on_ok is given, OK does not close the dialog by itself: the callback has to accept it, and
// can keep it open by not doing so. The dialog must not have a layout yet.
void LayOutEntryDialog(QDialog& dialog, QTabWidget* pages, const QString& cancel_text, std::function<void()> on_ok) {
  auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  if (on_ok)
    QObject::connect(ok, &QPushButton::clicked, &dialog, [on_ok = std::move(on_ok)] { on_ok(); });
  else
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  auto* cancel = new QPushButton(cancel_text, &dialog);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  auto* buttons = RightAlignedRow({ok, cancel});

  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(pages);
  layout->addLayout(buttons);
}

}  // namespace qv::controls
