#pragma once

#include <QString>

// The folder that shared files are written into: made on first use for this run inside the
// system's temporary folder, under a name no one can guess and readable by the user only (0700),
// and removed with everything in it when the program ends. Another local user can neither plant
// a link where the next shared file goes nor read a file left behind.
namespace ShareFolder {

// The folder's path; empty when it cannot be made.
QString path();

} // namespace ShareFolder
