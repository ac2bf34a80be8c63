// The frame of the list managers' entry dialogs: the dialog's pages over a row with OK (btnOK,
// the default button) and cancel (btnCancel) at the right.
#pragma once
#include <QString>
#include <functional>

class QDialog;
class QTabWidget;

namespace qv::controls {

// Lays out `dialog` so: cancel, reading `cancel_text`, rejects it; OK accepts it, or runs `on_ok`
// when one is given.
void LayOutEntryDialog(QDialog& dialog, QTabWidget* pages, const QString& cancel_text,
                       std::function<void()> on_ok = {});

}  // namespace qv::controls
