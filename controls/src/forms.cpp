/*
 * Builds pages of input widgets from WidgetSpec tables and reads and writes their values by kind.
 * BuildPage makes each widget through MakeWidget, which names it after its spec, and WatchEdits
 * finds it again by that object name. What a widget must remember beyond its own state, such as a
 * combo's key or a byte bound, is kept in dynamic properties. Code that fills a sheet holds a
 * FillGuard so that WatchEdits does not report the changes as edits. Handlers given to MakeAction
 * run through RunHandler, which logs exceptions instead of letting them reach Qt.
 */
#include "controls/forms.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <exception>

#include "platform/log.h"
#include "text/gbk_text.h"

namespace qv::controls {
namespace {

constexpr const char* kKindProperty = "qvWidgetKind";
// The key last set or chosen in a kComboKey combo. It outlives a current index of -1, so a key
// with no matching item is not lost.
constexpr const char* kKeyProperty = "qvKeyValue";
constexpr const char* kFillingProperty = "qvFilling";
constexpr const char* kGbkBytesProperty = "qvGbkBytes";

// A GBK-bounded edit: an edit that would overflow the bound keeps the longest prefix that fits.
void BoundGbk(QLineEdit* edit, int max_bytes) {
  edit->setProperty(kGbkBytesProperty, max_bytes);
  // setText fires this handler again, but the second time the text fits and nothing happens. With
  // a bound of 4, 中文a takes 5 bytes and is cut to 中文.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, max_bytes](const QString& text) {
    const QString fitted = GbkPrefixOf(text, max_bytes);
    if (fitted.size() != text.size()) {
      // Read before setText, which moves the cursor to the end.
      const int cursor = std::min(edit->cursorPosition(), static_cast<int>(fitted.size()));
      edit->setText(fitted);
      edit->setCursorPosition(cursor);
    }
  });
}

// A button's id is its position in picks, from 0; the keys of the picks are not used. For a spec
// named Mode the buttons are Mode0, Mode1 and so on, and the group is ModeButtons.
QWidget* MakeChoiceGroup(const WidgetSpec& spec, QWidget* parent) {
  auto* box = new QGroupBox(spec.label, parent);
  auto* buttons = new QButtonGroup(box);
  buttons->setObjectName(spec.name + QStringLiteral("Buttons"));
  auto* layout = new QHBoxLayout(box);
  int id = 0;
  for (const PickItem& p : spec.picks) {
    auto* b = new QRadioButton(p.text, box);
    b->setObjectName(spec.name + QString::number(id));
    buttons->addButton(b, id++);
    layout->addWidget(b);
  }
  return box;
}

QButtonGroup* ButtonsOf(const QWidget* widget) { return widget->findChild<QButtonGroup*>(); }

}  // namespace

PageControl::PageControl(const QString& name, QWidget* parent) : QTabWidget(parent) { setObjectName(name); }

QWidget* PageControl::AddSheet(const QString& name, const QString& caption) {
  auto* sheet = new QWidget;
  sheet->setObjectName(name);
  addTab(sheet, caption);
  return sheet;
}

// Object names are tried on all sheets before captions, so a caption that equals another sheet's
// name does not win.
QWidget* PageControl::Sheet(const QString& name) const {
  for (int i = 0; i < count(); ++i)
    if (widget(i)->objectName() == name) return widget(i);
  for (int i = 0; i < count(); ++i)
    if (tabText(i) == name) return widget(i);
  return nullptr;
}

QString PageControl::ActiveSheetName() const { return currentWidget() ? currentWidget()->objectName() : QString(); }

bool PageControl::ShowSheet(const QString& name) {
  QWidget* sheet = Sheet(name);
  if (sheet == nullptr) return false;
  setCurrentWidget(sheet);
  return true;
}

QStringList PageControl::SheetNames() const {
  QStringList names;
  for (int i = 0; i < count(); ++i) names << widget(i)->objectName();
  return names;
}

QWidget* MakeWidget(const WidgetSpec& spec, QWidget* parent) {
  QWidget* w = nullptr;
  switch (spec.kind) {
    case WidgetKind::kEdit:
    case WidgetKind::kGbkEdit: {
      auto* edit = new QLineEdit(parent);
      // max bounds an edit in characters for kEdit and in GBK bytes for kGbkEdit; 0 sets no bound
      // here.
      if (spec.kind == WidgetKind::kEdit && spec.max > 0) edit->setMaxLength(spec.max);
      if (spec.kind == WidgetKind::kGbkEdit && spec.max > 0) BoundGbk(edit, spec.max);
      if (spec.masked) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
      }
      w = edit;
      break;
    }
    case WidgetKind::kCheck:
      w = new QCheckBox(spec.label, parent);
      break;
    case WidgetKind::kRadioGroup:
      w = MakeChoiceGroup(spec, parent);
      break;
    case WidgetKind::kComboIndex:
    case WidgetKind::kComboKey: {
      auto* combo = new QComboBox(parent);
      for (const PickItem& p : spec.picks) combo->addItem(p.text, p.key);
      if (spec.kind == WidgetKind::kComboKey) {
        // The handler below is connected after the items are added, so it misses the automatic
        // selection of the first one; that item's key is stored by hand.
        if (!spec.picks.empty()) combo->setProperty(kKeyProperty, spec.picks.front().key);
        // A choice of the user's is the combo's value from now on.
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo](int index) {
          // Index -1 is skipped so that clearing the selection, as SetWidgetValue does for an
          // unlisted key, leaves the stored key alone.
          if (index >= 0) combo->setProperty(kKeyProperty, combo->itemData(index));
        });
      }
      w = combo;
      break;
    }
    case WidgetKind::kSpin: {
      auto* spin = new QSpinBox(parent);
      // A max that is not above min counts as unset: min 0 and max 0 give a range of 0 to 999999.
      spin->setRange(spec.min, spec.max > spec.min ? spec.max : 999999);
      w = spin;
      break;
    }
  }
  w->setObjectName(spec.name);
  w->setProperty(kKindProperty, static_cast<int>(spec.kind));
  return w;
}

QWidget* BuildPage(PageControl& pages, const PageSpec& page) {
  QWidget* sheet = pages.AddSheet(page.sheet, page.caption);
  auto* grid = new QGridLayout(sheet);
  grid->setContentsMargins(16, 16, 16, 16);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(10);
  int row = 0;
  for (const WidgetSpec& spec : page.widgets) {
    QWidget* w = MakeWidget(spec, sheet);
    // Check boxes and group boxes show the label themselves, so they span columns 0 and 1.
    const bool labelled = spec.kind != WidgetKind::kCheck && spec.kind != WidgetKind::kRadioGroup;
    if (labelled && !spec.label.isEmpty()) {
      auto* label = new QLabel(spec.label, sheet);
      label->setObjectName(QStringLiteral("lbl") + spec.name);
      label->setBuddy(w);
      grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
      grid->addWidget(w, row, 1);
    } else {
      grid->addWidget(w, row, 0, 1, 2);
    }
    if (!spec.note.isEmpty()) {
      auto* note = new QLabel(spec.note, sheet);
      note->setObjectName(QStringLiteral("note") + spec.name);
      grid->addWidget(note, row, 2);
    }
    ++row;
  }
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  // The empty row after the last one takes the spare height, which keeps the widgets at the top.
  grid->setRowStretch(row, 1);
  return sheet;
}

QWidget* FindWidget(const QWidget* root, const QString& name) {
  return root ? root->findChild<QWidget*>(name) : nullptr;
}

// kind must match the widget: a null widget or one of another class gives an invalid QVariant. A
// radio group with nothing checked and an index combo with nothing selected give -1.
QVariant WidgetValue(const QWidget* widget, WidgetKind kind) {
  if (widget == nullptr) return {};
  switch (kind) {
    case WidgetKind::kEdit:
    case WidgetKind::kGbkEdit:
      if (auto* e = qobject_cast<const QLineEdit*>(widget)) return e->text();
      break;
    case WidgetKind::kCheck:
      if (auto* c = qobject_cast<const QCheckBox*>(widget)) return c->isChecked();
      break;
    case WidgetKind::kRadioGroup:
      if (auto* b = ButtonsOf(widget)) return b->checkedId();
      break;
    case WidgetKind::kComboIndex:
      if (auto* c = qobject_cast<const QComboBox*>(widget)) return c->currentIndex();
      break;
    case WidgetKind::kComboKey:
      if (auto* c = qobject_cast<const QComboBox*>(widget))
        return c->currentIndex() >= 0 ? c->currentData().toInt() : c->property(kKeyProperty).toInt();
      break;
    case WidgetKind::kSpin:
      if (auto* s = qobject_cast<const QSpinBox*>(widget)) return s->value();
      break;
  }
  return {};
}

// False means a null widget or one that does not fit kind. A value out of range still returns
// true: an unknown radio id unchecks the group, an index past the end clears the combo, and a spin
// box clamps.
bool SetWidgetValue(QWidget* widget, WidgetKind kind, const QVariant& value) {
  if (widget == nullptr) return false;
  switch (kind) {
    case WidgetKind::kEdit:
    case WidgetKind::kGbkEdit:
      if (auto* e = qobject_cast<QLineEdit*>(widget)) {
        const int bound = e->property(kGbkBytesProperty).toInt();
        e->setText(kind == WidgetKind::kGbkEdit && bound > 0 ? GbkPrefixOf(value.toString(), bound) : value.toString());
        return true;
      }
      break;
    case WidgetKind::kCheck:
      if (auto* c = qobject_cast<QCheckBox*>(widget)) {
        c->setChecked(value.toBool());
        return true;
      }
      break;
    case WidgetKind::kRadioGroup:
      if (auto* b = ButtonsOf(widget)) {
        if (QAbstractButton* button = b->button(value.toInt())) {
          button->setChecked(true);
        } else if (b->checkedButton() != nullptr) {
          // An exclusive group does not let its checked button be unchecked, so exclusivity is
          // lifted for the moment.
          b->setExclusive(false);
          b->checkedButton()->setChecked(false);
          b->setExclusive(true);
        }
        return true;
      }
      break;
    case WidgetKind::kComboIndex:
      if (auto* c = qobject_cast<QComboBox*>(widget)) {
        c->setCurrentIndex(value.toInt() < c->count() ? value.toInt() : -1);
        return true;
      }
      break;
    case WidgetKind::kComboKey:
      if (auto* c = qobject_cast<QComboBox*>(widget)) {
        // The key is stored whether or not an item has it. With key 7 absent, findData gives -1,
        // the combo shows no item and WidgetValue still returns 7.
        c->setProperty(kKeyProperty, value.toInt());
        c->setCurrentIndex(c->findData(value.toInt()));
        return true;
      }
      break;
    case WidgetKind::kSpin:
      if (auto* s = qobject_cast<QSpinBox*>(widget)) {
        s->setValue(value.toInt());
        return true;
      }
      break;
  }
  return false;
}

// sheet is the context object of the connections, so they end when it is destroyed. The filling
// flag is read at each signal, not when connecting.
void WatchEdits(QWidget* sheet, const PageSpec& page, std::function<void()> on_edit) {
  auto report = [sheet, on_edit = std::move(on_edit)] {
    if (!sheet->property(kFillingProperty).toBool()) on_edit();
  };
  for (const WidgetSpec& spec : page.widgets) {
    QWidget* w = FindWidget(sheet, spec.name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) QObject::connect(e, &QLineEdit::textChanged, sheet, report);
    if (auto* c = qobject_cast<QCheckBox*>(w)) QObject::connect(c, &QCheckBox::toggled, sheet, report);
    if (auto* c = qobject_cast<QComboBox*>(w)) QObject::connect(c, &QComboBox::currentIndexChanged, sheet, report);
    if (auto* s = qobject_cast<QSpinBox*>(w)) QObject::connect(s, &QSpinBox::valueChanged, sheet, report);
    // Switching radio buttons toggles two of them, so on_edit runs twice for one choice and has to
    // tolerate that.
    if (w != nullptr && spec.kind == WidgetKind::kRadioGroup)
      if (auto* b = ButtonsOf(w)) QObject::connect(b, &QButtonGroup::idToggled, sheet, report);
  }
}

// Restoring the previous value rather than false lets guards nest. The sheet must outlive the
// guard.
FillGuard::FillGuard(QWidget* sheet) : sheet_(sheet), previous_(sheet->property(kFillingProperty).toBool()) {
  sheet_->setProperty(kFillingProperty, true);
}
FillGuard::~FillGuard() { sheet_->setProperty(kFillingProperty, previous_); }

QString GbkPrefixOf(const QString& text, int max_bytes) {
  return QString::fromStdString(text::GbkPrefix(text.toStdString(), static_cast<size_t>(std::max(max_bytes, 0))));
}

// An empty handler does nothing. An exception leaving this noexcept function would end the
// program, so the logging below has a try of its own.
void RunHandler(const QString& where, const std::function<void()>& handler) noexcept {
  QString failure;
  try {
    if (handler) handler();
    return;
  } catch (const RaisedError& e) {
    failure = e.message();
  } catch (const std::exception& e) {
    failure = QString::fromLocal8Bit(e.what());
  } catch (...) {
    failure = QStringLiteral("unexpected failure");
  }
  try {
    platform::AppendErrorInfo(kControlsErrorLog, (where + QStringLiteral(": ") + failure).toStdString());
  } catch (...) {
    // Nothing more can be done for a log that cannot be written.
  }
}

// The row has no parent yet; the caller has to add it to a layout, which then owns it.
QHBoxLayout* RightAlignedRow(std::initializer_list<QWidget*> widgets) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (QWidget* widget : widgets) row->addWidget(widget);
  return row;
}

void AddOkCancelButtons(QDialog& dialog, QLayout* layout, const QString& ok_text, const QString& cancel_text) {
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton(ok_text, QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  buttons->addButton(cancel_text, QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
}

// owner deletes the action. name serves both as the object name and as the prefix of the log line
// when handler throws.
QAction* MakeAction(QObject* owner, const QString& name, const QString& text, std::function<void()> handler) {
  auto* action = new QAction(text, owner);
  action->setObjectName(name);
  QObject::connect(action, &QAction::triggered, action,
                   [name, handler = std::move(handler)] { RunHandler(name, handler); });
  return action;
}

}  // namespace qv::controls
