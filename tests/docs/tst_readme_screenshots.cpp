// The README's pictures: the clients, invoices, statement and settings screens in a real window of
// phone size against the development back end, signed in as demo, in Arabic and English, light
// and dark. Each screen must settle without an error view. With TALLYVANE_README_SCREENSHOTS set
// (scripts/screenshots sets it to docs/screenshots) the pictures go there; otherwise they land
// with the other test artifacts.
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "quick_items.h"
#include "signed_in_registry.h"
#include "tallyvane_app.h"

#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>

using TestSupport::findVisibleItem;

namespace {

// A running busy indicator or a screen still loading anywhere in the shown pages.
bool stillLoading(QQuickItem *item) {
    if (!item->isVisible())
        return false;
    if (QByteArray(item->metaObject()->className()).contains("BusyIndicator") &&
        item->property("running").toBool())
        return true;
    const auto childItems = item->childItems();
    return std::any_of(childItems.begin(), childItems.end(), stillLoading);
}

} // namespace

class TestReadmeScreenshots : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    std::unique_ptr<SignedInRegistry> m_backend;
    std::unique_ptr<TallyvaneApp> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;

    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0)); }
    AppRouter *router() const { return m_app->router(); }

private slots:
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_backend = std::make_unique<SignedInRegistry>(m_server.baseUrl());
        m_backend->signIn();
        m_app = std::make_unique<TallyvaneApp>(*m_backend->registry);
        m_engine = m_app->createWindow();
        QVERIFY(window());
        // A phone-sized window: the layout the screens are drawn for.
        window()->resize(600, 900);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QTRY_COMPARE_WITH_TIMEOUT(router()->location(), QStringLiteral("/clients"), 10000);
    }
    void cleanupTestCase() {
        if (!m_app)
            return;
        TestSupport::setLook(QStringLiteral("ar"), false);
        QTRY_VERIFY_WITH_TIMEOUT(!router()->busy(), 5000);
        m_engine.reset();
        m_app.reset();
        m_backend.reset();
    }

    void screen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        const std::pair<const char *, const char *> screens[] = {{"clients", "/clients"},
                                                                 {"invoices", "/invoices"},
                                                                 {"statement", "/customer-statement/1001"},
                                                                 {"settings", "/user-settings"}};
        for (const char *language : {"ar", "en"})
            for (bool dark : {false, true})
                for (const auto &[name, location] : screens) {
                    const QString file =
                        QStringLiteral("%1-%2-%3")
                            .arg(QLatin1String(name), QLatin1String(language), dark ? "dark" : "light");
                    QTest::newRow(qPrintable(file))
                        << file << QString::fromLatin1(location) << QString::fromLatin1(language) << dark;
                }
    }
    void screen() {
        QFETCH(QString, name);
        QFETCH(QString, location);
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        // A fresh visit: the screen loads as a user opening it would see it.
        if (router()->location() == location) {
            router()->go(location == QStringLiteral("/clients") ? QStringLiteral("/user-settings")
                                                                : QStringLiteral("/clients"));
            QTRY_VERIFY_WITH_TIMEOUT(!router()->busy() && router()->location() != location, 10000);
        }
        router()->go(location);
        QTRY_COMPARE_WITH_TIMEOUT(router()->location(), location, 10000);
        QQuickItem *stack = findVisibleItem(window()->contentItem(), QStringLiteral("rootStack"));
        QVERIFY(stack);
        QTRY_VERIFY_WITH_TIMEOUT(!router()->busy() && !stack->property("busy").toBool(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!stillLoading(window()->contentItem()), 10000);
        // List delegates and the theme's colour change settle.
        QVERIFY(TestSupport::waitUntilSettled(window()));
        const AppTheme *theme = AppTheme::instance();
        QTRY_COMPARE(window()->color(),
                     (theme->dark() ? AppTheme::darkTheme() : AppTheme::lightTheme()).background);
        QVERIFY2(!findVisibleItem(window()->contentItem(), QStringLiteral("errorView")) &&
                     !findVisibleItem(window()->contentItem(), QStringLiteral("errorText")),
                 "the screen shows an error");

        const QImage picture = window()->grabWindow();
        QCOMPARE(picture.size() / picture.devicePixelRatio(), QSize(600, 900));
        const QString folder = qEnvironmentVariable("TALLYVANE_README_SCREENSHOTS");
        if (folder.isEmpty()) {
            TestSupport::saveScreenshot(window(), QStringLiteral("readme-") + name);
            return;
        }
        QVERIFY(QDir().mkpath(folder));
        // Quality 0: the strongest PNG compression (the pictures live in the repository).
        QVERIFY(picture.convertToFormat(QImage::Format_RGB888)
                    .save(QDir(folder).filePath(name + ".png"), "PNG", 0));
    }
};

TALLYVANE_TEST_MAIN(TestReadmeScreenshots)
#include "tst_readme_screenshots.moc"
