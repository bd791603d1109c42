#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

// One injected misbehaviour, matched against each request before it is handled.
struct Fault {
    int id = 0;
    QString path; // empty: every path; otherwise the path itself and everything below it
    bool exact = false;
    QString method; // empty: every method
    int delayMs = 0;
    bool drop = false;
    // The request is handled as usual (a create is committed), then the connection is closed
    // without the answer.
    bool commitThenDrop = false;
    // The request is handled as usual (a create is committed), then its own answer is cut after
    // this many bytes of the body, the whole length announced.
    std::optional<qint64> commitThenTruncate;
    std::optional<int> status;
    std::optional<QByteArray> body;
    QString contentType = QStringLiteral("application/json");
    int times = -1; // -1: until cleared
    // Query parameters the request must carry ("page=3&limit=20"); empty: any query.
    QList<std::pair<QString, QString>> query;
    // Lists answer as if "page" had not been sent (a back end that does not page).
    bool ignorePage = false;
    // Lists answer every page with the first page's records under ids of that page's own (a back
    // end whose pages never end).
    bool endlessPages = false;
    // How the fault's own answer (status/body) travels: `padBytes` blanks after the body (made
    // while sending, never held), announced with Content-Length unless `announceLength` is
    // false (then chunked); in pieces of `pieceBytes` with `pieceDelayMs` between them (a
    // trickle); and cut after `truncateAt` bytes of the body, the connection closed although
    // the whole length was announced.
    qint64 padBytes = 0;
    bool announceLength = true;
    int pieceBytes = 0; // 0: as fast as the socket takes it
    int pieceDelayMs = 0;
    std::optional<qint64> truncateAt;

    // True when the answer needs more than a plain body of its own.
    bool streamed() const { return padBytes > 0 || !announceLength || pieceBytes > 0 || truncateAt; }

    QJsonObject toJson() const;
};

class Faults {
public:
    // Reads a fault from the admin request; on a bad field returns nothing and sets `problem`.
    static std::optional<Fault> parse(const QJsonObject &object, QString &problem);

    int add(Fault fault);
    int clear();
    QJsonArray list() const;
    // The first fault matching the request, counting one use of it.
    std::optional<Fault> take(const std::string &method, const std::string &path,
                              const std::multimap<std::string, std::string> &params = {});

private:
    mutable std::mutex m_mutex;
    std::vector<Fault> m_faults;
    int m_nextId = 1;
};

} // namespace devserver
