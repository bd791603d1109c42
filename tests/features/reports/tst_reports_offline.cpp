// The reports screen without the back end, in a real window (Xvfb) against the development back
// end over real sockets: once the invoices and payments lists have been loaded in full (so their
// rows are kept), a report whose load cannot reach the back end is computed from the kept rows,
// with the same figures as online and an "as of" line; with nothing kept, or a refusal with an
// answer, the error view stays; once the back end answers, a reload takes the back end's figures
// and the line goes. Pictures of the line in Arabic and English.
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "data/services/database_service.h"
#include "data/services/sync_service.h"
#include "devserver_process.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "features/payments/presentation/state/payments_list.h"
#include "features/reports/presentation/state/reports_state.h"
#include "presentation/bidi_text.h"

#include <QTemporaryDir>

using TestSupport::AppSetup;
using TestSupport::Running;

namespace {

// A connection closed without an answer, for every request to `path`.
QJsonObject unreachable(const QString &path) {
    return QJsonObject{{"path", path}, {"drop", true}};
}

// Loads a list in full and waits until its rows are kept.
template <typename List>
bool loadAndKeep() {
    List list;
    TestSupport::finish(list.reloadAndWait(), 30000);
    TestSupport::finish(list.pagesSettled(), 30000);
    TestSupport::finish(list.keepingSettled());
    return list.phase() == ScreenState::Ready && !list.offline();
}

} // namespace

class TestReportsOffline : public QObject {
    Q_OBJECT

    DevServerProcess m_server;

private slots:
    void initTestCase() {
        TallyvaneApp::loadFonts();
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
    }
    void init() { QVERIFY(m_server.clearFaults()); }
    void cleanup() {
        m_server.clearFaults();
        TestSupport::setLook(QStringLiteral("ar"), false);
    }

    void reportWithoutTheBackEnd_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("backEnd"); // "unreachable", "unreachable, nothing kept", "refuses"
        QTest::newRow("ar, unreachable") << "ar"
                                         << "unreachable";
        QTest::newRow("en, unreachable") << "en"
                                         << "unreachable";
        QTest::newRow("en, unreachable, nothing kept") << "en"
                                                       << "unreachable, nothing kept";
        QTest::newRow("en, refuses") << "en"
                                     << "refuses";
    }
    void reportWithoutTheBackEnd() {
        QFETCH(QString, language);
        QFETCH(QString, backEnd);
        TestSupport::setLook(language, false);
        Running r(
            AppSetup{.baseUrl = m_server.baseUrl(), .signInAs = QStringLiteral("demo"), .ownDatabase = true});
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        QTRY_VERIFY_WITH_TIMEOUT(!r.app->router()->busy() && r.location() == "/clients", 10000);
        r.waitForTransitions();

        const ReportPeriod month = ReportPeriod::of(ReportPeriod::ThisMonth, QDate::currentDate());
        QVariantMap online;
        QDateTime keptAt;
        if (backEnd != "unreachable, nothing kept") {
            QVERIFY(loadAndKeep<InvoicesList>());
            QVERIFY(loadAndKeep<PaymentsList>());
            ReportsState state;
            TestSupport::finish(state.reloadAndWait(), 30000);
            QCOMPARE(state.phase(), ScreenState::Ready);
            state.choose(month);
            TestSupport::finish(state.settled());
            online = state.report();
            QVERIFY(online.value("invoiceCount").toInt() > 0);
            // The older of the two kept lists.
            const QueueOwner owner =
                TestSupport::finish(r.registry->read(syncServiceProvider)->currentOwner());
            DatabaseService *database = r.registry->read(databaseServiceProvider);
            const std::optional<KeptList> invoices =
                TestSupport::finish(database->keptList(owner, "invoices"));
            const std::optional<KeptList> payments =
                TestSupport::finish(database->keptList(owner, "payments"));
            QVERIFY(invoices && payments);
            keptAt = std::min(invoices->loadedAt, payments->loadedAt);
        }
        if (backEnd == "refuses") {
            QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/invoices"}, {"status", 503}}));
        } else {
            QVERIFY(m_server.setFault(unreachable("/v1/invoices")));
            QVERIFY(m_server.setFault(unreachable("/v1/payments")));
        }

        r.app->router()->push("/reports");
        ReportsState *state = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (state = TestSupport::stateIn<ReportsState>(r.window()->contentItem())) &&
                (state->phase() == ScreenState::Ready || state->phase() == ScreenState::Error),
            20000);
        if (backEnd != "unreachable") {
            QCOMPARE(state->phase(), ScreenState::Error);
            QVERIFY(!state->offline());
            QVERIFY(r.find(QStringLiteral("errorView"))->isVisible());
            return;
        }
        QCOMPARE(state->phase(), ScreenState::Ready);
        QVERIFY(state->offline());
        state->choose(month);
        TestSupport::finish(state->settled());
        QCOMPARE(state->report(), online);
        QCOMPARE(state->asOfText(), ListScreenState::keptTimeText(keptAt));

        QQuickItem *line = r.find(QStringLiteral("reportAsOf"));
        QVERIFY(line);
        QTRY_VERIFY(line->isVisible());
        const QString expected = AppLocalizations::instance()
                                     ->translate(QStringLiteral("report_as_of"))
                                     .replace(QStringLiteral("{time}"), BidiText::ltr(state->asOfText()));
        QCOMPARE(line->property("text").toString(), expected);
        r.waitForTransitions();
        TestSupport::saveScreenshot(r.window(), "reports-offline-" + language);

        // The back end answers again: a reload shows its figures and the line goes.
        QVERIFY(m_server.clearFaults());
        state->reload();
        QTRY_VERIFY_WITH_TIMEOUT(!state->offline() && state->phase() == ScreenState::Ready && !state->busy(),
                                 20000);
        QTRY_VERIFY(!line->isVisible());
        QCOMPARE(state->report(), online);
    }
};

QTEST_MAIN(TestReportsOffline)
#include "tst_reports_offline.moc"
