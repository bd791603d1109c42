/*
 * Shared helpers for window tests: process setup, look switching, screenshots and the waiting half
 * of finish. Setup belongs before the first QML is loaded, because the Controls style cannot
 * change afterwards.
 */
#include "test_support.h"

#include "core/localization/app_localizations.h"
#include "core/theme/app_theme.h"

#include <QDir>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <vector>

namespace TestSupport {

void prepareApplication() {
    QGuiApplication::setOrganizationName(QStringLiteral("TallyvaneTests"));
    QGuiApplication::setApplicationName(QStringLiteral("TallyvaneTests"));
    QStandardPaths::setTestModeEnabled(true);
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

void keepForTheRun(std::shared_ptr<void> object) {
    // A function-local static, so the objects are released during process exit, after the locals
    // of main are gone.
    static std::vector<std::shared_ptr<void>> kept;
    kept.push_back(std::move(object));
}

void addLookRows() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("dark");
    QTest::newRow("ar-light") << "ar" << false;
    QTest::newRow("ar-dark") << "ar" << true;
    QTest::newRow("en-light") << "en" << false;
    QTest::newRow("en-dark") << "en" << true;
}

void setLook(const QString &language, bool dark) {
    AppLocalizations::instance()->setLanguage(language);
    AppTheme::instance()->setDark(dark);
    // setDark starts an animated colour change; this ends it so that exact comparisons hold right
    // away.
    AppTheme::instance()->finishAnimation();
}

namespace detail {
void spin(const Outcome &outcome, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!outcome.done && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // Ends the process instead of returning: the suspended collect still holds pointers to locals
    // of finish, which a return would leave dangling.
    if (!outcome.done)
        qFatal("TestSupport::finish: the operation did not finish in %d ms", timeoutMs);
    if (outcome.error)
        std::rethrow_exception(outcome.error);
}
} // namespace detail

QString saveScreenshot(QQuickWindow *window, const QString &name) {
    // An unset or empty variable falls back to a folder under the system's temporary directory.
    QString dir = qEnvironmentVariable("TALLYVANE_ARTIFACTS");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("tallyvane-artifacts"));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    window->grabWindow().save(path);
    return path;
}

} // namespace TestSupport
