#pragma once

#include <QDateTime>
#include <QString>

// The sales point's title bar clock: local time of the screen's last change, "dd/MM/yyyy HH:mm"
// (year unpadded).
inline QString pointClockText(const QDateTime &time) {
    return time.toString(QStringLiteral("dd/MM/")) + QString::number(time.date().year()) +
           time.toString(QStringLiteral(" HH:mm"));
}
