#pragma once

#include "core/utils/page_walk.h"

#include <QCoroTask>
#include <QList>

// Every page of a paged list, one after the other, walked as the lists walk them (PageWalk):
// records seen on an earlier page are left out, and a page that brings nothing new ends the walk.
// `loadPage(page)` gives a task of one page: its `records`, their `ids` in order and `sent` (how
// many records the back end sent). A page that fails fails the whole walk.
template <typename T, typename LoadPage>
QCoro::Task<QList<T>> loadEveryPage(LoadPage loadPage) {
    PageWalk walk;
    QList<T> records;
    while (walk.hasNext()) {
        auto page = co_await loadPage(walk.nextPage());
        const QList<bool> fresh = walk.take(page.ids, page.sent);
        records.append(PageWalk::keep(page.records, fresh));
    }
    co_return records;
}
