// The looks and their extra colours, badge colours, the theme mode and its preference, and the
// desktop's light/dark setting over D-Bus (a stand-in settings portal on the test's session bus).
#include "core/theme/app_theme.h"
#include "core/theme/status_chip_colors.h"
#include "core/theme/system_appearance.h"
#include "core/theme/theme_mode_provider.h"
#include "memory_preference_store.h"
#include "test_support.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>

// A minimal settings portal: answers Read and announces SettingChanged.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // The value Read answers with. The cases below expect 1 to mean dark, and 0 and 2 to mean not
    // dark.
    uint scheme = 0;
    // When false, Read answers every request with the NotFound error.
    bool hasSetting = true;

public slots:
    // QtDBus fills in the trailing QDBusMessage itself and leaves it out of the exported
    // signature, so callers pass two strings. The slot needs it to address an error reply to the
    // caller.
    QDBusVariant Read(const QString &nameSpace, const QString &key, const QDBusMessage &message) {
        if (!hasSetting || nameSpace != QLatin1String("org.freedesktop.appearance") ||
            key != QLatin1String("color-scheme")) {
            // Asking for a connection name that is already open returns that same connection, so
            // the error leaves through the one the test registered the portal on.
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"))
                .send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                               QStringLiteral("no such setting")));
            return {};
        }
        // The portal's answer is a variant holding a variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }

signals:
    // Carries the value in a single variant, while Read nests two, so a listener has to cope with
    // both shapes.
    void SettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

public:
    // Stores the value before announcing it, so a Read prompted by the signal gives the same
    // answer.
    void change(uint value) {
        scheme = value;
        emit SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                            QDBusVariant(value));
    }
};

// The cases that use AppTheme::instance() share one object for the whole run. They therefore put
// it back when done: the light look, extra colours enabled, and no desktop attached.
class TestAppTheme : public QObject {
    Q_OBJECT

    static QString serviceName(const char *suffix) {
        // The process id keeps two runs on the same session bus from claiming one name: process
        // 4321 with suffix "a" gets org.tallyvane.TestPortal4321.a.
        return QStringLiteral("org.tallyvane.TestPortal%1.%2")
            .arg(QCoreApplication::applicationPid())
            .arg(suffix);
    }

private slots:
    void lerpAtTheEndsAndWithAnotherType() {
        const AppThemeColors light = AppThemeColors::light();
        const AppThemeColors dark = AppThemeColors::dark();
        QCOMPARE(light.lerp(QVariant::fromValue(dark), 0.0), light);
        QCOMPARE(light.lerp(QVariant::fromValue(dark), 1.0), dark);
        // A variant of another type, or an empty one, gives no target to blend towards, so the
        // colours stay as they are whatever the fraction.
        QCOMPARE(light.lerp(QVariant::fromValue(QColor(Qt::red)), 0.7), light);
        QCOMPARE(light.lerp(QVariant(), 0.5), light);
        // The channels of success all land on a half and round up: red 0x43 (67) and 0x66 (102)
        // average 84.5, which gives 85, or 0x55.
        const AppThemeColors half = light.lerp(dark, 0.5);
        // success 0xFF43A047 -> 0xFF66BB6A: each channel halfway.
        QCOMPARE(half.success, QColor::fromRgba(qRgba(0x55, 0xAE, 0x59, 0xFF)));
        QCOMPARE(half.error, QColor::fromRgba(0xFFE53935));
    }

    void extraColoursOfBothLooks() {
        const AppThemeColors l = AppThemeColors::light();
        const AppThemeColors d = AppThemeColors::dark();
        // Compared as 0xAARRGGBB integers, so these colours must also be fully opaque.
        QCOMPARE(l.success.rgba(), 0xFF43A047u);
        QCOMPARE(l.muted.rgba(), 0xFF757575u);
        QCOMPARE(d.successContainer.rgba(), 0xFF1B5E20u);
        QCOMPARE(d.infoContainer.rgba(), 0xFF0D47A1u);
        QCOMPARE(AppTheme::lightTheme().appColors, std::optional<AppThemeColors>(l));
        QCOMPARE(AppTheme::darkTheme().appColors, std::optional<AppThemeColors>(d));
        QCOMPARE(AppTheme::lightTheme().background.rgba(), 0xFFFAFAFAu);
        QCOMPARE(AppTheme::lightTheme().scheme.primary.rgba(), 0xFF1976D2u);
        QCOMPARE(AppTheme::darkTheme().scheme.primary.rgba(), 0xFF42A5F5u);
        // The dark primary at 30 % opacity. QColor keeps 16 bits per channel, so the expected
        // value is built from floats; an alpha byte could not hold 0.3 exactly, as it would be
        // 76.5 of 255.
        QCOMPARE(AppTheme::darkTheme().navigationIndicator,
                 QColor::fromRgbF(0x42 / 255.f, 0xA5 / 255.f, 0xF5 / 255.f, 0.3f));
    }

    // With extras, the four coloured kinds take their container and main colour from them, while
    // neutral still uses the scheme. Without extras, error falls back to the scheme, and success,
    // warning and info use a fixed colour over a 12 % tint of itself.
    void badgeColours_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withExtras");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("foreground");
        const ColorScheme s = ColorScheme::lightScheme();
        const AppThemeColors x = AppThemeColors::light();
        // Alpha is set as a fraction because QColor compares 16-bit channels: 0.12 is stored as
        // about 7864, whereas the nearest byte, 31, would become 7967 and not match.
        auto faded = [](QRgb v) {
            QColor c = QColor::fromRgba(v);
            c.setAlphaF(0.12f);
            return c;
        };
        QTest::newRow("success") << int(StatusChipType::Success) << true << x.successContainer << x.success;
        QTest::newRow("error") << int(StatusChipType::Error) << true << x.errorContainer << x.error;
        QTest::newRow("warning") << int(StatusChipType::Warning) << true << x.warningContainer << x.warning;
        QTest::newRow("info") << int(StatusChipType::Info) << true << x.infoContainer << x.info;
        QTest::newRow("neutral") << int(StatusChipType::Neutral) << true << *s.surfaceVariant << s.onSurface;
        QTest::newRow("success, no extras")
            << int(StatusChipType::Success) << false << faded(0xFF43A047) << QColor::fromRgba(0xFF43A047);
        QTest::newRow("error, no extras")
            << int(StatusChipType::Error) << false << *s.errorContainer << s.error;
        QTest::newRow("warning, no extras")
            << int(StatusChipType::Warning) << false << faded(0xFFFF6F00) << QColor::fromRgba(0xFFFF6F00);
        QTest::newRow("info, no extras")
            << int(StatusChipType::Info) << false << faded(0xFF1976D2) << QColor::fromRgba(0xFF1976D2);
        QTest::newRow("neutral, no extras")
            << int(StatusChipType::Neutral) << false << *s.surfaceVariant << s.onSurface;
    }
    void badgeColours() {
        QFETCH(int, kind);
        QFETCH(bool, withExtras);
        QFETCH(QColor, background);
        QFETCH(QColor, foreground);
        // Wrapping the colours in std::optional gives the conditional a type that nullopt can
        // convert to.
        const auto extras = withExtras ? std::optional(AppThemeColors::light()) : std::nullopt;
        const ChipColors pair = colorsForType(StatusChipType::Kind(kind), ColorScheme::lightScheme(), extras);
        QCOMPARE(pair.background, background);
        QCOMPARE(pair.foreground, foreground);
    }

    // The container roles of a scheme are optional. Without errorContainer the error badge takes
    // the plain error colour as its background, and without surfaceVariant the neutral one takes
    // surface.
    void badgeFallbacksForASparseScheme() {
        ColorScheme sparse = ColorScheme::lightScheme();
        sparse.errorContainer.reset();
        sparse.surfaceVariant.reset();
        const ChipColors error = colorsForType(StatusChipType::Error, sparse, std::nullopt);
        QCOMPARE(error.background, sparse.error);
        const ChipColors neutral = colorsForType(StatusChipType::Neutral, sparse, std::nullopt);
        QCOMPARE(neutral.background, sparse.surface);
        QCOMPARE(StatusChipType::toString(StatusChipType::Neutral), QStringLiteral("StatusChipType.neutral"));
        // Kinds travel as plain ints, as in badgeColours, so reordering the enum would silently
        // change what a number means.
        QCOMPARE(int(StatusChipType::Neutral), 4);
    }

    // Matching is exact and case-sensitive: only "light" and "dark" select a fixed look, and
    // everything else ends as System. The "unreadable" row stores "dark" so that System can only
    // come from the failed read, not from an empty store.
    void loadingTheStoredMode_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<int>("mode");
        QTest::newRow("empty store") << QVariant() << false << int(ThemeMode::System);
        QTest::newRow("light") << QVariant("light") << false << int(ThemeMode::Light);
        QTest::newRow("dark") << QVariant("dark") << false << int(ThemeMode::Dark);
        QTest::newRow("Dark") << QVariant("Dark") << false << int(ThemeMode::System);
        QTest::newRow("LIGHT") << QVariant("LIGHT") << false << int(ThemeMode::System);
        QTest::newRow("system") << QVariant("system") << false << int(ThemeMode::System);
        QTest::newRow("other") << QVariant("blue") << false << int(ThemeMode::System);
        QTest::newRow("unreadable") << QVariant("dark") << true << int(ThemeMode::System);
    }
    void loadingTheStoredMode() {
        QFETCH(QVariant, stored);
        QFETCH(bool, unreadable);
        QFETCH(int, mode);
        MemoryPreferenceStore store;
        if (stored.isValid())
            store.values.insert(QStringLiteral("theme"), stored.toString());
        store.failReads = unreadable;
        ThemeModeNotifier notifier;
        QCOMPARE(notifier.mode(), ThemeMode::System);
        TestSupport::finish(notifier.load(&store));
        QCOMPARE(int(notifier.mode()), mode);
        // Loading must not write back, so a value it does not recognise, such as "blue", stays in
        // the store untouched.
        QCOMPARE(store.writes, 0);
    }

    void settingTheModeStoresOnlyChanges() {
        MemoryPreferenceStore store;
        ThemeModeNotifier notifier;
        notifier.setStore(&store);
        QSignalSpy changed(&notifier, &ThemeModeNotifier::changed);
        // System is already the starting mode, so this is no change: no signal and no write.
        notifier.setThemeMode(ThemeMode::System);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(store.writes, 0);
        notifier.setThemeMode(ThemeMode::Dark);
        QCOMPARE(notifier.mode(), ThemeMode::Dark); // at once, before the write ends
        QCOMPARE(changed.count(), 1);
        // The write finishes later than the setter returns, hence the polling.
        QTRY_COMPARE(store.values.value(QStringLiteral("theme")), QStringLiteral("dark"));
        notifier.setThemeMode(ThemeMode::Dark);
        QCOMPARE(store.writes, 1);
        // A quick change of mind: the last choice is what stays stored.
        notifier.setThemeMode(ThemeMode::Light);
        notifier.setThemeMode(ThemeMode::System);
        QTRY_COMPARE(store.values.value(QStringLiteral("theme")), QStringLiteral("system"));
        // Leaves time for a late write of "light" to land. Without the wait, a store that finished
        // the two writes in the wrong order could still pass.
        QTest::qWait(20);
        QCOMPARE(store.values.value(QStringLiteral("theme")), QStringLiteral("system"));
        // A failed write keeps the mode for this run.
        store.failWrites = true;
        notifier.setThemeMode(ThemeMode::Light);
        // No visible result marks a failed write, so the test waits a moment before checking that
        // neither the mode nor the stored value moved.
        QTest::qWait(20);
        QCOMPARE(notifier.mode(), ThemeMode::Light);
        QCOMPARE(store.values.value(QStringLiteral("theme")), QStringLiteral("system"));
    }

    void aChoiceMadeDuringLoadingWins() {
        MemoryPreferenceStore store;
        store.values.insert(QStringLiteral("theme"), QStringLiteral("dark"));
        ThemeModeNotifier notifier;
        // The load is held instead of awaited, so the choice below falls between its start and its
        // awaited end. The stored "dark" must then not replace the newer Light.
        auto loading = notifier.load(&store);
        notifier.setThemeMode(ThemeMode::Light);
        TestSupport::finish(std::move(loading));
        QCOMPARE(notifier.mode(), ThemeMode::Light);
    }

    void changingTheLookAnimatesOver200ms() {
        AppTheme *theme = AppTheme::instance();
        theme->setDark(false);
        // Jumps to the end of any running fade, so the test starts from settled light colours
        // whatever ran before.
        theme->finishAnimation();
        QCOMPARE(theme->background(), AppTheme::lightTheme().background);
        QSignalSpy changed(theme, &AppTheme::changed);
        QElapsedTimer clock;
        clock.start();
        theme->setDark(true);
        // The flag flips at once while the colours lag behind, so right after the call the
        // background is not yet the dark one.
        QVERIFY(theme->dark());
        QVERIFY(theme->background() != AppTheme::darkTheme().background);
        QTRY_COMPARE_WITH_TIMEOUT(theme->background(), AppTheme::darkTheme().background, 2000);
        // The lower bound sits below the nominal 200 ms to allow for coarse timers, and the 2000
        // ms limit above leaves room for a slow machine.
        QVERIFY(clock.elapsed() >= 150);
        QVERIFY(changed.count() > 2); // intermediate colours on the way
        QCOMPARE(theme->appColors(), AppTheme::darkTheme().appColors);
        theme->setDark(false);
        theme->finishAnimation();
        QCOMPARE(theme->primary(), AppTheme::lightTheme().scheme.primary);
    }

    void aLookWithoutExtraColoursFallsBack() {
        AppTheme *theme = AppTheme::instance();
        theme->setAppColorsEnabled(false);
        QVERIFY(!theme->appColorsVariant().isValid());
        // With the extras off, the badge gets the same fixed green as the "success, no extras" row
        // of badgeColours.
        const QVariantMap success = theme->chipColors(StatusChipType::Success);
        QCOMPARE(success.value(QStringLiteral("foreground")).value<QColor>(), QColor::fromRgba(0xFF43A047));
        theme->setAppColorsEnabled(true);
        QVERIFY(theme->appColorsVariant().isValid());
        QCOMPARE(theme->appColorsVariant().value<AppThemeColors>().muted, theme->appColors()->muted);
    }

    void systemModeFollowsTheDesktop() {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        // The stand-in portal has a connection of its own, as a separate process would.
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
        QVERIFY(bus.isConnected());
        FakePortal portal;
        // Set before the portal is registered, so the very first Read already answers dark.
        portal.scheme = 1;
        const QString service = serviceName("a");
        QVERIFY(bus.registerService(service));
        // The object is exported directly, without an adaptor; its interface name comes from the
        // Q_CLASSINFO entry of the class.
        QVERIFY(bus.registerObject(QString::fromLatin1(SystemAppearance::kPortalPath), &portal,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        SystemAppearance desktop(service);
        QSignalSpy changed(&desktop, &SystemAppearance::changed);
        desktop.start();
        // start() does not block on the bus, so light is reported until the reply arrives.
        QCOMPARE(desktop.prefersDark(), false); // the answer comes later
        QTRY_VERIFY(desktop.prefersDark());
        portal.change(2);
        QTRY_VERIFY(!desktop.prefersDark());
        portal.change(1);
        QTRY_VERIFY(desktop.prefersDark());

        // The theme follows it in system mode only.
        AppTheme *theme = AppTheme::instance();
        theme->setThemeMode(AppTheme::System);
        // Attaching takes over the current desktop setting immediately, which is why the next
        // check needs no polling.
        theme->followSystem(&desktop);
        QVERIFY(theme->dark());
        // 0 counts as light, just as 2 does.
        portal.change(0);
        QTRY_VERIFY(!theme->dark());
        theme->setThemeMode(AppTheme::Dark);
        QVERIFY(theme->dark());
        portal.change(2);
        // Nothing is expected to change, so there is no condition to poll for; the wait gives the
        // signal time to cross the bus.
        QTest::qWait(50);
        QVERIFY(theme->dark());
        // The theme outlives this function but desktop is a local, so it must be detached before
        // desktop is destroyed.
        theme->followSystem(nullptr);
        theme->setThemeMode(AppTheme::Light);
        bus.unregisterObject(QString::fromLatin1(SystemAppearance::kPortalPath));
        bus.unregisterService(service);
        // Drops the named connection, so a later connectToBus with this name opens a new one.
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }

    // Nobody owns this service name, so the request cannot succeed and the default has to hold.
    // The wait gives a failure reply time to arrive and do harm if it were mistaken for a setting.
    void noPortalMeansLight() {
        SystemAppearance desktop(serviceName("absent"));
        desktop.start();
        QTest::qWait(100);
        QVERIFY(!desktop.prefersDark());
    }
};

TALLYVANE_TEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
