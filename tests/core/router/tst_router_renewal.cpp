// The router's redirect renews an expired session through the SessionRenewal it was given, and
// never through a renewal that is gone.
#include "core/router/app_router.h"
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "core/security/session_renewal.h"
#include "core/utils/iso8601.h"
#include "memory_secret_store.h"
#include "test_support.h"

#include <QTest>

using namespace TestSupport;
using Renewal = SessionRenewal::Renewal;

namespace {
class ObjectRenewal : public QObject, public SessionRenewal {
public:
    Renewal answer = Renewal::renewed;
    int calls = 0;
    QCoro::Task<Renewal> renewSession() override {
        ++calls;
        co_return answer;
    }
};

// Without a QObject base nothing reports the end of this object, so it has to stay alive while the
// router may call it. The test keeps it on the stack until after the redirect.
class PlainRenewal : public SessionRenewal {
public:
    Renewal answer = Renewal::renewed;
    int calls = 0;
    QCoro::Task<Renewal> renewSession() override {
        ++calls;
        co_return answer;
    }
};
} // namespace

class TestRouterRenewal : public QObject {
    Q_OBJECT

private slots:
    void expiredSessionIsRenewedOrSignedOut_data() {
        QTest::addColumn<QString>("renewal");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("refreshStored");
        // The call count separates two ways to "/login": a renewal that was asked and refused (1),
        // and one that was never asked (0).
        QTest::addColumn<int>("calls");
        QTest::addColumn<QString>("redirect"); // empty: let through
        QTest::newRow("renewed") << "object" << int(Renewal::renewed) << true << 1 << "";
        QTest::newRow("refused") << "object" << int(Renewal::refused) << true << 1 << "/login";
        QTest::newRow("unreachable") << "object" << int(Renewal::unreachable) << true << 1 << "";
        QTest::newRow("no refresh token") << "object" << int(Renewal::renewed) << false << 0 << "/login";
        QTest::newRow("renewal destroyed") << "destroyed" << int(Renewal::renewed) << true << 0 << "/login";
        QTest::newRow("renewal not a QObject") << "plain" << int(Renewal::renewed) << true << 1 << "";
    }
    void expiredSessionIsRenewedOrSignedOut() {
        QFETCH(QString, renewal);
        QFETCH(int, answer);
        QFETCH(bool, refreshStored);
        QFETCH(int, calls);
        QFETCH(QString, redirect);
        // The storage takes ownership of the store. This raw pointer stays usable for planting
        // values as long as the storage lives.
        auto *store = new MemorySecretStore;
        SecureStorageService storage{std::unique_ptr<SecretStore>(store)};
        SessionEventController events;
        AppRouter router(&storage, &events);
        store->values[SecureStorageService::kAccessToken] = "abc";
        // An expiry five seconds in the past makes the stored access token expired by the time
        // redirect() runs.
        store->values[SecureStorageService::kAccessTokenExpiry] =
            Iso8601::format(QDateTime::currentDateTimeUtc().addSecs(-5));
        if (refreshStored)
            store->values[SecureStorageService::kRefreshToken] = "refresh";

        auto object = std::make_unique<ObjectRenewal>();
        PlainRenewal plain;
        object->answer = plain.answer = Renewal(answer);
        if (renewal == QLatin1String("plain"))
            router.setSessionRenewal(&plain);
        else
            router.setSessionRenewal(object.get());
        // The object dies after it was handed over and before the redirect, so the router must
        // notice this by itself.
        if (renewal == QLatin1String("destroyed"))
            object.reset();

        const std::optional<QString> decided = finish(router.redirect(QStringLiteral("/clients")));
        // No redirect and an empty string compare as equal here, which is how an empty column
        // means "let through".
        QCOMPARE(decided.value_or(QString()), redirect);
        // After reset() there is no counter left to read, so a destroyed renewal counts as 0
        // calls.
        QCOMPARE(renewal == QLatin1String("plain") ? plain.calls : object ? object->calls : 0, calls);
    }
};

TALLYVANE_TEST_MAIN(TestRouterRenewal)
#include "tst_router_renewal.moc"
