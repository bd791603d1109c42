import QtQuick

// Bundled without the QML compiler: the start-up checks see it compiled at run time.
Item {}
