/*
 * Runs a dialog that copies chosen columns of a server table into a dataset. The constructor
 * builds the widgets, fills them from the INI file and only then connects the table combo, so the
 * stored names cause no queries. ConnectionTo turns the login widgets into connection parts for
 * each Open, and all handlers share the one source_. The connection left open by a test is the one
 * TableChosen reads columns from, while Import opens its own. Server lists only offer items: the
 * text in a combo is what gets used.
 */
#include "manage/db_import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <utility>

#include "controls/control_helpers.h"

namespace qv::controls {
namespace {

// The combo of the databases: the server is asked for them as the list drops down.
class DropDownCombo final : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> before_popup;
  void showPopup() override {
    // Runs before the base class opens the list, so the items it puts in are the ones the user
    // sees.
    if (before_popup) before_popup();
    QComboBox::showPopup();
  }
};

// The login widgets of the top panel, built by the form makers.
const WidgetSpec& LoginRow(int i) {
  // Built once, on the first call, so the returned reference stays valid. The index must be 0 to
  // 3: server, user, password, trusted login.
  static const WidgetSpec rows[] = {
      WidgetSpec(QStringLiteral("edServerName"), WidgetKind::kEdit, QStringLiteral("服务器IP:"))
          .Key(QStringLiteral("edServerName")),
      WidgetSpec(QStringLiteral("edSQLUser"), WidgetKind::kEdit, QStringLiteral("SQL帐号:")).Key(QStringLiteral("edSQLUser")),
      WidgetSpec(QStringLiteral("edSQLPass"), WidgetKind::kEdit, QStringLiteral("SQL密码:"))
          .Masked()
          .Key(QStringLiteral("edSQLPass")),
      WidgetSpec(QStringLiteral("cbTrust"), WidgetKind::kCheck, QStringLiteral("信任连接")).Key(QStringLiteral("cbTrust")),
  };
  return rows[i];
}

// The sheet of the table and its columns: editable combos, items from the server.
PageSpec TablePage() {
  PageSpec page{QStringLiteral("TabSheet1"), QStringLiteral("人事资料表"), {}, {}, {}};
  // Each name serves both as the widget's object name, by which EditableCombo finds it, and as its
  // settings key.
  for (const auto& [name, label] : {std::pair{"cbTableName", "表名:"}, std::pair{"cbCardNo", "卡号:"},
                                    std::pair{"cbEmpNo", "工号:"}, std::pair{"cbEmpName", "姓名:"}})
    page.widgets.push_back(
        WidgetSpec(QString::fromLatin1(name), WidgetKind::kComboIndex, QString::fromUtf8(label)).Key(QString::fromLatin1(name)));
  return page;
}

// Replaces the combo's items, keeping the text shown.
void ReplaceItems(QComboBox* combo, const QStringList& items) {
  const QString text = combo->currentText();
  // Clearing and refilling would emit currentTextChanged. On the table combo that would run
  // TableChosen for texts the user never chose.
  const QSignalBlocker quiet(combo);
  combo->clear();
  combo->addItems(items);
  // Adding items to an empty combo makes the first one current and shows it. With "Staff" typed
  // and the items A and B, the edit would read A without this line; with it "Staff" stays, though
  // it is not in the list.
  combo->setEditText(text);
}

// The name must be one TablePage gave to a combo, since the result of the cast is used unchecked.
// NoInsert keeps a typed name from joining the items when Enter is pressed.
QComboBox* EditableCombo(QWidget* root, const char* name) {
  auto* combo = qobject_cast<QComboBox*>(FindWidget(root, QString::fromLatin1(name)));
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  return combo;
}

QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

// The source and the UI services are held by reference and must outlive the dialog.
TFDBImportNameList::TFDBImportNameList(ISqlSource& source, IUiServices& ui, QString ini, QWidget* parent)
    : QDialog(parent), source_(source), ui_(ui), ini_(std::move(ini)) {
  setObjectName(QStringLiteral("FDBImportNameList"));
  setWindowTitle(QStringLiteral("从数据库导入名单"));

  auto* top = new QWidget(this);
  top->setObjectName(QStringLiteral("Panel1"));
  server_ = qobject_cast<QLineEdit*>(MakeWidget(LoginRow(0), top));
  user_ = qobject_cast<QLineEdit*>(MakeWidget(LoginRow(1), top));
  password_ = qobject_cast<QLineEdit*>(MakeWidget(LoginRow(2), top));
  trust_ = qobject_cast<QCheckBox*>(MakeWidget(LoginRow(3), top));
  auto* db_name = new DropDownCombo(top);
  db_name->setObjectName(QStringLiteral("cbDBName"));
  db_name->setEditable(true);
  db_name->setInsertPolicy(QComboBox::NoInsert);
  // Dropping down is a virtual call and not a signal, so the handler is wrapped in RunHandler by
  // hand here instead of through ConnectHandler.
  db_name->before_popup = [this] { RunHandler(QStringLiteral("cbDBNameDropDown"), [this] { ListDatabases(); }); };
  db_name_ = db_name;
  test_ = new QPushButton(QStringLiteral("测试连接"), top);
  test_->setObjectName(QStringLiteral("btnTestConnect"));

  auto* grid = new QGridLayout(top);
  grid->setContentsMargins(12, 12, 12, 8);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  grid->addWidget(Label(LoginRow(0).label, server_, top), 0, 0, Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(server_, 0, 1);
  grid->addWidget(Label(LoginRow(1).label, user_, top), 0, 2, Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(user_, 0, 3);
  grid->addWidget(Label(LoginRow(2).label, password_, top), 1, 0, Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(password_, 1, 1);
  grid->addWidget(trust_, 1, 3);
  grid->addWidget(Label(QStringLiteral("数据库:"), db_name_, top), 2, 0, Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(db_name_, 2, 1);
  grid->addWidget(test_, 2, 3, Qt::AlignLeft);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  pages_ = new PageControl(QStringLiteral("PageControl1"), this);
  // The sheet has to be built first: the four lookups below find their combos in it by name.
  QWidget* sheet = BuildPage(*pages_, TablePage());
  table_ = EditableCombo(sheet, "cbTableName");
  card_no_ = EditableCombo(sheet, "cbCardNo");
  emp_no_ = EditableCombo(sheet, "cbEmpNo");
  emp_name_ = EditableCombo(sheet, "cbEmpName");

  import_ = new QPushButton(QStringLiteral("导入"), this);
  import_->setObjectName(QStringLiteral("btnImport"));
  import_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("取消"), this);
  cancel_->setObjectName(QStringLiteral("btnCancel"));
  auto* buttons = RightAlignedRow({import_, cancel_});

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(top);
  layout->addWidget(pages_, 1);
  layout->addLayout(buttons);
  resize(460, 340);

  // Must come before the table combo is connected below. Otherwise setting the stored table name
  // would ask the source for columns before any connection was opened.
  Fill(LoadDbImportSettings(ini_));

  ConnectHandler(test_, &QPushButton::clicked, this, QStringLiteral("btnTestConnectClick"), [this] { TestConnection(); });
  ConnectHandler(import_, &QPushButton::clicked, this, QStringLiteral("btnImportClick"), [this] { Import(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Fires for each typed character as well as for a choice from the list, so TableChosen also gets
  // unfinished names.
  connect(table_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    RunHandler(QStringLiteral("cbTableNameChange"), [this, text] { TableChosen(text); });
  });
}

void TFDBImportNameList::Fill(const DbImportSettings& s) {
  SetWidgetValue(server_, WidgetKind::kEdit, s.edServerName);
  SetWidgetValue(user_, WidgetKind::kEdit, s.edSQLUser);
  SetWidgetValue(password_, WidgetKind::kEdit, s.edSQLPass);
  SetWidgetValue(trust_, WidgetKind::kCheck, s.cbTrust);
  // The combos have no items yet, so the stored names are set as edit text and not by index.
  db_name_->setEditText(s.cbDBName);
  table_->setEditText(s.cbTableName);
  card_no_->setEditText(s.cbCardNo);
  emp_no_->setEditText(s.cbEmpNo);
  emp_name_->setEditText(s.cbEmpName);
  // No widget shows the driver. It is kept here for ConnectionTo and handed back by Settings.
  driver_ = s.driver;
}

// The counterpart of Fill. The password is in clear text in the result; SaveDbImportSettings seals
// it on the way to the file.
DbImportSettings TFDBImportNameList::Settings() const {
  DbImportSettings s;
  s.edServerName = WidgetValue(server_, WidgetKind::kEdit).toString();
  s.edSQLUser = WidgetValue(user_, WidgetKind::kEdit).toString();
  s.edSQLPass = WidgetValue(password_, WidgetKind::kEdit).toString();
  s.cbTrust = WidgetValue(trust_, WidgetKind::kCheck).toBool();
  s.cbDBName = db_name_->currentText();
  s.cbTableName = table_->currentText();
  s.cbCardNo = card_no_->currentText();
  s.cbEmpNo = emp_no_->currentText();
  s.cbEmpName = emp_name_->currentText();
  s.driver = driver_;
  return s;
}

SqlConnection TFDBImportNameList::ConnectionTo(const QString& database) const {
  SqlConnection c;
  c.driver = driver_;
  c.server = server_->text();
  c.trusted = trust_->isChecked();
  // With the trusted login, user and password stay empty even when their edits hold text.
  if (!c.trusted) {
    c.user = user_->text();
    c.password = password_->text();
  }
  c.database = database;
  return c;
}

void TFDBImportNameList::ListDatabases() {
  source_.Close();
  if (!source_.Open(ConnectionTo(trust_->isChecked() ? QStringLiteral("model") : QStringLiteral("master")))) return;
  // The table is named with its database, so the same query works from either of the two databases
  // opened above.
  if (!source_.Exec(QStringLiteral("select   name   from   master..sysdatabases"))) return;
  QStringList names;
  QVariantList row;
  while (source_.Next(row))
    if (!row.isEmpty()) names << row.front().toString();
  // Next returns false at the end and on a failure alike, and only LastError tells them apart. A
  // list cut short by a failure is dropped here, so the combo keeps its old items.
  if (!source_.LastError().isEmpty()) return;
  ReplaceItems(db_name_, names);
}

bool TFDBImportNameList::TestConnection() {
  const bool connected = source_.Open(ConnectionTo(db_name_->currentText()));
  // Tables are asked for only on an open connection. The refill is silent, so the column combos
  // are not refreshed until the table text itself changes.
  if (connected) ReplaceItems(table_, source_.Tables());
  BeepResult(ui_, connected ? 0 : 1);
  ShowMsg(ui_, connected ? QStringLiteral("数据库连接成功!") : QStringLiteral("数据库连接失败!"), QStringLiteral("OK"));
  return connected;
}

void TFDBImportNameList::TableChosen(const QString& table) {
  if (table.trimmed().isEmpty()) return;
  const QStringList columns = source_.Columns(table);
  // Empty for an unknown table and when nothing is open. While "Staff" is being typed, "Sta"
  // normally ends here and the column combos keep their items.
  if (columns.isEmpty()) return;
  for (QComboBox* combo : {card_no_, emp_no_, emp_name_}) ReplaceItems(combo, columns);
}

void TFDBImportNameList::Import() {
  // Saved before anything can fail, so the entries survive a failed import. The import goes on
  // whether or not the file could be written.
  SaveDbImportSettings(ini_, Settings());

  // The mapped columns in the order card number, employee number, name.
  struct Mapped {
    QString column;
    QString field;
  };
  std::vector<Mapped> mapped;
  // The position in this list is the position in the select. With card number and name mapped but
  // the employee number blank, the list has two entries and values[1] goes to Name.
  for (const auto& [combo, field] : {std::pair{card_no_, "CardNo"}, std::pair{emp_no_, "EmpNo"}, std::pair{emp_name_, "Name"}})
    if (!combo->currentText().trimmed().isEmpty()) mapped.push_back({combo->currentText(), QString::fromLatin1(field)});
  if (mapped.empty() || target_ == nullptr) {
    accept();
    return;
  }

  if (!source_.Open(ConnectionTo(db_name_->currentText()))) {
    ShowMsg(ui_, QStringLiteral("数据库连接失败!"), QStringLiteral("OK"));
    return;
  }
  QStringList columns;
  // Quoting keeps each name one identifier: a]b becomes [a]]b]. The table name is treated alike,
  // so a typed dbo.Staff is looked up as one name with a dot in it.
  for (const Mapped& m : mapped) columns << QuoteSqlIdentifier(m.column);
  const QString select = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                         QuoteSqlIdentifier(table_->currentText());
  if (!source_.Exec(select)) {
    ShowMsg(ui_, source_.LastError(), QStringLiteral("ERR"));
    return;
  }
  // Cleared only once the server has taken the query, so a failed connection or select leaves the
  // old rows in place.
  target_->Clear();
  QVariantList values;
  while (source_.Next(values)) {
    const int row = target_->Append();
    // The second bound covers a row with fewer values than mapped columns; the fields left over
    // are not set.
    for (size_t i = 0; i < mapped.size() && i < static_cast<size_t>(values.size()); ++i) {
      const int column = target_->Column(mapped[i].field);
      // A field the target does not have is skipped, and the others of the row are still filled.
      if (column < 0) continue;
      const QString text = values[static_cast<qsizetype>(i)].toString().trimmed();
      // Trimming comes before the cut, so padding from fixed-width columns does not use up the
      // field's bytes. A bound of 0 or less means the text is stored whole.
      const int bound = target_->field(column).max_bytes;
      target_->Set(row, mapped[i].field, bound > 0 ? GbkPrefixOf(text, bound) : text);
    }
  }
  // The loop also ends when Next fails, so the dialog closes only after a complete read.
  if (!source_.LastError().isEmpty()) {
    ShowMsg(ui_, source_.LastError(), QStringLiteral("ERR"));
    return;
  }
  accept();
}

}  // namespace qv::controls
