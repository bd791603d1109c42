/*
 * Narrows a route text step by step, from total length through optional scheme and leading slash
 * to segment count and characters, and returns the path without its scheme.
 */
#include "external_route.h"

#include <QStringList>

namespace {

bool isSegmentCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' ||
           u == u'_' || u == u'.' || u == u'~';
}

} // namespace

namespace ExternalRoute {

std::optional<QString> parse(const QString &text) {
    // Leaves room for scheme and colon: 256 + 9 + 1 = 266. The path is measured again below, so
    // 260 characters without a scheme still fail.
    if (text.isEmpty() || text.size() > kMaxLength + int(qstrlen(kScheme)) + 1)
        return std::nullopt;
    QString path = text;
    const QString prefix = QString::fromLatin1(kScheme) + QLatin1Char(':');
    if (path.startsWith(prefix, Qt::CaseInsensitive))
        path = path.mid(prefix.size());
    if (path.size() > kMaxLength || !path.startsWith(QLatin1Char('/')) ||
        path.startsWith(QLatin1String("//")))
        return std::nullopt;
    // Empty parts are kept, so "/" and "/a/" each yield an empty segment and are refused.
    const QStringList segments = path.mid(1).split(QLatin1Char('/'));
    if (segments.size() > kMaxSegments)
        return std::nullopt;
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return std::nullopt;
        for (const QChar c : segment)
            if (!isSegmentCharacter(c))
                return std::nullopt;
    }
    return path;
}

} // namespace ExternalRoute
