// The frame of the setup control's modal dialogs: object name, caption, a grid for the dialog's
// rows, and OK (btnOK, the default button) and cancel (btnCancel) at the bottom right.
#pragma once
#include <QString>
#include <functional>

class QDialog;
class QGridLayout;

namespace qv::controls {

// Lays out `dialog` so: cancel rejects it, OK runs `on_ok_click` through RunHandler (as
// "<name>.btnOKClick"). The grid the dialog's rows go in.
QGridLayout* LayOutDialogFrame(QDialog& dialog, const QString& name, const QString& caption, const QString& ok_text,
                               std::function<void()> on_ok_click);

}  // namespace qv::controls
