#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace devserver {

// How long and how much one connection may take before it is closed or refused. A worker
// serves one connection at a time, so these bound how long a silent or slow peer can keep
// one busy, and the pool bounds how many can be busy at once.
struct TransportLimits {
    std::chrono::milliseconds idle{5000};    // waiting for the first byte of a request
    std::chrono::milliseconds headers{5000}; // request line and headers, from their first byte
    std::chrono::milliseconds read{5000};    // each wait for more of a body
    std::chrono::milliseconds body{30000};   // a whole body
    std::chrono::milliseconds write{5000};   // each wait to send more of an answer
    size_t maxHeaderBytes = 64 * 1024;       // request line and headers; beyond: 431
    size_t maxRequestsPerConnection = 100;
    size_t workers = 512; // connections served at once
    size_t queued = 64;   // accepted connections waiting for a worker; beyond: 503 and closed
    int backlog = 512;    // connections the kernel holds before they are accepted
};

// Why the current request could not be read (for the answer the error handler gives).
enum class RequestFault { None, HeadersTooLarge, HeadersTooSlow };

// Valid on the worker serving a request: what went wrong reading it, and a way to close its
// connection at once without answering.
RequestFault currentRequestFault();
void dropCurrentConnection();

// A pool that starts workers as connections arrive, up to `workers`, and keeps at most
// `queued` accepted connections waiting; a connection beyond that is turned away at once.
class ConnectionPool : public httplib::TaskQueue {
public:
    ConnectionPool(size_t workers, size_t queued);
    ~ConnectionPool() override;

    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

    // True while the pool runs a connection only to turn it away.
    static bool refusing();

private:
    void work();

    const size_t m_maxWorkers;
    const size_t m_maxQueued;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_idle = 0;
    bool m_shutdown = false;
};

// The HTTP(S) server with the limits above: each connection is read through a stream that
// enforces the deadlines and the header cap, instead of the transport's own.
class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(TransportLimits limits);
    // After bind: lets the kernel hold more pending connections than the transport asks for.
    void widenBacklog();

private:
    bool process_and_close_socket(socket_t sock) override;
    const TransportLimits m_limits;
};

class GuardedTlsServer : public httplib::SSLServer {
public:
    GuardedTlsServer(TransportLimits limits, const char *certificatePath, const char *keyPath);
    void widenBacklog();

private:
    bool process_and_close_socket(socket_t sock) override;
    const TransportLimits m_limits;
};

} // namespace devserver
