#pragma once

#include <QString>
#include <optional>
#include <type_traits>
#include <variant>

// The failure kinds that repositories hand to the screens instead of raising errors.
struct NetworkFailure {
    QString message = QStringLiteral("No internet connection");
    bool operator==(const NetworkFailure &) const = default;
};
struct ServerFailure {
    QString message = QStringLiteral("Server error");
    std::optional<int> statusCode;
    bool operator==(const ServerFailure &) const = default;
};
struct AuthFailure {
    QString message = QStringLiteral("Unauthorized");
    bool operator==(const AuthFailure &) const = default;
};
struct SessionTakenFailure {
    std::optional<QString> message;
    bool operator==(const SessionTakenFailure &) const = default;
};
struct UnknownFailure {
    QString message;
    bool operator==(const UnknownFailure &) const = default;
};

// One of the five failure kinds, with value semantics. Branch on it with when(), which takes
// one handler per kind; leaving a kind out does not compile.
class Failure {
public:
    using Value =
        std::variant<NetworkFailure, ServerFailure, AuthFailure, SessionTakenFailure, UnknownFailure>;

    Failure(NetworkFailure f)
        : m_value(std::move(f)) {}
    Failure(ServerFailure f)
        : m_value(std::move(f)) {}
    Failure(AuthFailure f)
        : m_value(std::move(f)) {}
    Failure(SessionTakenFailure f)
        : m_value(std::move(f)) {}
    Failure(UnknownFailure f)
        : m_value(std::move(f)) {}

    static Failure network(QString message = QStringLiteral("No internet connection")) {
        return NetworkFailure{std::move(message)};
    }
    static Failure server(QString message, std::optional<int> statusCode) {
        return ServerFailure{std::move(message), statusCode};
    }
    static Failure auth(QString message = QStringLiteral("Unauthorized")) {
        return AuthFailure{std::move(message)};
    }
    static Failure sessionTaken(std::optional<QString> message = std::nullopt) {
        return SessionTakenFailure{std::move(message)};
    }
    static Failure unknown(QString message) { return UnknownFailure{std::move(message)}; }

    template <typename OnNetwork, typename OnServer, typename OnAuth, typename OnSessionTaken,
              typename OnUnknown>
    auto when(OnNetwork onNetwork, OnServer onServer, OnAuth onAuth, OnSessionTaken onSessionTaken,
              OnUnknown onUnknown) const {
        struct Handlers : OnNetwork, OnServer, OnAuth, OnSessionTaken, OnUnknown {
            using OnNetwork::operator(), OnServer::operator(), OnAuth::operator(),
                OnSessionTaken::operator(), OnUnknown::operator();
        };
        return std::visit(Handlers{onNetwork, onServer, onAuth, onSessionTaken, onUnknown}, m_value);
    }

    template <typename Kind>
    bool is() const {
        return std::holds_alternative<Kind>(m_value);
    }
    template <typename Kind>
    const Kind *as() const {
        return std::get_if<Kind>(&m_value);
    }
    const Value &value() const { return m_value; }
    // The kind's name: "network", "server", "auth", "sessionTaken" or "unknown".
    QString kindName() const;
    // The message every kind carries (empty for a session refusal without message).
    QString message() const;

    // "Failure.server(message: Server error, statusCode: 503)"; an absent field reads "null".
    QString toString() const;

    bool operator==(const Failure &) const = default;

private:
    Value m_value;
};

size_t qHash(const Failure &failure, size_t seed = 0);
