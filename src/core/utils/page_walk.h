#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Where a list stands in the back end's pages ("page" from 1, at most kPageLimit records each):
// which page comes next and which records (by id) have been seen.
//
// A page shorter than the limit is the last one. A page that brings no record not seen before
// ends the walk too: a back end that ignores "page" answers the first page again, and asking on
// would never end. Records already seen (a page shifted by a record added meanwhile) are left
// out and the rest of the page is kept. A record without an id is always kept but never counts
// as progress. A page longer than the limit is the last one too: the back end does not page as
// asked, and counting it as full would ask on forever.
//
// However the back end answers, a walk takes at most kMaxPages pages and kMaxRecords records:
// a back end that keeps sending full pages of new records must not make the list grow without
// end. A walk stopped there is `capped` (more records exist than are shown).
class PageWalk {
public:
    static constexpr int kPageLimit = 20;
    static constexpr int kMaxPages = 500;
    static constexpr int kMaxRecords = 10000;

    explicit PageWalk(int limit = kPageLimit)
        : m_limit(limit) {}

    int limit() const { return m_limit; }
    // The page to ask for next (the first is 1).
    int nextPage() const { return m_nextPage; }
    // Whether another page is due.
    bool hasNext() const { return !m_finished; }
    // Whether the walk stopped at a page of records already seen.
    bool stoppedAtRepeat() const { return m_repeated; }
    // Whether the walk stopped at kMaxPages or kMaxRecords while pages still came back full.
    bool capped() const { return m_capped; }
    // Pages taken so far.
    int pagesTaken() const { return m_nextPage - 1; }
    // Records kept so far.
    qsizetype recordsKept() const { return m_kept; }

    // Takes the page just fetched, given by its records' ids in order, and the number of records
    // the back end sent (some may not have been readable; -1: as many as ids). Answers for each id
    // whether its record is new (to be shown), and decides whether another page is due.
    QList<bool> take(const QStringList &ids, qsizetype sent = -1) {
        if (sent < 0)
            sent = ids.size();
        QList<bool> fresh;
        fresh.reserve(ids.size());
        bool progress = false;
        for (const QString &id : ids) {
            // Past the record cap nothing more is kept.
            if (m_kept >= kMaxRecords) {
                fresh.append(false);
                m_capped = true;
                continue;
            }
            const bool isNew = id.isEmpty() || !m_seen.contains(id);
            if (isNew && !id.isEmpty())
                m_seen.insert(id);
            fresh.append(isNew);
            if (isNew)
                ++m_kept;
            progress = progress || (isNew && !id.isEmpty());
        }
        m_repeated = sent > 0 && !progress;
        ++m_nextPage;
        const bool full = sent == m_limit;
        if (full && !m_repeated && (pagesTaken() >= kMaxPages || m_kept >= kMaxRecords))
            m_capped = true;
        m_finished = !full || m_repeated || m_capped;
        return fresh;
    }

    // The records of `records` that `fresh` marks as new, in order.
    template <typename T>
    static QList<T> keep(const QList<T> &records, const QList<bool> &fresh) {
        QList<T> kept;
        kept.reserve(records.size());
        for (qsizetype i = 0; i < records.size() && i < fresh.size(); ++i) {
            if (fresh.at(i))
                kept.append(records.at(i));
        }
        return kept;
    }

private:
    int m_limit;
    int m_nextPage = 1;
    bool m_finished = false;
    bool m_repeated = false;
    bool m_capped = false;
    qsizetype m_kept = 0;
    QSet<QString> m_seen;
};
