/*
 * Keeps a list of injected faults and hands out the one that applies to a request. A JSON object
 * goes through parse, which checks types, ranges and combinations, then through add, which gives
 * it an id and appends it. For a request, take walks the list in the order of adding, returns a
 * copy of the first match and uses up one of its counted uses. The list and the id counter are
 * guarded by one mutex, so faults can be added or cleared while requests are matched.
 */
#include "faults.h"

#include <algorithm>

namespace devserver {

// Unset optional fields and empty filters appear as null rather than being left out, so each
// listed fault has the same keys. The query pairs are joined back into the name=value&name=value
// form that parse reads.
QJsonObject Fault::toJson() const {
    QJsonObject o{{"id", id},       {"delay_ms", delayMs}, {"drop", drop},
                  {"times", times}, {"exact", exact},      {"commit_then_drop", commitThenDrop}};
    o["path"] = path.isEmpty() ? QJsonValue() : QJsonValue(path);
    o["method"] = method.isEmpty() ? QJsonValue() : QJsonValue(method);
    // The optional is tested for presence, not value, here and for the truncation points below, so
    // a cut at 0 bytes is listed as 0 and not as null.
    o["status"] = status ? QJsonValue(*status) : QJsonValue();
    o["body"] = body ? QJsonValue(QString::fromUtf8(*body)) : QJsonValue();
    o["content_type"] = contentType;
    QStringList pairs;
    for (const auto &[name, value] : query)
        pairs.append(name + '=' + value);
    o["query"] = pairs.isEmpty() ? QJsonValue() : QJsonValue(pairs.join('&'));
    o["ignore_page"] = ignorePage;
    o["endless_pages"] = endlessPages;
    o["pad_bytes"] = padBytes;
    o["announce_length"] = announceLength;
    o["piece_bytes"] = pieceBytes;
    o["piece_delay_ms"] = pieceDelayMs;
    o["truncate_at"] = truncateAt ? QJsonValue(double(*truncateAt)) : QJsonValue();
    o["commit_then_truncate"] = commitThenTruncate ? QJsonValue(double(*commitThenTruncate)) : QJsonValue();
    return o;
}

// Stops at the first problem found. Absent and null members both leave the default of Fault in
// place, and the combination checks come last because they need all fields read.
std::optional<Fault> Faults::parse(const QJsonObject &o, QString &problem) {
    Fault f;
    auto text = [&](const char *key, QString &out) {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isString()) {
            problem = QString("'%1' must be a text.").arg(key);
            return false;
        }
        out = v.toString();
        return true;
    };
    // Takes a setter instead of a reference because the targets differ in type: int, qint64 and
    // optionals of both.
    auto integer = [&](const char *key, int min, int max, auto setter) {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull())
            return true;
        const double d = v.toDouble(-1);
        // Converting to int and back exposes fractions: 2.5 becomes 2 and no longer equals itself.
        // The separate isDouble test refuses text and booleans whatever the range allows.
        if (!v.isDouble() || d != double(int(d)) || d < min || d > max) {
            problem = QString("'%1' must be a whole number from %2 to %3.").arg(key).arg(min).arg(max);
            return false;
        }
        setter(int(d));
        return true;
    };
    QString body;
    QString query;
    if (!text("query", query))
        return std::nullopt;
    for (const QString &pair : query.split('&', Qt::SkipEmptyParts)) {
        // Splits at the first '=', so "q=a=b" gives the name q and the value "a=b". A missing '='
        // gives -1 and an empty name gives 0, both refused; an empty value as in "q=" is accepted.
        // Nothing is percent-decoded here.
        const qsizetype eq = pair.indexOf('=');
        if (eq <= 0) {
            problem = "'query' must be name=value pairs joined by '&'.";
            return std::nullopt;
        }
        f.query.append({pair.left(eq), pair.mid(eq + 1)});
    }
    if (!text("path", f.path) || !text("method", f.method) || !text("content_type", f.contentType) ||
        !text("body", body))
        return std::nullopt;
    // An empty text still sets the body, giving an answer with no content, whereas an absent or
    // null body leaves the optional unset.
    if (o.contains("body") && !o.value("body").isNull())
        f.body = body.toUtf8();
    if (!f.path.isEmpty() && !f.path.startsWith('/')) {
        problem = "'path' must start with '/'.";
        return std::nullopt;
    }
    // take compares methods case-sensitively, so "post" has to become "POST" here to match.
    f.method = f.method.toUpper();
    // Types are checked first because toBool would quietly turn a text or number into the default.
    for (const char *key :
         {"drop", "exact", "ignore_page", "endless_pages", "announce_length", "commit_then_drop"}) {
        const QJsonValue v = o.value(key);
        if (!v.isUndefined() && !v.isNull() && !v.isBool()) {
            problem = QString("'%1' must be true or false.").arg(key);
            return std::nullopt;
        }
    }
    f.drop = o.value("drop").toBool();
    f.commitThenDrop = o.value("commit_then_drop").toBool();
    f.exact = o.value("exact").toBool();
    f.ignorePage = o.value("ignore_page").toBool();
    f.endlessPages = o.value("endless_pages").toBool();
    // The only flag that defaults to true; leaving it out must not make the fault count as
    // streamed.
    f.announceLength = o.value("announce_length").toBool(true);
    if (!integer("delay_ms", 0, 60000, [&](int v) { f.delayMs = v; }) ||
        !integer("status", 100, 599, [&](int v) { f.status = v; }) ||
        !integer("times", 1, 1000000, [&](int v) { f.times = v; }) ||
        !integer("pad_bytes", 0, 1 << 30, [&](int v) { f.padBytes = v; }) ||
        !integer("piece_bytes", 1, 1 << 20, [&](int v) { f.pieceBytes = v; }) ||
        !integer("piece_delay_ms", 0, 60000, [&](int v) { f.pieceDelayMs = v; }) ||
        !integer("truncate_at", 0, 1 << 30, [&](int v) { f.truncateAt = v; }) ||
        !integer("commit_then_truncate", 0, 1 << 30, [&](int v) { f.commitThenTruncate = v; }))
        return std::nullopt;
    if (f.streamed() && !f.status && !f.body) {
        problem = "'pad_bytes', 'announce_length', 'piece_bytes' and 'truncate_at' shape an answer of the "
                  "fault's own: give 'status' or 'body' too.";
        return std::nullopt;
    }
    // Zero can only mean that 'piece_bytes' was not given, since the range check above starts at
    // 1.
    if (f.pieceDelayMs > 0 && f.pieceBytes == 0) {
        problem = "'piece_delay_ms' needs 'piece_bytes'.";
        return std::nullopt;
    }
    // Filters, 'times' and a delay of 0 have no effect of their own, so a fault made only of these
    // is refused.
    if (!f.drop && !f.commitThenDrop && !f.commitThenTruncate && !f.status && !f.body && f.delayMs == 0 &&
        !f.ignorePage && !f.endlessPages) {
        problem = "A fault needs at least one of 'delay_ms', 'drop', 'commit_then_drop', "
                  "'commit_then_truncate', 'status', 'body', 'ignore_page' or 'endless_pages'.";
        return std::nullopt;
    }
    if (f.commitThenDrop && (f.drop || f.status || f.body)) {
        problem = "'commit_then_drop' answers nothing: give no 'drop', 'status' or 'body' with it.";
        return std::nullopt;
    }
    // A delay may still be combined with the cut, as may the two paging flags, because the normal
    // answer is still produced.
    if (f.commitThenTruncate && (f.drop || f.commitThenDrop || f.status || f.body || f.streamed())) {
        problem =
            "'commit_then_truncate' cuts the normal answer: give no 'drop', 'commit_then_drop', 'status', "
            "'body' or answer shape with it.";
        return std::nullopt;
    }
    return f;
}

// Overwrites whatever id the fault came with. The counter is not reset by clear, so an id is not
// given out again after clearing.
int Faults::add(Fault fault) {
    std::lock_guard guard(m_mutex);
    fault.id = m_nextId++;
    m_faults.push_back(fault);
    return fault.id;
}

int Faults::clear() {
    std::lock_guard guard(m_mutex);
    const int count = int(m_faults.size());
    m_faults.clear();
    return count;
}

// For a fault with limited uses, 'times' shows the uses left, because take counts down the stored
// entry.
QJsonArray Faults::list() const {
    std::lock_guard guard(m_mutex);
    QJsonArray out;
    for (const Fault &f : m_faults)
        out.append(f.toJson());
    return out;
}

// g++ 12 at -O2 reports the copied std::optional<QByteArray> member of the match as maybe
// uninitialized, a known false positive of its optional copy; nothing else here is silenced.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Matching and counting happen under one lock, so two requests arriving together cannot both get a
// fault's last use.
std::optional<Fault> Faults::take(const std::string &method, const std::string &path,
                                  const std::multimap<std::string, std::string> &params) {
    std::lock_guard guard(m_mutex);
    const QString p = QString::fromStdString(path);
    const QString m = QString::fromStdString(method);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        // The added '/' keeps matches to whole path segments: "/items" covers "/items" and
        // "/items/7" but not "/items2". A fault path that already ends in '/' matches itself and
        // what lies below, not the path without the slash.
        const bool pathMatches =
            it->path.isEmpty() || p == it->path ||
            (!it->exact && p.startsWith(it->path.endsWith('/') ? it->path : it->path + '/'));
        if (!pathMatches || (!it->method.isEmpty() && it->method != m))
            continue;
        // Each pair of the fault must be present, but the request may carry more. When a parameter
        // is repeated, one equal value is enough, and a fault without pairs matches at once.
        const bool queryMatches = std::all_of(it->query.cbegin(), it->query.cend(), [&](const auto &pair) {
            const auto [first, last] = params.equal_range(pair.first.toStdString());
            return std::any_of(first, last, [&](const auto &param) {
                return QString::fromStdString(param.second) == pair.second;
            });
        });
        if (!queryMatches)
            continue;
        // Copied before the erase, which would invalidate the iterator. With times at 2, the first
        // match leaves 1 and the second reaches 0 and removes the fault; the default of -1 is
        // never counted down.
        Fault match = *it;
        if (it->times > 0 && --it->times == 0)
            m_faults.erase(it);
        return match;
    }
    return std::nullopt;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace devserver
