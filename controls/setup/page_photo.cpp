/*
 * Shows the terminal's photo figures, reads and sets the photo size, and fetches one stored photo
 * through a file. The action buttons and the registered steps run the same methods, which call the
 * server and then fill widgets found by object name. A size is handled as an index into one list
 * of texts. Reading the storage figures also puts the last photo's number into the serial edit,
 * from which LoadPhoto takes the photo to fetch.
 */
#include "setup/page_photo.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>

#include "controls/control_helpers.h"
#include "controls/forms.h"
#include "controls/server_wrappers.h"
#include "setup/fdevsetup.h"
#include "setup/setup_pages.h"
#include "text/text_file.h"

namespace qv::controls {
namespace {

// A text's position is the size code used in the server calls and the combo's index: 0 is 640X480,
// 1 is 320X240, 2 is 160X120. Reordering the list would change the size that each code stands for.
const QStringList kSizes = {QStringLiteral("640X480"), QStringLiteral("320X240"), QStringLiteral("160X120")};

// Callers use the result without a check, so the name must be one that the constructor gave to a
// line edit; another kind of widget gives null.
QLineEdit* Edit(const QWidget* sheet, const char* name) {
  return qobject_cast<QLineEdit*>(FindWidget(sheet, QString::fromLatin1(name)));
}

QToolButton* ActionButton(QAction* action, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setMinimumWidth(80);
  return button;
}

QLineEdit* AddEdit(QGridLayout* grid, int row, const char* name, const QString& label, bool read_only, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setReadOnly(read_only);
  auto* text = new QLabel(label, parent);
  text->setBuddy(edit);
  grid->addWidget(text, row, 0, Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(edit, row, 1);
  return edit;
}

}  // namespace

PhotoSheet::PhotoSheet(TFDevSetup& control, QWidget* sheet) : QObject(sheet), control_(control), sheet_(sheet) {
  // The actions are made first because the buttons below are built from them.
  act_read_storage_ =
      MakeAction(sheet, QStringLiteral("ActReadPhotoStorage"), QStringLiteral("读 取"), [this] { LoadPhotoStorageInfo(); });
  act_set_type_ = MakeAction(sheet, QStringLiteral("ActSetPhotoType"), QStringLiteral("设 置"), [this] { SavePhotoType(); });
  act_read_photo_ = MakeAction(sheet, QStringLiteral("ActReadPhoto"), QStringLiteral("读取"), [this] { LoadPhoto(); });

  auto* grid = new QGridLayout(sheet);
  grid->setContentsMargins(12, 12, 12, 12);

  auto* storage = new QGroupBox(QStringLiteral("照片存储"), sheet);
  storage->setObjectName(QStringLiteral("grpPhotoStorage"));
  auto* s = new QGridLayout(storage);
  AddEdit(s, 0, "edRecordMax", QStringLiteral("照片存储最大容量:"), true, storage);
  AddEdit(s, 1, "edRecordStorage", QStringLiteral("当前存储照片总数:"), true, storage);
  AddEdit(s, 2, "edPhotoLastIndex", QStringLiteral("最后存储照片流水:"), true, storage);
  AddEdit(s, 3, "edPhotoType", QStringLiteral("当前照片尺寸大小:"), true, storage);
  s->addWidget(ActionButton(act_read_storage_, QStringLiteral("btn3"), storage), 4, 1, Qt::AlignRight);
  auto* type = MakeWidget(WidgetSpec(QStringLiteral("cbPhotoType"), WidgetKind::kComboIndex)
                              .Picks({{0, kSizes[0]}, {1, kSizes[1]}, {2, kSizes[2]}}),
                          storage);
  auto* type_label = new QLabel(QStringLiteral("照片尺寸:"), storage);
  type_label->setBuddy(type);
  s->addWidget(type_label, 5, 0, Qt::AlignRight | Qt::AlignVCenter);
  s->addWidget(type, 5, 1);
  s->addWidget(ActionButton(act_set_type_, QStringLiteral("btn4"), storage), 6, 1, Qt::AlignRight);
  s->setRowStretch(7, 1);

  auto* photo = new QGroupBox(QStringLiteral("照片"), sheet);
  photo->setObjectName(QStringLiteral("grpPhoto"));
  auto* p = new QGridLayout(photo);
  AddEdit(p, 0, "edtPhotoIndex", QStringLiteral("照片流水:"), false, photo);
  p->addWidget(ActionButton(act_read_photo_, QStringLiteral("BitBtn32"), photo), 0, 2);
  AddEdit(p, 1, "edtaSize", QStringLiteral("照片大小:"), true, photo);
  img1_ = new QLabel(photo);
  img1_->setObjectName(QStringLiteral("img1"));
  // LoadPhoto scales to this size, and fixing it keeps the label from resizing with its picture.
  // The listed photo sizes are all 4:3 like the label, so 640X480 fills it exactly as 240 by 180.
  img1_->setFixedSize(240, 180);
  img1_->setFrameShape(QFrame::Box);
  img1_->setAlignment(Qt::AlignCenter);
  p->addWidget(img1_, 2, 0, 1, 3, Qt::AlignCenter);
  p->setRowStretch(3, 1);

  grid->addWidget(storage, 0, 0);
  grid->addWidget(photo, 0, 1);
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(2, 1);
}

void PhotoSheet::Show(const QString& text) { control_.ui().MessageBox(&control_, text, QString(), MsgIcon::kNone); }

void PhotoSheet::SelectKind(int32_t kind) {
  SetWidgetValue(FindWidget(sheet_, QStringLiteral("cbPhotoType")), WidgetKind::kComboIndex, kind);
}

CallResult PhotoSheet::LoadPhotoStorageInfo() {
  const int32_t dev = control_.devId();
  int32_t capacity = 0, stored = 0, last = 0, kind = 0;
  const CallResult figures = control_.server().Photo.ReadPhotoStorageInfo(dev, capacity, stored, last, kind);
  if (figures.ok()) {
    FillGuard filling(sheet_);
    Edit(sheet_, "edRecordMax")->setText(QString::number(capacity));
    Edit(sheet_, "edRecordStorage")->setText(QString::number(stored));
    Edit(sheet_, "edPhotoLastIndex")->setText(QString::number(last));
    // The range check guards the list access: kind 1 shows 320X240, while a kind such as 3 has no
    // text.
    if (kind >= 0 && kind < kSizes.size()) Edit(sheet_, "edPhotoType")->setText(kSizes[kind]);
    SettingCache& cache = control_.cache();
    // StoragePhotoType holds the size reported with the figures. The size setting has its own key,
    // PhotoType, which this method does not write.
    cache.Remember(QStringLiteral("RecordMax"), QString::number(capacity));
    cache.Remember(QStringLiteral("RecordStorage"), QString::number(stored));
    cache.Remember(QStringLiteral("PhotoLastIndex"), QString::number(last));
    cache.Remember(QStringLiteral("StoragePhotoType"), QString::number(kind));
    // The size shown goes into the size setting (an unknown size selects nothing).
    SelectKind(static_cast<int32_t>(kSizes.indexOf(Edit(sheet_, "edPhotoType")->text())));
    // Makes the last stored photo the default for the next LoadPhoto.
    Edit(sheet_, "edtPhotoIndex")->setText(QString::number(last));
  }
  // Read even when the figures failed. The result is the sum of both step codes, and only a sum of
  // 0 puts the setting into the combo, where it replaces the size taken from the figures.
  int32_t setting = 0;
  const CallResult type = control_.server().Photo.ReadPhotoType(dev, setting);
  const int32_t sum = StepCode(figures, -1) + StepCode(type, -1);
  if (sum == 0) {
    FillGuard filling(sheet_);
    SelectKind(setting);
  }
  return CallResult::Code(sum);
}

CallResult PhotoSheet::LoadPhotoType() {
  int32_t kind = 0;
  const CallResult call = control_.server().Photo.ReadPhotoType(control_.devId(), kind);
  // On failure the combo and the cached size stay as they were.
  if (call.ok()) {
    control_.cache().Remember(QStringLiteral("PhotoType"), QString::number(kind));
    FillGuard filling(sheet_);
    SelectKind(kind);
  }
  return call;
}

CallResult PhotoSheet::SavePhotoType() {
  const int32_t kind = WidgetValue(FindWidget(sheet_, QStringLiteral("cbPhotoType")), WidgetKind::kComboIndex).toInt();
  const QString value = QString::number(kind);
  const CallResult call = control_.server().Photo.SetPhotoType(control_.devId(), kind);
  // Only an accepted size is cached; the combo keeps the user's choice either way.
  if (call.ok()) {
    control_.cache().Remember(QStringLiteral("PhotoType"), value);
    Show(QStringLiteral("设置成功"));
  } else {
    Show(QStringLiteral("设置照片类型失败"));
  }
  return call;
}

CallResult PhotoSheet::LoadPhoto() {
  IUiServices& ui = control_.ui();
  const QString path = GetExeFolder() + QLatin1String(kPhotoFile);
  if (text::FileExists(path.toStdString())) {
    img1_->clear();
    text::RemoveFile(path.toStdString());
  }
  bool number = false;
  // Surrounding spaces are ignored, so " 25 " asks for photo 25. An empty or non-numeric text asks
  // for photo 1.
  int32_t serial = Edit(sheet_, "edtPhotoIndex")->text().trimmed().toInt(&number);
  if (!number) serial = 1;
  const int32_t dev = control_.devId();
  int32_t size = 0;
  const CallResult info = control_.server().Photo.ReadPhotoInfo(dev, serial, size);
  if (!info.ok()) {
    Show(QStringLiteral("读取失败"));
    return info;
  }
  {
    // This block ends the guard before the wait further down, which processes events.
    FillGuard filling(sheet_);
    Edit(sheet_, "edtaSize")->setText(QString::number(size));
  }
  // With size 0 no data is requested: the edit shows 0 and the call counts as a success, without a
  // message.
  if (size == 0) return CallResult::Code(0);
  const CallResult data = control_.server().Photo.ReadPhotoData(dev, serial, size, 0);
  if (!data.ok()) {
    Show(QStringLiteral("读取照片失败"));
    return data;
  }
  ui.Pause(kFirstPauseMs);
  // The file is looked for before each pause, so one that is already there costs only the first
  // pause. At most 200 + 30 * 100 = 3200 ms of pauses are asked for. ProcessEvents lets the window
  // respond meanwhile.
  for (int check = 0; check < kPhotoChecks && !text::FileExists(path.toStdString()); ++check) {
    ui.Pause(kPhotoCheckMs);
    ui.ProcessEvents();
  }
  QImage photo;
  // The loop ends both when the file appears and when the checks run out, so its presence is
  // tested again before loading.
  if (!text::FileExists(path.toStdString()) || !photo.load(path)) {
    Show(QStringLiteral("读取照片失败"));
    return CallResult::Code(-1);
  }
  img1_->setPixmap(QPixmap::fromImage(photo.scaled(img1_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  return CallResult::Code(0);
}

void AttachPhotoSheet(SetupSheet& setup) {
  auto* page = new PhotoSheet(setup.control(), setup.sheet());
  setup.RegisterRead(QStringLiteral("PhotoStorage"), [page] { return page->LoadPhotoStorageInfo(); });
  setup.RegisterRead(QStringLiteral("PhotoType"), [page] { return page->LoadPhotoType(); });
  // Takes its serial from edtPhotoIndex, so it shows the last photo only if PhotoStorage has
  // filled that edit before.
  setup.RegisterRead(QStringLiteral("LastPhoto"), [page] { return page->LoadPhoto(); });
  setup.RegisterWrite(QStringLiteral("PhotoType"), [page] { return page->SavePhotoType(); });
}

}  // namespace qv::controls
