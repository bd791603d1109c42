/*
 * Serves HTTP and HTTPS connections through cpp-httplib under limits on time, size and number. An
 * accepted socket reaches ConnectionPool as a job, which goes to a worker, waits in the queue or
 * is run at once to be refused. The job ends in serveConnection, which does any TLS handshake,
 * runs request after request over one GuardedStream and closes the socket. The stream moves from
 * idle to headers to body for each request and notes why one could not be read. Thread-local state
 * lets code running inside a request ask for that reason or drop the connection. Waiting ends
 * early once the listening socket is invalid.
 */
#include "transport.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devserver {

namespace {

using Clock = std::chrono::steady_clock;

thread_local bool t_refusing = false;

// Waits until the socket is ready for `events`, at most until `deadline`, in short slices
// so that a stopping server is noticed.
bool waitFor(int sock, short events, Clock::time_point deadline, const std::atomic<socket_t> &listening) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || listening == INVALID_SOCKET)
            return false;
        pollfd p{sock, events, 0};
        // A slice lasts at most 250 ms: with 600 ms left the loop polls for 250, 250 and about 100
        // ms, looking at the listening socket before each. A slice that ends with nothing, or an
        // interrupted poll, goes round again.
        const int n = ::poll(&p, 1, int(std::min<long long>(left.count(), 250)));
        if (n > 0)
            return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

// Reads this side's address when local is set, the peer's otherwise. If the lookup fails, ip and
// port keep what the caller put in them; for a family other than IPv4 and IPv6, ip becomes empty
// and port stays.
void peerAddress(int sock, bool local, std::string &ip, int &port) {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    const int rc = local ? ::getsockname(sock, reinterpret_cast<sockaddr *>(&address), &length)
                         : ::getpeername(sock, reinterpret_cast<sockaddr *>(&address), &length);
    if (rc != 0)
        return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(&address);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
        port = ntohs(in->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(&address);
        ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof(text));
        port = ntohs(in6->sin6_port);
    }
    ip = text;
}

// Builds a whole answer without the library's request handling. The texts go into the JSON
// unescaped, so they must hold no quotes, backslashes or control characters.
std::string cannedAnswer(int status, const char *reason, const char *code, const char *message) {
    const std::string body = std::string(R"({"error":")") + code + R"(","message":")" + message + R"("})";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// One connection, plain or TLS, read with the limits: the request line and headers count
// against a byte cap and one deadline; the wait for a request and each wait for body bytes
// have their own.
class GuardedStream : public httplib::Stream {
public:
    GuardedStream(int sock, SSL *ssl, const TransportLimits &limits, const std::atomic<socket_t> &listening)
        : m_sock(sock)
        , m_ssl(ssl)
        , m_limits(limits)
        , m_listening(listening)
        , m_buffer(16 * 1024) {}

    // Must run before each request on the connection. It restarts the idle clock and clears what
    // the last request left, but not the read buffer: bytes of a next request that arrived
    // together with the previous one are kept there and read first.
    void beginRequest() {
        m_phase = Phase::Idle;
        m_deadline = Clock::now() + m_limits.idle;
        m_headerBytes = 0;
        m_endMatch = 0;
        m_fault = RequestFault::None;
        m_written = 0;
    }
    RequestFault fault() const { return m_fault; }
    size_t written() const { return m_written; }
    bool dropped() const { return m_dropped; }
    void drop() {
        m_dropped = true;
        ::shutdown(m_sock, SHUT_RDWR);
    }

    bool is_readable() const override {
        // Bytes already taken from the socket, whether in the buffer or inside OpenSSL, do not
        // make poll report it readable, so they are looked at before waiting.
        return m_begin < m_end || (m_ssl && SSL_pending(m_ssl) > 0) ||
               waitFor(m_sock, POLLIN, Clock::now() + m_limits.read, m_listening);
    }
    bool is_writable() const override {
        return !m_dropped && waitFor(m_sock, POLLOUT, Clock::now() + m_limits.write, m_listening);
    }

    ssize_t read(char *ptr, size_t size) override {
        if (m_dropped)
            return -1;
        if (m_begin == m_end) {
            const ssize_t n = fill();
            if (n <= 0)
                return n;
        }
        // The first byte of a request ends the idle wait and starts the headers' clock. That
        // deadline is set once and not moved by later bytes, so sending one byte now and then does
        // not prolong it.
        if (m_phase == Phase::Idle) {
            m_phase = Phase::Headers;
            m_deadline = Clock::now() + m_limits.headers;
        }
        if (m_phase == Phase::Body) {
            const size_t n = std::min(size, m_end - m_begin);
            std::memcpy(ptr, m_buffer.data() + m_begin, n);
            m_begin += n;
            return ssize_t(n);
        }
        // Headers: hand them out up to the blank line, counting them against the cap.
        size_t n = 0;
        while (n < size && m_begin < m_end) {
            // The check comes before a byte is taken, so with a cap of 65536 a header block of
            // exactly that size still passes and byte 65537 sets the fault. Bytes already copied
            // are returned first; the next call then fails.
            if (m_headerBytes >= m_limits.maxHeaderBytes) {
                m_fault = RequestFault::HeadersTooLarge;
                return n > 0 ? ssize_t(n) : -1;
            }
            const char c = m_buffer[m_begin++];
            ptr[n++] = c;
            ++m_headerBytes;
            // The headers end with an empty line: "\n" then "\r\n".
            if (c == '\n')
                m_endMatch = m_endMatch == 2 ? 3 : 1;
            else
                m_endMatch = c == '\r' && m_endMatch == 1 ? 2 : 0;
            // For \r\n\r\n the state goes 0, 1, 2, 3. The loop stops right here, so body bytes
            // that came along with the headers stay in the buffer for the next read and do not
            // count against the cap.
            if (m_endMatch == 3) {
                m_phase = Phase::Body;
                m_bodyDeadline = Clock::now() + m_limits.body;
                break;
            }
        }
        return ssize_t(n);
    }

    ssize_t write(const char *ptr, size_t size) override {
        if (m_dropped)
            return -1;
        size_t sent = 0;
        while (sent < size) {
            // Taken anew on every turn, so the limit applies to each wait for room and not to the
            // whole block: a large answer may take longer as long as the peer keeps reading.
            const Clock::time_point deadline = Clock::now() + m_limits.write;
            if (m_ssl) {
                // After a want-read or want-write result OpenSSL expects the same write to be
                // repeated. sent has not moved then, so the next turn passes the same pointer and
                // length. The length is capped at 1 GiB to fit the int parameter.
                const int n = SSL_write(m_ssl, ptr + sent, int(std::min<size_t>(size - sent, 1 << 30)));
                if (n > 0) {
                    sent += size_t(n);
                    continue;
                }
                const int error = SSL_get_error(m_ssl, n);
                if (!((error == SSL_ERROR_WANT_WRITE && waitFor(m_sock, POLLOUT, deadline, m_listening)) ||
                      (error == SSL_ERROR_WANT_READ && waitFor(m_sock, POLLIN, deadline, m_listening))))
                    return -1;
            } else {
                const ssize_t n = ::send(m_sock, ptr + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    sent += size_t(n);
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                if (!(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                      waitFor(m_sock, POLLOUT, deadline, m_listening)))
                    return -1;
            }
        }
        m_written += size;
        return ssize_t(size);
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override {
        peerAddress(m_sock, false, ip, port);
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override {
        peerAddress(m_sock, true, ip, port);
    }
    socket_t socket() const override { return m_sock; }

private:
    enum class Phase { Idle, Headers, Body };

    Clock::time_point readDeadline() const {
        // A body has two limits: with the defaults a wait lasts 5 s, but 28 s into the body only
        // the 2 s up to the 30 s mark remain.
        if (m_phase == Phase::Body)
            return std::min(Clock::now() + m_limits.read, m_bodyDeadline);
        return m_deadline;
    }

    // Reads what has arrived into the buffer: >0 bytes, 0 at the end, -1 on error or time-out.
    ssize_t fill() {
        m_begin = m_end = 0;
        for (;;) {
            const Clock::time_point deadline = readDeadline();
            short waitEvents = POLLIN;
            if (m_ssl) {
                const int n = SSL_read(m_ssl, m_buffer.data(), int(m_buffer.size()));
                if (n > 0) {
                    m_end = size_t(n);
                    return n;
                }
                const int error = SSL_get_error(m_ssl, n);
                if (error == SSL_ERROR_ZERO_RETURN)
                    return 0;
                if (error == SSL_ERROR_WANT_WRITE)
                    waitEvents = POLLOUT;
                else if (error != SSL_ERROR_WANT_READ)
                    return -1;
            } else {
                const ssize_t n = ::recv(m_sock, m_buffer.data(), m_buffer.size(), MSG_DONTWAIT);
                if (n >= 0) {
                    m_end = size_t(n);
                    return n;
                }
                if (errno == EINTR)
                    continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK)
                    return -1;
            }
            if (!waitFor(m_sock, waitEvents, deadline, m_listening)) {
                if (m_phase == Phase::Headers)
                    m_fault = RequestFault::HeadersTooSlow;
                return -1;
            }
        }
    }

    const int m_sock;
    SSL *const m_ssl;
    const TransportLimits &m_limits;
    const std::atomic<socket_t> &m_listening;
    std::vector<char> m_buffer;
    size_t m_begin = 0;
    size_t m_end = 0;
    Phase m_phase = Phase::Idle;
    Clock::time_point m_deadline;
    Clock::time_point m_bodyDeadline;
    size_t m_headerBytes = 0;
    int m_endMatch = 0;
    RequestFault m_fault = RequestFault::None;
    size_t m_written = 0;
    bool m_dropped = false;
};

// The stream of the connection this worker is serving, null between connections. It points at a
// local of serveConnection, which clears it before that stream goes away.
thread_local GuardedStream *t_stream = nullptr;

using RequestRunner = std::function<bool(httplib::Stream &, bool closeConnection, bool &connectionClosed)>;

// The deadline covers the whole handshake, however many rounds it takes. On failure the error
// queue is cleared, because OpenSSL keeps it per thread and this worker goes on to serve other
// connections with it.
bool tlsHandshake(int sock, SSL *ssl, Clock::time_point deadline, const std::atomic<socket_t> &listening) {
    for (;;) {
        const int rc = SSL_accept(ssl);
        if (rc == 1)
            return true;
        const int error = SSL_get_error(ssl, rc);
        if (error == SSL_ERROR_WANT_READ && waitFor(sock, POLLIN, deadline, listening))
            continue;
        if (error == SSL_ERROR_WANT_WRITE && waitFor(sock, POLLOUT, deadline, listening))
            continue;
        ERR_clear_error();
        return false;
    }
}

// Reads what the peer still sends for a moment before closing, so that an answer written
// before all of a request was read reaches it instead of being cut off by a reset.
void lingeringClose(int sock, const TransportLimits &limits, const std::atomic<socket_t> &listening) {
    ::shutdown(sock, SHUT_WR);
    const Clock::time_point deadline = Clock::now() + std::min(limits.read, std::chrono::milliseconds(1000));
    char sink[4096];
    size_t drained = 0;
    while (drained < 1024 * 1024 && waitFor(sock, POLLIN, deadline, listening)) {
        const ssize_t n = ::recv(sock, sink, sizeof(sink), MSG_DONTWAIT);
        if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR)))
            break;
        drained += n > 0 ? size_t(n) : 0;
    }
}

// Takes over the socket and closes it on every path. It is made non-blocking first because the
// OpenSSL calls take no per-call flag, as recv and send do, and would otherwise block past the
// deadlines.
bool serveConnection(int sock, SSL_CTX *tls, const TransportLimits &limits,
                     const std::atomic<socket_t> &listening, const RequestRunner &run) {
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
    if (ConnectionPool::refusing()) {
        // The refusal runs in the thread that called enqueue, so it must not wait: a plain peer
        // gets one non-blocking send, while over TLS an answer would first need a handshake, so
        // the socket is just closed.
        if (!tls) {
            const std::string answer =
                cannedAnswer(503, "Service Unavailable", "service_unavailable", "The server is busy.");
            [[maybe_unused]] const ssize_t n =
                ::send(sock, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        ::close(sock);
        return false;
    }

    SSL *ssl = nullptr;
    if (tls) {
        ssl = SSL_new(tls);
        if (!ssl || SSL_set_fd(ssl, sock) != 1 ||
            !tlsHandshake(sock, ssl, Clock::now() + limits.idle + limits.headers, listening)) {
            SSL_free(ssl);
            ::close(sock);
            return false;
        }
    }

    bool ok = false;
    RequestFault fault = RequestFault::None;
    {
        GuardedStream stream(sock, ssl, limits, listening);
        t_stream = &stream;
        for (size_t count = 0; count < limits.maxRequestsPerConnection && listening != INVALID_SOCKET;
             ++count) {
            stream.beginRequest();
            bool closed = false;
            // The last allowed request is run with closeConnection set, so the library can
            // announce the close: with the default of 100, that is count 99.
            ok = run(stream, count + 1 == limits.maxRequestsPerConnection, closed);
            fault = stream.fault();
            if (fault == RequestFault::HeadersTooLarge && stream.written() == 0) {
                const std::string answer =
                    cannedAnswer(431, "Request Header Fields Too Large", "request_header_too_large",
                                 "The request line and headers are too large.");
                stream.write(answer.data(), answer.size());
            }
            if (!ok || closed || fault != RequestFault::None || stream.dropped())
                break;
        }
        t_stream = nullptr;
    }
    if (ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    if (fault == RequestFault::HeadersTooLarge)
        lingeringClose(sock, limits, listening);
    ::close(sock);
    return ok;
}

} // namespace

RequestFault currentRequestFault() {
    return t_stream ? t_stream->fault() : RequestFault::None;
}

void dropCurrentConnection() {
    if (t_stream)
        t_stream->drop();
}

ConnectionPool::ConnectionPool(size_t workers, size_t queued)
    : m_maxWorkers(std::max<size_t>(workers, 1))
    , m_maxQueued(queued) {}

ConnectionPool::~ConnectionPool() {
    shutdown();
}

bool ConnectionPool::refusing() {
    return t_refusing;
}

void ConnectionPool::enqueue(std::function<void()> fn) {
    std::unique_lock lock(m_mutex);
    if (!m_shutdown) {
        // Jobs in the queue may already be meant for idle workers that have not woken yet, so the
        // idle count must exceed them: with 2 idle and 2 jobs waiting, a third job needs a new
        // thread.
        if (m_idle > m_jobs.size()) {
            m_jobs.push_back(std::move(fn));
            m_wake.notify_one();
            return;
        }
        if (m_threads.size() < m_maxWorkers) {
            m_jobs.push_back(std::move(fn));
            m_threads.emplace_back([this] { work(); });
            return;
        }
        if (m_jobs.size() < m_maxQueued) {
            m_jobs.push_back(std::move(fn));
            return;
        }
    }
    lock.unlock();
    // Full: the connection is run at once only to be turned away.
    t_refusing = true;
    fn();
    t_refusing = false;
}

void ConnectionPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        m_shutdown = true;
        // The threads are moved out under the lock and joined without it, since each worker needs
        // the mutex to finish. A second call, such as the destructor's, finds the list empty.
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (std::thread &thread : threads)
        thread.join();
}

void ConnectionPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            ++m_idle;
            // After shutdown the wait returns at once, and the worker leaves only when the queue
            // is empty, so jobs accepted earlier are still run. The idle count and the queue
            // change under one lock, which keeps enqueue's comparison exact.
            m_wake.wait(lock, [this] { return m_shutdown || !m_jobs.empty(); });
            --m_idle;
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

namespace {
// The transport's default sets SO_REUSEPORT, with which a second server binds the same port and
// the kernel shares the requests between the two at random. SO_REUSEADDR alone still allows a
// restart over connections in TIME_WAIT, but a port another server listens on is refused.
void exclusivePort(socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}
} // namespace

GuardedServer::GuardedServer(TransportLimits limits)
    : m_limits(limits) {
    new_task_queue = [limits] { return new ConnectionPool(limits.workers, limits.queued); };
    set_socket_options(exclusivePort);
}

// Does nothing until a socket is bound. A second listen on a listening socket changes its backlog,
// which the kernel may still cap at its own maximum.
void GuardedServer::widenBacklog() {
    if (svr_sock_ != INVALID_SOCKET)
        ::listen(svr_sock_, m_limits.backlog);
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    return serveConnection(sock, nullptr, m_limits, svr_sock_,
                           [this](httplib::Stream &stream, bool closeConnection, bool &closed) {
                               return process_request(stream, closeConnection, closed, nullptr);
                           });
}

GuardedTlsServer::GuardedTlsServer(TransportLimits limits, const char *certificatePath, const char *keyPath)
    : httplib::SSLServer(certificatePath, keyPath)
    , m_limits(limits) {
    new_task_queue = [limits] { return new ConnectionPool(limits.workers, limits.queued); };
    set_socket_options(exclusivePort);
}

void GuardedTlsServer::widenBacklog() {
    if (svr_sock_ != INVALID_SOCKET)
        ::listen(svr_sock_, m_limits.backlog);
}

bool GuardedTlsServer::process_and_close_socket(socket_t sock) {
    return serveConnection(sock, ssl_context(), m_limits, svr_sock_,
                           [this](httplib::Stream &stream, bool closeConnection, bool &closed) {
                               return process_request(stream, closeConnection, closed, nullptr);
                           });
}

} // namespace devserver
