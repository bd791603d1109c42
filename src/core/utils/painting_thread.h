#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

// Documents (PDFs, print jobs) are painted off the UI thread on one thread of their own. Qt keeps
// the fonts a painter uses per thread (font engines, shaping tables, the glyph outlines a PDF
// embeds), so painting on whichever pool thread is free would build and keep a set of them in
// each of those threads. The thread ends after 30 s without work, and its fonts with it.
namespace PaintingThread {

inline QThreadPool *pool() {
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setObjectName(QStringLiteral("painting"));
        pool->setMaxThreadCount(1);
        pool->setExpiryTimeout(30000);
    }
    return pool;
}

} // namespace PaintingThread
