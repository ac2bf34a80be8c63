/*
 * Decides from a sysfs tree whether a mounted volume is removable media. RemovableRoots filters by
 * mount folder first and asks IsRemovableBlockDevice only for the roots that pass; that reduces
 * the device to its kernel name and looks for it as a disk, then as a partition. A name not found,
 * or a mark that can't be read, counts as not removable.
 */
#include "uiservices/removable_media.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::controls {
namespace {

// The kernel's name of the device: the file name of the path, after its links.
QString KernelName(const QString& device) {
  QFileInfo info(device);
  // A link such as /dev/disk/by-label/STICK pointing to /dev/sdb1 yields "sdb1"; a path that
  // doesn't exist keeps its own last part.
  const QString resolved = info.exists() ? info.canonicalFilePath() : QString();
  return QFileInfo(resolved.isEmpty() ? device : resolved).fileName();
}

bool MarkedRemovable(const QString& disk_folder) {
  QFile mark(disk_folder + QStringLiteral("/removable"));
  if (!mark.open(QIODevice::ReadOnly)) return false;
  // The kernel ends the mark with a newline, so "1\n" has to be trimmed before comparing.
  return mark.read(8).trimmed() == "1";
}

bool SafeName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'));
}

}  // namespace

bool IsRemovableBlockDevice(const QString& device, const QString& sys_root) {
  const QString name = KernelName(device);
  if (!SafeName(name)) return false;
  const QString block = sys_root + QStringLiteral("/block");
  if (QFileInfo(block + QLatin1Char('/') + name).isDir()) return MarkedRemovable(block + QLatin1Char('/') + name);
  // A partition sits in its disk's folder.
  const QStringList disks = QDir(block).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
  for (const QString& disk : disks) {
    if (QFileInfo(block + QLatin1Char('/') + disk + QLatin1Char('/') + name).isDir())
      return MarkedRemovable(block + QLatin1Char('/') + disk);
  }
  return false;
}

QStringList RemovableRoots(const std::vector<MountedVolume>& volumes, const QString& sys_root) {
  QStringList roots;
  for (const MountedVolume& v : volumes) {
    const bool media_folder = v.root.startsWith(QLatin1String("/media/")) || v.root.startsWith(QLatin1String("/run/media/"));
    if (media_folder && IsRemovableBlockDevice(v.device, sys_root)) roots << v.root;
  }
  return roots;
}

}  // namespace qv::controls
