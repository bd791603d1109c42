// The Seller card of the settings tab in a real window: it shows what is stored, refuses a VAT
// number that is not 15 digits starting and ending with 3 and a name too long for the tax QR
// code (in the interface's language), and stores what passes. Pictures in the four looks.
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "core/theme/app_theme.h"
#include "devserver_process.h"
#include "presentation/transient_messenger.h"

#include <QSignalSpy>

namespace {
const QString kSeller = QStringLiteral("مؤسسة النخيل للتجارة");
const QString kVatNumber = QStringLiteral("310122393500003");
} // namespace

// Both tests share one server process, but each test row builds its own Running window, so fields
// and stored values start fresh. Data goes in through r.preferences->values or through the fields,
// and is read back from the fields' properties and the same values map. One test starts from a
// stored seller and is refused; the other starts empty, is refused, succeeds and then meets a
// failing store.
class TestSellerSettingsWindow : public QObject {
    Q_OBJECT
    DevServerProcess m_server;

    // Takes the window from the first screen after sign-in to a Seller card that can be clicked.
    // Values a test wants shown must be in r.preferences before this call, because the card is
    // opened here.
    static void openSettings(Running &r) {
        QTRY_COMPARE(r.location(), QStringLiteral("/clients"));
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        r.window()->requestActivate();
        (void)QTest::qWaitForWindowActive(r.window(), 2000);
        r.app->router()->go(QStringLiteral("/user-settings"));
        QTRY_VERIFY(r.find("sellerSave"));
        QTRY_VERIFY(r.find("sellerSave")->isEnabled());
        r.waitForTransitions();
        // The card is the last one: scroll it into view.
        for (QQuickItem *p = r.find("sellerCard"); p; p = p->parentItem()) {
            // The scrolling ancestor is recognised by having both properties, not by its type; the
            // nearest one is moved and the walk ends there.
            if (p->property("contentHeight").isValid() && p->property("contentY").isValid()) {
                // The furthest offset is content height less visible height: 1500 of content in a
                // view of 800 gives 700. Content of 500 in the same view would give -300, which
                // max turns into 0.
                p->setProperty("contentY",
                               std::max(0.0, p->property("contentHeight").toDouble() - p->height()));
                break;
            }
        }
        // Scrolling moves the button, and the tests click its centre, so its position has to be
        // steady before they go on.
        QVERIFY(TestSupport::waitUntilAtRest(r.find("sellerSave")));
    }
    // Reads one property of a named item as text. The item must exist, so call it after
    // openSettings. A property the item does not have also reads as an empty string.
    static QString field(Running &r, const char *name, const char *property = "text") {
        return r.find(QString::fromLatin1(name))->property(property).toString();
    }
    // Joins the names of the offending controls into the failure message, so a failed run tells
    // which controls to look at.
    static void verifyAccessibleNames(Running &r) {
        const QStringList unnamed = TestSupport::unnamedControls(r.window()->contentItem());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    }

private slots:
    void initTestCase() {
        // When the server does not start, this fails with the server's own error text and Qt Test
        // runs none of the tests.
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
    }
    // The look is shared by the whole process, so it is put back to Arabic and light once the last
    // test is done.
    void cleanupTestCase() { TestSupport::setLook(QStringLiteral("ar"), false); }

    void showsTheStoredSeller_data() { TestSupport::addLookRows(); }
    void showsTheStoredSeller() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        Running r(m_server.baseUrl(), "demo");
        // Seeded before openSettings, so the card has a stored seller to show and the refused save
        // below has something it could wrongly overwrite.
        r.preferences->values.insert("seller_name", kSeller);
        r.preferences->values.insert("seller_vat_number", kVatNumber);
        openSettings(r);
        QTRY_COMPARE(field(r, "sellerNameField"), kSeller);
        QCOMPARE(field(r, "sellerVatNumberField"), kVatNumber);
        QCOMPARE(field(r, "sellerNameField", "errorText"), QString());
        verifyAccessibleNames(r);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        TestSupport::saveScreenshot(r.window(), "seller-card-" + tag);

        // Refused values show their messages under the fields, in the interface's language.
        r.find("sellerNameField")->setProperty("text", QString(128, QChar(0x0634)));
        // Only 14 digits, and the last one is 0, so both the length and the ending are wrong. The
        // name set just above is 128 characters that take two bytes each in UTF-8, 256 bytes in
        // all.
        r.find("sellerVatNumberField")->setProperty("text", "31012239350000");
        r.clickCentre(r.find("sellerSave"));
        QTRY_VERIFY(!field(r, "sellerVatNumberField", "errorText").isEmpty());
        const AppLocalizations *texts = AppLocalizations::instance();
        // Both messages come from the one click: a bad VAT number does not keep the name from
        // being checked.
        QCOMPARE(field(r, "sellerVatNumberField", "errorText"), texts->translate("vat_number_invalid"));
        QCOMPARE(field(r, "sellerNameField", "errorText"), texts->translate("seller_name_too_long"));
        // The comparisons above would also hold if translate handed back the bare key, so this
        // makes sure that a real text exists.
        QVERIFY(texts->translate("vat_number_invalid") != QLatin1String("vat_number_invalid"));
        r.waitForTransitions();
        TestSupport::saveScreenshot(r.window(), "seller-card-errors-" + tag);
        // The refused save left the seeded name in the store.
        QCOMPARE(r.preferences->values.value("seller_name"), kSeller);
    }

    void checksAndStores() {
        TestSupport::setLook(QStringLiteral("en"), false);
        Running r(m_server.baseUrl(), "demo");
        openSettings(r);
        QCOMPARE(field(r, "sellerNameField"), QString());
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        // Taken after the card is open, so that only writes caused by the saves below count.
        const int writes = r.preferences->writes;

        // A VAT number that starts with 2: refused, nothing stored.
        r.type("sellerNameField", "Bobs Records");
        // It has 15 digits and ends with 3, so the first digit is the one rule it breaks.
        r.type("sellerVatNumberField", "210122393500003");
        r.clickCentre(r.find("sellerSave"));
        QTRY_COMPARE(field(r, "sellerVatNumberField", "errorText"),
                     "The VAT number must be 15 digits, starting and ending with 3");
        QCOMPARE(field(r, "sellerNameField", "errorText"), QString());
        // An equal count shows that the valid name was not stored on its own either: one bad field
        // holds back the whole save.
        QCOMPARE(r.preferences->writes, writes);

        // Arabic-Indic digits with spaces are kept as plain digits.
        r.find("sellerNameField")->setProperty("text", "  " + kSeller + " ");
        // Without its spaces and with the digits turned into 0 to 9 this is 310122393500003, the
        // same as kVatNumber. The name set above has blanks around it, which must be gone from the
        // stored value.
        r.find("sellerVatNumberField")->setProperty("text", QStringLiteral("٣١٠ ١٢٢ ٣٩٣ ٥٠٠ ٠٠٣"));
        r.clickCentre(r.find("sellerSave"));
        // The count is 1 because the refusal before it showed its error under the field and sent
        // no message.
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(shown[0][0].toString(), "Seller details saved");
        QCOMPARE(r.preferences->values.value("seller_name"), kSeller);
        QCOMPARE(r.preferences->values.value("seller_vat_number"), kVatNumber);
        QCOMPARE(field(r, "sellerVatNumberField", "errorText"), QString());
        // The field itself changes to the stored form, so the user sees the plain digits that were
        // kept.
        QTRY_COMPARE(field(r, "sellerVatNumberField"), kVatNumber);
        QCOMPARE(field(r, "sellerNameField"), kSeller);

        // A store that cannot be written says so and keeps the earlier values.
        r.preferences->failWrites = true;
        // This name passes the checks and the VAT number is still the valid one, so the save gets
        // as far as the write that fails.
        r.find("sellerNameField")->setProperty("text", "Other");
        r.clickCentre(r.find("sellerSave"));
        QTRY_COMPARE(shown.count(), 2);
        QCOMPARE(shown[1][0].toString(), "Seller details could not be saved");
        // The button has to come back after a failure, or the user could not try again.
        QVERIFY(r.find("sellerSave")->isEnabled());
        QCOMPARE(r.preferences->values.value("seller_name"), kSeller);
    }
};

TALLYVANE_TEST_MAIN(TestSellerSettingsWindow)
#include "tst_seller_settings_window.moc"
