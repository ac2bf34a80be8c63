// Which mounted volumes count as removable media (USB sticks, card readers): a root under
// /media/ or /run/media/ whose block device the kernel marks removable. The kernel's mark is
// read from a sysfs tree (normally /sys): /sys/block/<disk>/removable for a whole disk, the
// disk's own mark for one of its partitions (/sys/block/<disk>/<partition>).
#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace qv::controls {

struct MountedVolume {
  QString root;    // "/media/user/STICK"
  QString device;  // "/dev/sdb1"
};

// True when `device` (a device path or a bare name such as "sdb1"; a symbolic link is
// followed when it exists) is a disk, or a partition of a disk, that `sys_root`'s block folder
// marks removable ("1").
bool IsRemovableBlockDevice(const QString& device, const QString& sys_root);

// The roots of the volumes that are removable media, in the order given.
QStringList RemovableRoots(const std::vector<MountedVolume>& volumes, const QString& sys_root);

}  // namespace qv::controls
