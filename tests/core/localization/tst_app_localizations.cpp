// The key table, translate and the delegate's rules, the language state and its loading, and
// the QML binding forms that follow a language change.
#include "core/localization/app_localizations.h"
#include "core/localization/language_provider.h"
#include "core/localization/localization_providers.h"
#include "core/utils/preference_store.h"
#include "memory_preference_store.h"
#include "telling_rows.h"
#include "test_support.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
// Looks for code units in the two Unicode blocks of Arabic presentation forms. U+FBFE falls in the
// first range and U+FEEB in the second, while the ordinary letter U+0647 is in neither. U+FEFF,
// the byte order mark, lies at the end of the second range and counts too.
bool hasPresentationForm(const QString &text) {
    for (QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF))
            return true;
    }
    return false;
}
} // namespace

// Tests of the table and of QML use the AppLocalizations singleton, whose language outlasts a
// test; tests of loading use LanguageNotifier objects of their own.
class TestAppLocalizations : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and each data row, also after a failed one, so that a test that
    // switches to English does not pass that on to the next.
    void cleanup() { AppLocalizations::instance()->setLanguage(QStringLiteral("ar")); }

    void tableHasTheSameKeysInBothLanguages() {
        const QStringList keys = AppLocalizations::keys();
        // The exact number makes each added or removed key a deliberate change here. The set in
        // the next check has the same size only if no key occurs twice.
        QCOMPARE(keys.size(), 264);
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 264);
        // The first and last key pin the ends of the list, as its order is part of what keys()
        // returns.
        QCOMPARE(keys.first(), QStringLiteral("app_name"));
        QCOMPARE(keys.last(), QStringLiteral("permission_denied"));
        for (const QString &key : keys) {
            QVERIFY2(QRegularExpression(QStringLiteral("^[a-z][a-z0-9_]*$")).match(key).hasMatch(),
                     qPrintable(key));
            // An absent key and an empty text both end as an empty string here, so one check
            // catches either.
            QVERIFY2(!AppLocalizations::lookup(QStringLiteral("en"), key).value_or(QString()).isEmpty(),
                     qPrintable(key));
            QVERIFY2(!AppLocalizations::lookup(QStringLiteral("ar"), key).value_or(QString()).isEmpty(),
                     qPrintable(key));
        }
    }

    void tellingRowsAreExact_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("ar");
        for (const TellingRow &row : kTellingRows)
            QTest::newRow(row.key) << QString::fromLatin1(row.key) << QString::fromUtf16(row.en)
                                   << QString::fromUtf16(row.ar);
    }
    void tellingRowsAreExact() {
        QFETCH(QString, key);
        QFETCH(QString, en);
        QFETCH(QString, ar);
        // Compared as an optional, so a key that is absent cannot pass for an empty text.
        QCOMPARE(AppLocalizations::lookup(QStringLiteral("en"), key), std::optional<QString>(en));
        // Compared as code units so that no normalisation can hide a difference.
        const QString stored = AppLocalizations::lookup(QStringLiteral("ar"), key).value_or(QString());
        // The size of a QString counts code units, so the two pointers span the whole text. An
        // absent key gives an empty list, which differs from every Arabic text in the rows.
        QCOMPARE(QList<ushort>(stored.utf16(), stored.utf16() + stored.size()),
                 QList<ushort>(ar.utf16(), ar.utf16() + ar.size()));
    }

    void presentationFormsOnlyWhereStored() {
        QSet<QString> expected;
        for (const char *key : kPresentationFormKeys)
            expected.insert(QString::fromLatin1(key));
        // Counted after insertion into a set, so a key listed twice would give fewer than 28.
        QCOMPARE(expected.size(), 28);
        for (const QString &key : AppLocalizations::keys()) {
            const QString ar = *AppLocalizations::lookup(QStringLiteral("ar"), key);
            // The equality works in both directions: a form in an unlisted key fails, and so does
            // a listed key whose text has lost its forms.
            QVERIFY2(hasPresentationForm(ar) == expected.contains(key), qPrintable(key));
            QVERIFY2(!hasPresentationForm(*AppLocalizations::lookup(QStringLiteral("en"), key)),
                     qPrintable(key));
        }
    }

    void onlyTheTwoCountTextsHaveAPlaceholder() {
        QStringList withCount;
        for (const QString &key : AppLocalizations::keys()) {
            const bool en =
                AppLocalizations::lookup(QStringLiteral("en"), key)->contains(QStringLiteral("{count}"));
            const bool ar =
                AppLocalizations::lookup(QStringLiteral("ar"), key)->contains(QStringLiteral("{count}"));
            // A placeholder present in only one language would leave the number out of the other,
            // so both must agree for every key.
            QCOMPARE(en, ar);
            if (en)
                withCount.append(key);
        }
        // Compares lists, so the two keys must also come in this order in the table.
        QCOMPARE(withCount,
                 (QStringList{QStringLiteral("items_pending_sync"), QStringLiteral("pending_sync_banner")}));
    }

    void translateFallsBackToTheKey_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en known") << "en"
                                  << "invoice_deleted"
                                  << "Invoice deleted successfully";
        // This Arabic literal is written in plain letters, so the source has to be read as UTF-8,
        // unlike the escaped reference rows.
        QTest::newRow("ar known") << "ar"
                                  << "clients" << QString::fromUtf16(u"العملاء");
        QTest::newRow("missing key en") << "en"
                                        << "no_such_key"
                                        << "no_such_key";
        QTest::newRow("missing key ar") << "ar"
                                        << "no_such_key"
                                        << "no_such_key";
        QTest::newRow("screen text en") << "en"
                                        << "customer_not_found"
                                        << "Customer not found";
        QTest::newRow("screen text ar") << "ar"
                                        << "customer_not_found" << QString::fromUtf16(u"العميل غير موجود");
        // translate returns the placeholder as it stands and puts no number in.
        QTest::newRow("count kept") << "en"
                                    << "items_pending_sync"
                                    << "{count} items pending sync";
        // Follows from the same fallback: the empty key is not found and comes back as itself.
        QTest::newRow("empty key") << "ar"
                                   << ""
                                   << "";
    }
    void translateFallsBackToTheKey() {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        AppLocalizations::instance()->setLanguage(language);
        QCOMPARE(AppLocalizations::instance()->translate(key), expected);
    }

    // lookup reports an unknown language with nullopt and does not fall back to Arabic or to the
    // key; the fallback to the key is seen only in translate.
    void unknownLanguageHasNoTexts() {
        QCOMPARE(AppLocalizations::lookup(QStringLiteral("fr"), QStringLiteral("clients")), std::nullopt);
    }

    void isSupported_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("supported");
        QTest::newRow("ar") << "ar" << true;
        QTest::newRow("ar_SA") << "ar_SA" << true;
        QTest::newRow("ar_EG") << "ar_EG" << true;
        QTest::newRow("en") << "en" << true;
        QTest::newRow("en_US") << "en_US" << true;
        // Both separators are accepted: the hyphen here and the underscore in the rows above.
        QTest::newRow("en-GB") << "en-GB" << true;
        QTest::newRow("fr") << "fr" << false;
        QTest::newRow("fr_FR") << "fr_FR" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isSupported() {
        QFETCH(QString, locale);
        QFETCH(bool, supported);
        QCOMPARE(AppLocalizationsDelegate::isSupported(locale), supported);
        // The overload for QLocale must give the same answer as the one for text. The empty name
        // is left out because it names no locale.
        if (!locale.isEmpty())
            QCOMPARE(AppLocalizationsDelegate::isSupported(QLocale(locale)), supported);
    }

    void initialStateIsArabicRightToLeft() {
        LanguageNotifier notifier;
        QCOMPARE(notifier.state().languageCode(), QStringLiteral("ar"));
        QVERIFY(notifier.state().isRTL);
        QCOMPARE(notifier.state().textDirection(), Qt::RightToLeft);
    }

    // An invalid QVariant stands for a store without the entry. Only the exact codes "en" and "ar"
    // count: "EN" and "fr" end in Arabic, and so does a stored "en" that cannot be read.
    void loadingTheStoredLanguage_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("rtl");
        QTest::newRow("empty store") << QVariant() << false << "ar" << true;
        QTest::newRow("en") << QVariant("en") << false << "en" << false;
        QTest::newRow("ar") << QVariant("ar") << false << "ar" << true;
        QTest::newRow("EN is not en") << QVariant("EN") << false << "ar" << true;
        QTest::newRow("fr") << QVariant("fr") << false << "ar" << true;
        QTest::newRow("unreadable") << QVariant("en") << true << "ar" << true;
    }
    void loadingTheStoredLanguage() {
        QFETCH(QVariant, stored);
        QFETCH(bool, unreadable);
        QFETCH(QString, language);
        QFETCH(bool, rtl);
        MemoryPreferenceStore store;
        // Inserts nothing for the empty store, so that row tests an absent entry and not an empty
        // string.
        if (stored.isValid())
            store.values.insert(QStringLiteral("selected_language"), stored.toString());
        store.failReads = unreadable;
        LanguageNotifier notifier;
        TestSupport::finish(notifier.load(&store));
        QCOMPARE(notifier.state().languageCode(), language);
        QCOMPARE(notifier.state().isRTL, rtl);
        QCOMPARE(notifier.state().textDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // Loading only reads: even a rejected value such as "fr" is not overwritten with the
        // default.
        QCOMPARE(store.writes, 0);
    }

    void loadingDoesNotBlockAndAChoiceWins() {
        MemoryPreferenceStore store;
        store.values.insert(QStringLiteral("selected_language"), QStringLiteral("en"));
        LanguageNotifier notifier;
        QSignalSpy changed(&notifier, &LanguageNotifier::changed);
        // The task is kept, not awaited, so the checks that follow see the state between the start
        // of loading and its result.
        auto task = notifier.load(&store);
        // Nothing is known yet: the state is still the default.
        QCOMPARE(notifier.state().languageCode(), QStringLiteral("ar"));
        QCOMPARE(changed.count(), 0);
        TestSupport::finish(std::move(task));
        // One change from Arabic to English gives one signal, so listeners do not update twice.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(notifier.state().languageCode(), QStringLiteral("en"));

        // A second notifier, as the first has already loaded. The store still says "en", so
        // without the choice made below this one would end in English.
        LanguageNotifier chosen;
        auto pending = chosen.load(&store);
        // Chosen while the load is pending. Arabic is also the default, so the state does not
        // change here; the call itself has to outrank the stored value that arrives later.
        chosen.setLanguage(QStringLiteral("ar"));
        TestSupport::finish(std::move(pending));
        QCOMPARE(chosen.state().languageCode(), QStringLiteral("ar"));
    }

    void settingsStoreReadsWritesAndFails() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.ini"));
        SettingsPreferenceStore store(path);
        // The file does not exist yet, and reading from it gives no value instead of an error.
        QCOMPARE(TestSupport::finish(store.readString(QStringLiteral("selected_language"))), std::nullopt);
        TestSupport::finish(store.writeString(QStringLiteral("selected_language"), QStringLiteral("en")));
        QCOMPARE(TestSupport::finish(store.readString(QStringLiteral("selected_language"))),
                 std::optional<QString>(QStringLiteral("en")));
        // A folder where the file should be cannot be read: Arabic.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("blocked.ini")));
        SettingsPreferenceStore broken(dir.filePath(QStringLiteral("blocked.ini")));
        LanguageNotifier notifier;
        notifier.setLanguage(QStringLiteral("en"));
        // Starts in Arabic, and the failed read has to leave it there without an exception
        // reaching the test.
        LanguageNotifier fresh;
        TestSupport::finish(fresh.load(&broken));
        QCOMPARE(fresh.state().languageCode(), QStringLiteral("ar"));
    }

    void bindingsFollowTheLanguage() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // Tries two ways to follow the language. Calling translate alone gives a QML binding
        // nothing to watch, so viaRevision first reads the revision property, and the comma
        // operator then yields the translated text. qsTr needs no such help, and a missing key
        // comes back as the key itself.
        component.setData("import QtQuick\nimport Tallyvane\nItem {\n"
                          "  property string viaQsTr: qsTr(\"clients\")\n"
                          "  property string viaRevision: (AppLocalizations.revision, "
                          "AppLocalizations.translate(\"invoices\"))\n"
                          "  property string missing: qsTr(\"no_such_key\")\n"
                          "  property bool mirrored: AppLocalizations.isRTL\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/bindings.qml")));
        // Declared after the engine and therefore destroyed before it, which the object needs
        // because its bindings run in that engine.
        std::unique_ptr<QObject> item(component.create());
        QVERIFY2(item, qPrintable(component.errorString()));
        QCOMPARE(item->property("viaQsTr").toString(), QString::fromUtf16(u"العملاء"));
        QCOMPARE(item->property("viaRevision").toString(), QString::fromUtf16(u"الفواتير"));
        QCOMPARE(item->property("missing").toString(), QStringLiteral("no_such_key"));
        QVERIFY(item->property("mirrored").toBool());
        // The region is dropped: "en_US" becomes "en". The bindings are read straight afterwards,
        // without running the event loop, so they must have been updated by the time the call
        // returns.
        AppLocalizations::instance()->setLanguage(QStringLiteral("en_US"));
        QCOMPARE(AppLocalizations::instance()->languageCode(), QStringLiteral("en"));
        QCOMPARE(item->property("viaQsTr").toString(), QStringLiteral("Clients"));
        QCOMPARE(item->property("viaRevision").toString(), QStringLiteral("Invoices"));
        QVERIFY(!item->property("mirrored").toBool());
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        // An unsupported language is ignored and the current one stays; it does not go back to the
        // Arabic default.
        AppLocalizations::instance()->setLanguage(QStringLiteral("fr"));
        QCOMPARE(AppLocalizations::instance()->languageCode(), QStringLiteral("en"));
    }

    void qtStandardTextsFollowTheLanguage() {
        AppLocalizations::instance()->installTranslators();
        AppLocalizations::instance()->setLanguage(QStringLiteral("ar"));
        const QString english = QStringLiteral("Cancel");
        // Polled rather than checked once, so the new text may arrive some time after setLanguage
        // returns. The context "QPlatformTheme" holds Qt's own button texts, which are not in the
        // key table.
        QTRY_VERIFY(QCoreApplication::translate("QPlatformTheme", "Cancel") != english);
        // Differing from English would also be true of any other language, so the script of the
        // first letter settles that the text is Arabic.
        QVERIFY(QCoreApplication::translate("QPlatformTheme", "Cancel").at(0).script() ==
                QChar::Script_Arabic);
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        // Switching back must bring the English text again, so an Arabic translator may not stay
        // in effect.
        QTRY_COMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), english);
    }
};

TALLYVANE_TEST_MAIN(TestAppLocalizations)
#include "tst_app_localizations.moc"
