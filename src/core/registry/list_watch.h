#pragma once

#include <QList>
#include <QPointer>

// Who watches a list: the list of the screen that shows it now, if any (the newest one attached
// that still exists). A screen that changed that list's records through the back end calls
// `markStale()` as soon as the back end accepted the change, even when that screen has gone
// since, so the list shows the change when the user comes back to it.
//
// A feature's registry entry holds one (`Provider<ListWatch<InvoicesList>>`) with the list type
// only declared: the data layer needs no screen state to build it. The lists attach themselves;
// they are held by guarded pointers, so a list that goes away leaves the watch by itself.
template <typename List>
class ListWatch {
public:
    List *list() const {
        for (auto it = m_lists.crbegin(); it != m_lists.crend(); ++it) {
            if (*it)
                return *it;
        }
        return nullptr;
    }
    void attach(List *list) {
        m_lists.removeAll(nullptr);
        m_lists.append(list);
    }
    // Nothing to do when no screen watches one: the next visit loads afresh anyway.
    void markStale() const {
        if (List *watched = list())
            watched->markStale();
    }

private:
    QList<QPointer<List>> m_lists;
};
