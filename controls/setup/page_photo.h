// The photo sheet tsTakePhoto (拍照考勤设置) of the setup control: the terminal's photo storage
// figures, the photo size it stores and one stored photo fetched and shown.
//
// The device server writes a fetched photo as TEMP.JPG into the host folder (GetExeFolder()),
// whole, by renaming it there before its call returns. LoadPhoto deletes an old TEMP.JPG first,
// so an earlier photo is never shown for a new serial, then looks for the new one on the UI
// services' clock: after a first pause of 200 ms, at most kPhotoChecks further checks
// kPhotoCheckMs apart. A file that does not appear, or does not load as an image, reports
// "读取照片失败" with -1.
#pragma once
#include <QObject>
#include <QString>
#include <cstdint>

#include "controls/device_server.h"

class QAction;
class QLabel;
class QWidget;

namespace qv::controls {

class SetupSheet;
class TFDevSetup;
void AttachPhotoSheet(SetupSheet& sheet);

class PhotoSheet final : public QObject {
  Q_OBJECT
 public:
  static constexpr int kFirstPauseMs = 200;
  static constexpr int kPhotoCheckMs = 100;
  static constexpr int kPhotoChecks = 30;
  static constexpr const char* kPhotoFile = "TEMP.JPG";

  PhotoSheet(TFDevSetup& control, QWidget* sheet);

  CallResult LoadPhotoStorageInfo();
  CallResult LoadPhotoType();
  CallResult LoadPhoto();
  // The size setting: always sent, and its outcome shown, also by the page write.
  CallResult SavePhotoType();

  QLabel* image() const { return img1_; }
  QAction* readStorageAction() const { return act_read_storage_; }
  QAction* setTypeAction() const { return act_set_type_; }
  QAction* readPhotoAction() const { return act_read_photo_; }

 private:
  void SelectKind(int32_t kind);
  // A plain message box on the control.
  void Show(const QString& text);

  TFDevSetup& control_;
  QWidget* sheet_;
  QLabel* img1_ = nullptr;
  QAction* act_read_storage_ = nullptr;
  QAction* act_set_type_ = nullptr;
  QAction* act_read_photo_ = nullptr;
};

}  // namespace qv::controls
