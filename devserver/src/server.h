#pragma once

#include "auth.h"
#include "faults.h"
#include "journal.h"
#include "options.h"
#include "store.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace devserver {

struct Reply {
    Reply(int status = 200, QJsonValue body = {})
        : status(status)
        , body(std::move(body)) {}
    int status;
    QJsonValue body;
    QString allow; // for 405 answers
};

class DevServer {
public:
    explicit DevServer(const Options &options);
    ~DevServer();

    // Opens the database (seeding it when new), prepares TLS and binds the port.
    bool prepare(std::string &error);
    // Prints the listening line and serves until stop().
    int run();
    void stop();

private:
    struct Route;
    void dispatch(const httplib::Request &req, httplib::Response &res);
    Reply handle(const httplib::Request &req, const std::string &path);
    Reply handleAdmin(const httplib::Request &req, const std::string &path);
    Reply handleSync(const Caller &caller, const QJsonObject &body);

    Options m_options;
    Store m_store;
    std::unique_ptr<Auth> m_auth;
    Faults m_faults;
    Journal m_journal;
    std::unique_ptr<QTemporaryDir> m_tlsFolder; // for TLS files of a :memory: server
    std::unique_ptr<httplib::Server> m_http;
    int m_port = 0;
    std::atomic<bool> m_listening = false;
    std::atomic<bool> m_stopRequested = false;
};

} // namespace devserver
