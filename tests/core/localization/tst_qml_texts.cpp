// Every text a QML file asks for by a literal key (qsTr("key")) is in the tables in both
// languages, so no screen shows a raw key by mistake. The payment and journal entry details
// screens show a few keys as themselves, as they always have; those are listed here.
#include "core/localization/app_localizations.h"
#include "test_support.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

class TestQmlTexts : public QObject {
    Q_OBJECT

private slots:
    void everyLiteralKeyHasBothTexts() {
        const QRegularExpression literal(QStringLiteral("qsTr\\(\"([A-Za-z0-9_]+)\"\\)"));
        const QStringList shownAsKeys = {QStringLiteral("payment_details"),
                                         QStringLiteral("payment_number"),
                                         QStringLiteral("status"),
                                         QStringLiteral("delete_payment"),
                                         QStringLiteral("delete_payment_confirmation"),
                                         QStringLiteral("journal_entry_details"),
                                         QStringLiteral("balanced"),
                                         QStringLiteral("unbalanced"),
                                         QStringLiteral("entry_number"),
                                         QStringLiteral("delete_journal_entry"),
                                         QStringLiteral("delete_journal_entry_confirmation")};
        QStringList missing;
        int files = 0;
        QDirIterator it(QStringLiteral(":/Tallyvane"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            const QString source = QString::fromUtf8(file.readAll());
            for (const QRegularExpressionMatch &m : literal.globalMatch(source)) {
                const QString key = m.captured(1);
                if (shownAsKeys.contains(key))
                    continue;
                if (!AppLocalizations::lookup(QStringLiteral("en"), key) ||
                    !AppLocalizations::lookup(QStringLiteral("ar"), key))
                    missing << QFileInfo(file.fileName()).fileName() + u':' + key;
            }
        }
        QVERIFY2(files > 20, "the QML files were not found in the resources");
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
    }
};

TALLYVANE_TEST_MAIN(TestQmlTexts)
#include "tst_qml_texts.moc"
