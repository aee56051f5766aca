#pragma once

#include <QString>

namespace cb {

// Whether the paths a and b name one and the same file, by its identity on the disk (the device
// and inode of the file each path leads to, through links), not by its name: a hard link, a
// symbolic link, ".." in the path or another letter case on a file system that ignores case all
// reach the same file. False when either file does not exist (or cannot be looked at).
bool sameFile(const QString& a, const QString& b);

} // namespace cb
