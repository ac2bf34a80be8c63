// The rows of the photo interface (IPhotoControl). How a row is written: server_call.h.
#include <QDir>
#include <QSaveFile>
#include <algorithm>
#include <vector>

#include "platform/settings.h"
#include "server_call.h"

namespace qv::devserver {
namespace {

constexpr int32_t kPhotoPiece = 512;                 // bytes asked for per exchange
constexpr int32_t kLargestPhoto = 16 * 1024 * 1024;  // a size above this is refused
inline constexpr char kPhotoFile[] = "TEMP.JPG";     // where the photo page looks for it

}  // namespace

// The photo `serial` of `size` bytes, read in pieces and written to TEMP.JPG in the data folder
// (where the controls' host folder is): under a temporary name first, renamed once complete, so
// the file is whole when the call returns and no half photo is ever seen under that name.
// `reserved` is not used.
QV_ROW(IPhotoControl, ReadPhotoData, (int32_t Dev_id, int32_t serial, int32_t size, int32_t)) {
  if (size < 0 || size > kLargestPhoto) return BadArgument();
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    QByteArray photo;
    photo.reserve(size);
    std::vector<uint8_t> piece(QV_SETTING_TEXT_SIZE, 0);
    for (int32_t offset = 0; offset < size; offset += kPhotoPiece) {
      const int32_t length = std::min(kPhotoPiece, size - offset);
      const int32_t rc = ::ReadPhotoData(d.handle, serial, offset, length, piece.data());
      if (rc != 0) return Code(rc);
      photo.append(reinterpret_cast<const char*>(piece.data()), length);
    }
    const QString folder = QString::fromStdString(platform::DataDir().string());
    QSaveFile file(QDir(folder).filePath(QLatin1String(kPhotoFile)));
    if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size() || !file.commit())
      return Code(kBooleanFailure);
    return Code(0);
  });
}

QV_ROW(IPhotoControl, ReadPhotoInfo, (int32_t Dev_id, int32_t serial, int32_t& out_size)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) { return Code(::ReadPhotoInfo(d.handle, serial, &out_size)); });
}

QV_ROW(IPhotoControl, ReadPhotoStorageInfo,
       (int32_t Dev_id, int32_t& out_capacity, int32_t& out_stored, int32_t& out_last_serial, int32_t& out_size_kind)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    return Code(::ReadPhotoStorageInfo(d.handle, &out_capacity, &out_stored, &out_last_serial, &out_size_kind));
  });
}

QV_ROW(IPhotoControl, ReadPhotoType, (int32_t Dev_id, int32_t& out_size_kind)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) { return Code(::ReadPhotoType(d.handle, &out_size_kind)); });
}

QV_ROW(IPhotoControl, SetPhotoType, (int32_t Dev_id, int32_t size_kind)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) { return Code(::SetPhotoType(d.handle, size_kind)); });
}

}  // namespace qv::devserver
