/*
 * Prepares the folders and process-wide settings that a controls test runs in, and drives the one
 * control it owns. The constructor redirects the settings folder and the working directory,
 * MakeControl builds the control from `context`, and Call, Set and Screenshot act on it. The
 * destructor destroys the control while both redirections still hold, then undoes them.
 */
#include "support/control_fixture.h"

#include <QApplication>
#include <QDir>

#include "controls/control_registry.h"
#include "platform/settings.h"

namespace qv::test {

ControlFixture::ControlFixture() : previous_current_(QDir::currentPath()) {
  EXPECT_TRUE(current_.isValid() && settings_.isValid()) << "temporary folders";
  platform::SetSettingsDirOverride(settings_.path().toStdString());
  // The control's current folder, and the process's too (scripted files the fake server writes
  // by relative path land there).
  context.current_folder = current_.path();
  EXPECT_TRUE(QDir::setCurrent(current_.path()));
}

ControlFixture::~ControlFixture() {
  control_.reset();
  QDir::setCurrent(previous_current_);
  platform::SetSettingsDirOverride({});
}

controls::ControlFrame* ControlFixture::MakeControl(const QString& class_id) {
  // Destroys the old control before the new one is built; the next reset alone would construct the
  // new one while the old still lived.
  control_.reset();
  control_.reset(controls::createControl(class_id, nullptr, context));
  EXPECT_NE(control_, nullptr) << "no control of class " << class_id.toStdString();
  return control_.get();
}

MemberCall ControlFixture::Call(const QString& member, QVariantList args) {
  MemberCall call;
  call.status = controls::InvokeMember(control_.get(), member, args);
  // Moved only after the call, since InvokeMember fills the outs in `args`.
  call.args = std::move(args);
  return call;
}

bool ControlFixture::Set(const char* property, const QVariant& value) {
  return control_ != nullptr && control_->setProperty(property, value);
}

QImage ControlFixture::Screenshot(QSize size) {
  if (control_ == nullptr) return {};
  if (size.isValid()) control_->resize(size);
  control_->show();
  // Lets pending show and layout events run before the grab.
  QApplication::processEvents();
  return control_->grab().toImage();
}

QString ControlFixture::CurrentFile(const QString& name) const { return current_.filePath(name); }
QString ControlFixture::SettingsFile(const QString& name) const { return settings_.filePath(name); }

}  // namespace qv::test
