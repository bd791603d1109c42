#include "share_folder.h"

#include <QDir>
#include <QTemporaryDir>

namespace ShareFolder {

QString path() {
    // mkdtemp(): a fresh random name, mode 0700. Destroyed with the other statics at exit.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tallyvane-share-XXXXXX"));
    return folder.isValid() ? folder.path() : QString();
}

} // namespace ShareFolder
