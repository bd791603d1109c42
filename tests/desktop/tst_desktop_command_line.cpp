// The command line and the environment: which back end a run talks to (command line, then
// TALLYVANE_SERVER, then the build setting) and which addresses are refused; routes from outside;
// the session's back end recorded with the tokens; the program's own exits (help, version, status 2).
#include "core/config/app_config.h"
#include "core/config/server_address.h"
#include "core/router/external_route.h"
#include "core/security/secure_storage_service.h"
#include "core/security/token_server_binding.h"
#include "memory_preference_store.h"
#include "memory_secret_store.h"
#include "test_support.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace {
using Opt = std::optional<QString>;
const Opt none = std::nullopt;
} // namespace

class TestDesktopCommandLine : public QObject {
    Q_OBJECT

private slots:
    void serverChoice_data() {
        QTest::addColumn<Opt>("commandLine");
        QTest::addColumn<Opt>("environment");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("address"); // empty: refused
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("refusal"); // part of the error line

        const QString prod = QStringLiteral("https://api.tallyvane.app");
        const Opt a = QStringLiteral("https://a.example.com");
        const Opt b = QStringLiteral("https://b.example.com:8443/api/");
        // Precedence.
        QTest::newRow("build only") << none << none << prod << prod << "build setting"
                                    << "";
        QTest::newRow("environment over build") << none << a << prod << *a << "TALLYVANE_SERVER"
                                                << "";
        QTest::newRow("command line over environment") << b << a << prod << "https://b.example.com:8443/api"
                                                       << "--server"
                                                       << "";
        QTest::newRow("empty environment is unset")
            << none << Opt(QString()) << prod << prod << "build setting"
            << "";
        QTest::newRow("blank environment is unset") << none << Opt(" ") << prod << prod << "build setting"
                                                    << "";
        // A refused address stops; the next source is never tried instead.
        QTest::newRow("refused command line, good environment")
            << Opt("http://a.example.com") << a << prod << ""
            << "--server"
            << "plain http";
        QTest::newRow("refused environment, good build") << none << Opt("ftp://a.example.com") << prod << ""
                                                         << "TALLYVANE_SERVER"
                                                         << "only https";
        QTest::newRow("empty command line") << Opt(QString()) << a << prod << ""
                                            << "--server"
                                            << "empty";
        // The rules of an address.
        QTest::newRow("http to localhost")
            << Opt("http://localhost:8787") << none << prod << "http://localhost:8787"
            << "--server"
            << "";
        QTest::newRow("http to 127.0.0.1")
            << Opt("http://127.0.0.1:8787/") << none << prod << "http://127.0.0.1:8787"
            << "--server"
            << "";
        QTest::newRow("http to ::1") << Opt("http://[::1]:8787") << none << prod << "http://[::1]:8787"
                                     << "--server"
                                     << "";
        QTest::newRow("upper-case scheme and host")
            << Opt("HTTPS://API.Example.COM") << none << prod << "https://api.example.com"
            << "--server"
            << "";
        QTest::newRow("http to a LAN address") << Opt("http://192.168.1.10") << none << prod << ""
                                               << "--server"
                                               << "plain http";
        QTest::newRow("http to a host named like loopback")
            << Opt("http://localhost.evil.example") << none << prod << ""
            << "--server"
            << "plain http";
        QTest::newRow("no scheme") << Opt("api.example.com") << none << prod << ""
                                   << "--server"
                                   << "not a valid URL";
        QTest::newRow("no host") << Opt("https:///v1") << none << prod << ""
                                 << "--server"
                                 << "";
        QTest::newRow("user and password") << Opt("https://me:secret@api.example.com") << none << prod << ""
                                           << "--server"
                                           << "user name or password";
        QTest::newRow("query") << Opt("https://api.example.com/?x=1") << none << prod << ""
                               << "--server"
                               << "query";
        QTest::newRow("fragment") << Opt("https://api.example.com/#x") << none << prod << ""
                                  << "--server"
                                  << "fragment";
        QTest::newRow("blank inside") << Opt("https://api.exa mple.com") << none << prod << ""
                                      << "--server"
                                      << "blanks";
        QTest::newRow("line feed inside") << Opt("https://api.example.com\nX: y") << none << prod << ""
                                          << "--server"
                                          << "blanks";
        QTest::newRow("javascript") << Opt("javascript:alert(1)") << none << prod << ""
                                    << "--server"
                                    << "only https";
        QTest::newRow("refused build setting")
            << none << none << QStringLiteral("http://api.example.com") << ""
            << "build setting"
            << "plain http";
    }
    void serverChoice() {
        QFETCH(Opt, commandLine);
        QFETCH(Opt, environment);
        QFETCH(QString, build);
        QFETCH(QString, address);
        QFETCH(QString, source);
        QFETCH(QString, refusal);
        const ServerAddressChoice choice = ServerAddress::choose(commandLine, environment, build);
        QCOMPARE(choice.source, source);
        QCOMPARE(choice.address, address);
        QCOMPARE(choice.ok(), !address.isEmpty());
        if (!choice.ok()) {
            QVERIFY2(choice.error.startsWith(QLatin1String("tallyvane: the server address from ") + source),
                     qPrintable(choice.error));
            QVERIFY2(choice.error.contains(refusal), qPrintable(choice.error));
            QVERIFY(!choice.error.contains(QLatin1Char('\n')));
            // What came from outside is not echoed.
            if (commandLine)
                QVERIFY(commandLine->isEmpty() || !choice.error.contains(*commandLine));
        }
    }

    void hostForPeople_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::newRow("plain") << "https://api.example.com/base"
                               << "api.example.com";
        QTest::newRow("port") << "http://127.0.0.1:8787"
                              << "127.0.0.1:8787";
        // One script: as written, whatever the top-level domain.
        QTest::newRow("Arabic") << "https://مثال.السعودية"
                                << "مثال.السعودية";
        QTest::newRow("Arabic from punycode") << "https://xn--mgbh0fb.xn--mgberp4a5d4ar"
                                              << "مثال.السعودية";
        QTest::newRow("Latin with accents") << "https://bücher.example:8443"
                                            << "bücher.example:8443";
        QTest::newRow("Han with kana") << "https://例えば.jp"
                                       << "例えば.jp";
        QTest::newRow("Arabic label, Latin domain") << "https://بنك.example"
                                                    << "بنك.example";
        QTest::newRow("Cyrillic") << "https://пример.рф"
                                  << "пример.рф";
        // Mixed scripts: punycode, from either spelling.
        QTest::newRow("Cyrillic a in Latin") << "https://\u0430pple.com"
                                             << "xn--pple-43d.com";
        QTest::newRow("Cyrillic a, punycode given") << "https://xn--pple-43d.com:444"
                                                    << "xn--pple-43d.com:444";

        QTest::newRow("Greek omicron") << "https://g\u03bfogle.com"
                                       << "xn--gogle-rce.com";
    }
    void hostForPeople() {
        QFETCH(QString, address);
        QFETCH(QString, host);
        const ServerAddress::Checked checked = ServerAddress::check(address);
        QVERIFY2(checked.refusal.isEmpty(), qPrintable(checked.refusal));
        QCOMPARE(ServerAddress::hostOf(checked.address), host);
    }

    void runAddressReachesTheClient() {
        const QString build = AppConfig::buildApiBaseUrl();
        AppConfig::setRunApiBaseUrl(QStringLiteral("https://own.example.com"));
        QCOMPARE(AppConfig::apiBaseUrl(), QStringLiteral("https://own.example.com"));
        QCOMPARE(ApiServiceAddress(), QStringLiteral("https://own.example.com/v1"));
        AppConfig::setRunApiBaseUrl(QString());
        QCOMPARE(AppConfig::apiBaseUrl(), build);
    }

    void externalRoute_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("route"); // empty: refused
        QTest::newRow("route") << "/journal-entries/add"
                               << "/journal-entries/add";
        QTest::newRow("link") << "tallyvane:/client-details/1001"
                              << "/client-details/1001";
        QTest::newRow("link, scheme in capitals") << "TALLYVANE:/clients"
                                                  << "/clients";
        QTest::newRow("unknown route passes to the router") << "/no-such-screen"
                                                            << "/no-such-screen";
        QTest::newRow("id with dash and dot") << "/invoice-details/INV-2026.001"
                                              << "/invoice-details/INV-2026.001";
        QTest::newRow("host in the link") << "tallyvane://evil.example/clients"
                                          << "";
        QTest::newRow("empty host in the link") << "tallyvane:///clients"
                                                << "";
        QTest::newRow("other scheme") << "https://evil.example/clients"
                                      << "";
        QTest::newRow("scheme without slash") << "tallyvane:clients"
                                              << "";
        QTest::newRow("relative") << "clients"
                                  << "";
        QTest::newRow("double slash") << "//evil.example/clients"
                                      << "";
        QTest::newRow("dot dot") << "/client-details/../login"
                                 << "";
        QTest::newRow("dot") << "/./clients"
                             << "";
        QTest::newRow("empty segment") << "/client-details//1001"
                                       << "";
        QTest::newRow("trailing slash") << "/clients/"
                                        << "";
        QTest::newRow("query") << "/clients?x=1"
                               << "";
        QTest::newRow("fragment") << "/clients#x"
                                  << "";
        QTest::newRow("percent") << "/client-details/%2e%2e"
                                 << "";
        QTest::newRow("backslash") << "/client-details\\1001"
                                   << "";
        QTest::newRow("blank") << "/client details"
                               << "";
        QTest::newRow("markup") << "/client-details/<b>1</b>"
                                << "";
        QTest::newRow("non-ASCII") << "/client-details/١٠٠١"
                                   << "";
        QTest::newRow("too many segments") << "/a/b/c/d/e"
                                           << "";
        QTest::newRow("too long") << "/" + QString(300, QLatin1Char('a')) << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void externalRoute() {
        QFETCH(QString, text);
        QFETCH(QString, route);
        const std::optional<QString> parsed = ExternalRoute::parse(text);
        QCOMPARE(parsed.value_or(QString()), route);
    }

    // The recorded home back end decides which keys a start reads; no start erases a session.
    void sessionBinding_data() {
        QTest::addColumn<Opt>("recorded");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("failReads");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("homeTokenSeen");
        QTest::addColumn<QString>("recordedAfter");
        const QString build = QStringLiteral("https://build.example.com/v1");
        const QString other = QStringLiteral("https://other.example.com/v1");
        using O = TokenServerBinding::Outcome;
        QTest::newRow("same back end") << Opt(build) << build << false << int(O::Home) << true << build;
        QTest::newRow("nothing recorded, build's back end")
            << none << build << false << int(O::Home) << true << build;
        QTest::newRow("nothing recorded, another back end")
            << none << other << false << int(O::Scoped) << false << build;
        QTest::newRow("recorded another back end")
            << Opt(other) << build << false << int(O::Scoped) << false << other;
        QTest::newRow("store unreadable: the start stops")
            << Opt(build) << other << true << int(O::Unreadable) << false << build;
    }
    void sessionBinding() {
        QFETCH(Opt, recorded);
        QFETCH(QString, server);
        QFETCH(bool, failReads);
        QFETCH(int, outcome);
        QFETCH(bool, homeTokenSeen);
        QFETCH(QString, recordedAfter);
        auto *secrets = new MemorySecretStore;
        SecureStorageService storage{std::unique_ptr<SecretStore>(secrets)};
        TestSupport::finish(storage.saveAccessToken(QStringLiteral("token-of-the-home-server")));
        secrets->failReads = failReads;
        MemoryPreferenceStore preferences;
        if (recorded)
            preferences.values.insert(QString::fromLatin1(TokenServerBinding::kPreferenceKey), *recorded);
        const auto result = TestSupport::finish(TokenServerBinding::reconcile(
            &preferences, &storage, server, QStringLiteral("https://build.example.com/v1")));
        QCOMPARE(int(result), outcome);
        QCOMPARE(secrets->removeCalls, 0);
        QCOMPARE(secrets->values.value(QStringLiteral("access_token")),
                 QStringLiteral("token-of-the-home-server"));
        QCOMPARE(preferences.values.value(QString::fromLatin1(TokenServerBinding::kPreferenceKey)),
                 recordedAfter);
        if (failReads)
            return;
        const std::optional<QString> seen = TestSupport::finish(storage.getAccessToken());
        QCOMPARE(seen.has_value(), homeTokenSeen);
    }

    void unreadablePreferencesStopTheStart() {
        auto *secrets = new MemorySecretStore;
        SecureStorageService storage{std::unique_ptr<SecretStore>(secrets)};
        TestSupport::finish(storage.saveAccessToken(QStringLiteral("t")));
        MemoryPreferenceStore preferences;
        preferences.failReads = true;
        const int reads = secrets->readCalls;
        const auto result = TestSupport::finish(TokenServerBinding::reconcile(
            &preferences, &storage, QStringLiteral("https://a/v1"), QStringLiteral("https://a/v1")));
        QCOMPARE(result, TokenServerBinding::Outcome::Unreadable);
        QCOMPARE(secrets->readCalls, reads);
        QCOMPARE(secrets->values.keys(), QStringList{QStringLiteral("access_token")});
    }

    // The program itself: help and version print and exit 0; refusals print one line and exit 2
    // before any window or bus is touched.
    void program_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("environment"); // TALLYVANE_SERVER; "-" for unset
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << "-" << 0 << "--server <URL>"
                              << "";
        QTest::newRow("help lists --open") << QStringList{"-h"} << "-" << 0 << "--open <ROUTE>"
                                           << "";
        QTest::newRow("help-all") << QStringList{"--help-all"} << "-" << 0 << "--server <URL>"
                                  << "";
        QTest::newRow("version") << QStringList{"--version"} << "-" << 0
                                 << "tallyvane " TALLYVANE_TEST_VERSION << "";
        QTest::newRow("plain http elsewhere")
            << QStringList{"--server", "http://api.example.com"} << "-" << 2 << ""
            << "from --server is refused: plain http";
        QTest::newRow("malformed") << QStringList{"--server", "not a url"} << "-" << 2 << ""
                                   << "from --server is refused";
        QTest::newRow("refused environment") << QStringList{} << "ftp://files.example.com" << 2 << ""
                                             << "from TALLYVANE_SERVER is refused";
        // A good --server wins over a refused environment: the start gets as far as the route.
        QTest::newRow("command line first")
            << QStringList{"--server", "https://ok.example.com", "--open", "//evil"}
            << "http://evil.example.com" << 2 << ""
            << "the route is refused";
        QTest::newRow("link with a host") << QStringList{"tallyvane://evil.example/clients"} << "-" << 2 << ""
                                          << "the route is refused";
        QTest::newRow("link without the scheme") << QStringList{"/clients"} << "-" << 2 << ""
                                                 << "the route is refused";
        QTest::newRow("two routes") << QStringList{"--open", "/clients", "tallyvane:/invoices"} << "-" << 2
                                    << ""
                                    << "give one route";
        QTest::newRow("unknown option") << QStringList{"--serve", "x"} << "-" << 2 << ""
                                        << "Unknown option";
        QTest::newRow("missing value") << QStringList{"--server"} << "-" << 2 << ""
                                       << "Missing value";
    }
    void program() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environment);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("TALLYVANE_SERVER"));
        if (environment != QLatin1String("-"))
            env.insert(QStringLiteral("TALLYVANE_SERVER"), environment);
        // Nothing here may reach a window or the session bus.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TALLYVANE_EXECUTABLE), arguments);
        QVERIFY(process.waitForFinished(20000));
        const QString stdOut = QString::fromUtf8(process.readAllStandardOutput());
        const QString stdErr = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == status, qPrintable(stdErr));
        if (!out.isEmpty())
            QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
        if (status == 2) {
            QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
            QCOMPARE(stdErr.count(QLatin1Char('\n')), 1);
            QVERIFY(stdOut.isEmpty());
        } else {
            QVERIFY2(stdErr.isEmpty(), qPrintable(stdErr));
        }
    }

private:
    static QString ApiServiceAddress();
};

#include "data/services/api_service.h"

QString TestDesktopCommandLine::ApiServiceAddress() {
    return ApiService::addressFor(QString());
}

TALLYVANE_TEST_MAIN(TestDesktopCommandLine)
#include "tst_desktop_command_line.moc"
