#pragma once

#include <QString>

// Folders and files that hold this user's data (the queue, the preferences) are the owner's
// only from the moment they exist: made with 0700 / 0600 rather than made open and narrowed
// afterwards. Ones found more open (left by older versions) are narrowed.
namespace PrivatePaths {

// Makes `path` a folder of mode 0700 (missing parents are made as usual); true when it is a
// folder afterwards.
bool makeFolder(const QString &path);

// Makes `path` an empty file of mode 0600 when it is missing, or narrows it to the owner;
// true when it exists afterwards. Writers that replace the file keep its mode.
bool makeFile(const QString &path);

} // namespace PrivatePaths
