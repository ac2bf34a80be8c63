// The form pieces every control builds its screen from: a page control of named sheets, widget
// makers that build a page's widgets from its table (page_pattern.h), the reading and setting of
// a widget's value by its kind, edit watching, and actions and handlers that never let a
// failure out (a failure is caught and logged). In-memory tables are tables::DatasetModel.
#pragma once
#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QString>
#include <QTabWidget>
#include <QVariant>
#include <functional>
#include <initializer_list>

#include "controls/page_pattern.h"
#include "tables/dataset_model.h"

class QGridLayout;

namespace qv::controls {

using tables::DatasetModel;
using tables::FieldSpec;
using tables::PickListDelegate;

// A page control: sheets are tabs found by their object names.
class PageControl final : public QTabWidget {
  Q_OBJECT
 public:
  explicit PageControl(const QString& name, QWidget* parent = nullptr);

  // A new sheet (an empty widget named `name`) with the tab text `caption`.
  QWidget* AddSheet(const QString& name, const QString& caption);
  // The sheet of that object name (else of that tab text), or nullptr.
  QWidget* Sheet(const QString& name) const;
  QString ActiveSheetName() const;
  // Brings the sheet forward; false when there is no such sheet.
  bool ShowSheet(const QString& name);
  QStringList SheetNames() const;
};

// Builds one widget of a page's table, named and bounded as its row says.
QWidget* MakeWidget(const WidgetSpec& spec, QWidget* parent);
// Builds the page's sheet in `pages`: one row per widget (label, widget, note) on a grid.
QWidget* BuildPage(PageControl& pages, const PageSpec& page);

// The widget of a row inside `root` (found by object name), or nullptr.
QWidget* FindWidget(const QWidget* root, const QString& name);

// A widget's value by its kind: text (edits), bool (check box), int (radio group and by-index
// combo: the index, -1 for none; by-key combo: the key; spin: the number).
QVariant WidgetValue(const QWidget* widget, WidgetKind kind);
// Sets it; a GBK edit takes the longest prefix that fits its bound. A by-key combo given a key
// that is not in its list shows no item and keeps the key as its value. False when the widget
// is not of that kind.
bool SetWidgetValue(QWidget* widget, WidgetKind kind, const QVariant& value);

// Calls `on_edit` whenever the user (or a host setting a widget's property) changes one of the
// page's widgets. Changes the control makes itself inside a FillGuard are not reported.
void WatchEdits(QWidget* sheet, const PageSpec& page, std::function<void()> on_edit);
// While it lives, WatchEdits of that sheet stays silent: the control is filling the widgets.
class FillGuard {
 public:
  explicit FillGuard(QWidget* sheet);
  ~FillGuard();
  FillGuard(const FillGuard&) = delete;
  FillGuard& operator=(const FillGuard&) = delete;

 private:
  QWidget* sheet_;
  bool previous_;
};

// The longest prefix of `text` whose GBK form is at most `max_bytes` bytes; a character is never
// cut.
QString GbkPrefixOf(const QString& text, int max_bytes);

// Runs a handler so that nothing it throws gets out: a failure is caught and its text is
// appended to the control library's error log, with `where` naming the handler.
void RunHandler(const QString& where, const std::function<void()>& handler) noexcept;
// A row of buttons (or other widgets) pushed to the right edge, in the given order; the caller adds
// it to its layout.
QHBoxLayout* RightAlignedRow(std::initializer_list<QWidget*> widgets);

// Adds the dialog's button box to `layout`: `ok_text` (btnOK, the default, accepts) and
// `cancel_text` (btnCancel, rejects).
void AddOkCancelButtons(QDialog& dialog, QLayout* layout, const QString& ok_text, const QString& cancel_text);

// A named action of `owner` whose trigger runs `handler` through RunHandler.
QAction* MakeAction(QObject* owner, const QString& name, const QString& text, std::function<void()> handler);
// Connects a signal to a handler run through RunHandler.
template <class Sender, class Signal>
QMetaObject::Connection ConnectHandler(Sender* sender, Signal signal, QObject* context, const QString& where,
                                       std::function<void()> handler) {
  return QObject::connect(sender, signal, context, [where, handler = std::move(handler)] { RunHandler(where, handler); });
}

// The file the control library logs caught handler failures to (in the log folder).
inline constexpr const char* kControlsErrorLog = "QuorvanexX_Error.txt";

}  // namespace qv::controls
