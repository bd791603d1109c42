/*
 * Checks that services are registered in list order, that one which throws is counted and reported
 * in one line without stopping those after it, and that the default list keeps its order. The
 * first test supplies its own actions and collects the report lines; the second reads only the
 * names and runs no registration.
 */
#include "platform_services.h"
#include "test_support.h"

#include <stdexcept>

class TestPlatformServices : public QObject {
    Q_OBJECT
private slots:
    void aFailureIsReportedOnceAndTheRestGoOn() {
        QStringList order;
        QStringList lines;
        const std::vector<PlatformService> services = {
            {QStringLiteral("first"), [&] { order << "first"; }},
            {QStringLiteral("broken"),
             [&] {
                 order << "broken";
                 // Thrown after the append, so order shows the attempt was made; the exception's
                 // text must reappear in the report line.
                 throw std::runtime_error("no bus");
             }},
            {QStringLiteral("last"), [&] { order << "last"; }},
        };
        const int failures = registerPlatformServices(services, [&](const QString &line) { lines << line; });
        QCOMPARE(failures, 1);
        QCOMPARE(order, (QStringList{"first", "broken", "last"}));
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].contains(QLatin1String("broken")));
        QVERIFY(lines[0].contains(QLatin1String("threw an error: no bus")));
        QVERIFY(lines[0].contains(QLatin1String("may not function as expected")));
    }

    void defaultServicesInOrder() {
        QStringList names;
        for (const PlatformService &s : defaultPlatformServices())
            names << s.name;
        QCOMPARE(names, (QStringList{"file selection", "secure storage", "image picking", "directory paths",
                                     "sharing", "preferences", "URL launching"}));
    }
};

TALLYVANE_TEST_MAIN(TestPlatformServices)
#include "tst_platform_services.moc"
