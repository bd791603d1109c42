// The settings tab's "Document language" in a real window against the development back end: the
// stored choice shown (English when none), each choice stored as "en", "ar" or "both" and named in
// the interface's language, and a choice that cannot be stored going back with a message.
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "devserver_process.h"
#include "features/settings/presentation/document_language_setting.h"
#include "presentation/transient_messenger.h"

#include <QSignalSpy>

// Drives the document language row and its sheet with real clicks and compares three things after
// each choice: the row's subtitle, the stored value and the translated name. openSettings brings
// up the tab, openSheet opens the choices, and pick clicks one and waits until the sheet is gone.
// The first test starts with nothing stored and runs in each look; the second starts from a stored
// choice and makes the store refuse the next one.
class TestDocumentLanguageWindow : public QObject {
    Q_OBJECT
    DevServerProcess m_server;

    // The look and any stored choice must be set before this call, because the row is created and
    // read here.
    static void openSettings(Running &r) {
        QTRY_COMPARE(r.location(), QStringLiteral("/clients"));
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        r.app->router()->go(QStringLiteral("/user-settings"));
        QTRY_VERIFY(r.find("documentLanguageRow"));
        // Being present is not enough: a disabled row takes no click and the sheet would not open.
        QTRY_VERIFY(r.find("documentLanguageRow")->isEnabled());
        r.waitForTransitions();
    }
    // The sheet's rows live in the overlay, part of the window's tree while the sheet is open.
    static bool sheetShown(Running &r) {
        // One row stands for the whole sheet. Null counts as closed, since the rows can be missing
        // from the tree while the sheet is closed.
        QQuickItem *row = r.find("documentLanguage_en");
        return row && row->isVisible();
    }
    static void openSheet(Running &r) {
        r.clickCentre(r.find("documentLanguageRow"));
        QTRY_VERIFY(sheetShown(r));
        // The rows move while the sheet opens, and a click aimed at a moving row could land on
        // another one.
        QVERIFY(TestSupport::waitUntilAtRest(r.find("documentLanguage_both")));
    }
    // Returns when the sheet is gone, which says nothing about the write. Callers poll the stored
    // value for that reason.
    static void pick(Running &r, const QString &code) {
        openSheet(r);
        r.clickCentre(r.find("documentLanguage_" + code));
        QTRY_VERIFY(!sheetShown(r));
        r.waitForTransitions();
    }
    // The sheet has to be open, or the rows cannot be found. The texts come in the order of
    // DocumentLanguageSetting::codes().
    static QStringList rowTexts(Running &r) {
        QStringList texts;
        for (const QString &code : DocumentLanguageSetting::codes())
            texts << r.find("documentLanguage_" + code)->property("text").toString();
        return texts;
    }

private slots:
    void initTestCase() {
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
    }
    // Runs after every row of every test, so the second test, which sets no look of its own,
    // starts in Arabic and light.
    void cleanup() { TestSupport::setLook(QStringLiteral("ar"), false); }

    void choicesAreStoredAndShown_data() { TestSupport::addLookRows(); }
    void choicesAreStoredAndShown() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        Running r(m_server.baseUrl(), "demo");
        openSettings(r);
        // Nothing stored: the document stays in English.
        QCOMPARE(r.find("documentLanguageRow")->property("subtitle").toString(),
                 AppLocalizations::instance()->translate("document_language_en"));
        // Showing the default must not store it: English is displayed while the key is still
        // missing.
        QVERIFY(!r.preferences->values.contains("document_language"));
        TALLYVANE_VERIFY_CONTROLS_NAMED(r.window()->contentItem());
        TestSupport::saveScreenshot(r.window(),
                                    QStringLiteral("document-language-row-") + QTest::currentDataTag());
        // Each pick differs from the one before it, so each has to cause a change. English comes
        // last and is then stored as "en", although it is also what an empty store shows.
        for (const QString &code : {QStringLiteral("ar"), QStringLiteral("both"), QStringLiteral("en")}) {
            pick(r, code);
            QTRY_COMPARE(r.preferences->values.value("document_language"), code);
            QCOMPARE(r.find("documentLanguageRow")->property("subtitle").toString(),
                     AppLocalizations::instance()->translate(DocumentLanguageSetting::nameKey(code)));
        }
        // The sheet names the choices in the interface's language.
        openSheet(r);
        // Written out here instead of asking translate, so a missing or swapped translation is
        // noticed. The order is English, Arabic, both.
        const QStringList expected = language == QLatin1String("ar")
                                         ? QStringList{"الإنجليزية", "العربية", "العربية والإنجليزية"}
                                         : QStringList{"English", "Arabic", "Arabic and English"};
        QCOMPARE(rowTexts(r), expected);
        TALLYVANE_VERIFY_CONTROLS_NAMED(r.window()->contentItem());
        TestSupport::saveScreenshot(r.window(),
                                    QStringLiteral("document-language-sheet-") + QTest::currentDataTag());
    }

    void theStoredChoiceIsShownAndARefusedOneGoesBack() {
        // The messenger is shared by the whole process, so a message left over from an earlier
        // test is taken away first.
        TransientMessenger::instance()->hideCurrent();
        Running r(m_server.baseUrl(), "demo");
        r.preferences->values.insert("document_language", "both");
        openSettings(r);
        QTRY_COMPARE(r.find("documentLanguageRow")->property("subtitle").toString(),
                     AppLocalizations::instance()->translate("document_language_both"));
        // Set only after the page has shown the stored choice, so the one thing that fails is the
        // write caused by the pick below.
        r.preferences->failWrites = true;
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        pick(r, "ar");
        // The row must end on the stored "both" and not on the Arabic that was clicked, or it
        // would show a choice that was never kept.
        QTRY_COMPARE(r.find("documentLanguageRow")->property("subtitle").toString(),
                     AppLocalizations::instance()->translate("document_language_both"));
        QCOMPARE(r.preferences->values.value("document_language"), QStringLiteral("both"));
        QTRY_VERIFY(!shown.isEmpty());
        // The last message is the one compared, so an earlier one would not disturb the check.
        QCOMPARE(shown.last().at(0).toString(),
                 AppLocalizations::instance()->translate("document_language_save_failed"));
        QCOMPARE(shown.last().at(1).toInt(), int(TransientMessenger::Failure));
    }
};

TALLYVANE_TEST_MAIN(TestDocumentLanguageWindow)
#include "tst_document_language_window.moc"
