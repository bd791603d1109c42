// The details screen's saved document follows the "Document language" setting, against the
// development back end: nothing stored is the English document; "ar" and "both" give the Arabic
// and the bilingual one, with the mark of a paid invoice. Runs with TZ=Asia/Riyadh.
#include "core/localization/app_localizations.h"
#include "data/services/api_service.h"
#include "devserver_process.h"
#include "features/invoices/presentation/state/invoice_details.h"
#include "memory_preference_store.h"
#include "signed_in_registry.h"
#include "tallyvane_app.h"
#include "test_support.h"

#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The saved file's text, without blanks or direction marks (pdftotext splits Arabic words at
// kerned joints), Arabic presentation forms folded to their letters.
QString pdfText(const QString &path) {
    // With "-" as its output file pdftotext writes to standard output, so nothing has to be read
    // back from disk. The -layout switch keeps the words of one printed line together, which lets
    // a label and its value match as one string.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Also false when the program cannot be started. The empty text then fails the row, since each
    // row expects at least one fragment.
    if (!p.waitForFinished(30000))
        return {};
    // Compatibility composition turns the presentation forms of Arabic letters back into the plain
    // letters that the expected strings are written in.
    QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // Expected fragments must therefore be written without blanks: "Invoice #: INV-DOC-1" is
    // matched as "Invoice#:INV-DOC-1".
    text.remove(
        QRegularExpression(QStringLiteral("[\\s\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    return text;
}

} // namespace

// One server, one sign-in and one preference store serve all rows. Each row changes the stored
// language, creates its own paid invoice and reads back the file that the details state wrote for
// it.
class TestInvoiceDocumentSetting : public QObject {
    Q_OBJECT
    DevServerProcess m_server;
    // Built in initTestCase, because it needs the base URL of a server that is already running.
    std::unique_ptr<SignedInRegistry> m_signedIn;
    // Held here as well as by the registry, so that a row can change the stored values directly.
    std::shared_ptr<MemoryPreferenceStore> m_preferences = std::make_shared<MemoryPreferenceStore>();

private slots:
    void initTestCase() {
        // The invoice's date, 21:00 UTC on 4 January, is midnight on 5 January in Riyadh, so the
        // zone decides which day it falls on.
        QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Riyadh"));
        TallyvaneApp::loadFonts();
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_signedIn = std::make_unique<SignedInRegistry>(m_server.baseUrl());
        // The override comes before the sign-in, so the test's store is in place before anything
        // below uses the registry.
        m_signedIn->registry->overrideWith(preferenceStoreProvider,
                                           std::shared_ptr<PreferenceStore>(m_preferences));
        m_signedIn->signIn();
    }
    void cleanupTestCase() { m_signedIn.reset(); }

    void theSavedDocumentFollowsTheSetting_data() {
        QTest::addColumn<QString>("stored"); // empty: nothing stored
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("nothing stored") << QString() << QStringList{"Invoice#:INV-DOC-1", "BillTo:", "PAID"}
                                        << QStringList{"فاتورةإلى", "مدفوعة"};
        QTest::newRow("en") << "en" << QStringList{"Subtotal:", "PAID"} << QStringList{"المجموعالفرعي"};
        // The invoice number stays in Latin characters in the Arabic document, while the English
        // labels must be gone.
        QTest::newRow("ar") << "ar" << QStringList{"فاتورةإلى", "المجموعالفرعي", "مدفوعة", "INV-DOC-1"}
                            << QStringList{"BillTo", "Subtotal", "PAID"};
        // The slash right after the English word shows that the two languages share one label.
        // Nothing is listed as absent, since both belong there.
        QTest::newRow("both") << "both" << QStringList{"BillTo/", "فاتورةإلى", "PAID/", "مدفوعة"}
                              << QStringList{};
    }
    void theSavedDocumentFollowsTheSetting() {
        QFETCH(QString, stored);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // The store outlives the row, so the language of the row before has to go first.
        m_preferences->values.remove(QStringLiteral("document_language"));
        // The first row leaves the key out altogether instead of storing an empty string.
        if (!stored.isEmpty())
            m_preferences->values.insert(QStringLiteral("document_language"), stored);
        ApiService *api = m_signedIn->registry->read(apiServiceProvider);
        const QJsonObject answer = TestSupport::finish(api->createInvoice(QJsonObject{
            {"invoice_number", "INV-DOC-1"},
            {"customer_name", "Acme Trading"},
            {"date", "2026-01-04T21:00:00.000Z"},
            {"items",
             QJsonArray{QJsonObject{{"description", "Consulting"}, {"quantity", 2}, {"unit_price", 50.0}}}},
            {"status", "paid"}}));
        InvoiceDetails state;
        // Switched off before the id is set, so that the load waited for below is the one started
        // here.
        state.setAutoLoad(false);
        state.setRecordId(answer.value("id").toString());
        TestSupport::finish(state.reloadAndWait(), 20000);
        QCOMPARE(state.phase(), ScreenState::Ready);
        // The folder is deleted when the row ends, so the file has to be read before that.
        QTemporaryDir folder;
        state.setDownloadFolderForTesting(folder.path());
        TestSupport::finish(state.handleDownload(), 20000);
        QVERIFY(!state.lastWrittenFile().isEmpty());
        const QString text = pdfText(state.lastWrittenFile());
        for (const QString &expected : present)
            QVERIFY2(text.contains(expected), qPrintable(expected + "\n" + text));
        for (const QString &gone : absent)
            QVERIFY2(!text.contains(gone), qPrintable(gone + "\n" + text));
    }
};

TALLYVANE_TEST_MAIN(TestInvoiceDocumentSetting)
#include "tst_invoice_document_setting.moc"
