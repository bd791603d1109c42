// The shared date picker in a real window (Xvfb): opening on a day clamped into the range, the
// keyboard (arrows follow the reading direction, Enter picks, Escape cancels), month and year
// navigation stopping at the ends of the range, days outside the range refused, and the look in
// Arabic and English, light and dark.
#include "core/localization/app_localizations.h"
#include "quick_items.h"
#include "tallyvane_app.h"
#include "test_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

namespace {
// The scene's window takes its direction, colours, font and locale from the application's
// singletons, so a test changes the look through them. Its picked handler stores the day and
// counts the signal, which lets a test tell no pick from one or from two. Months in a JavaScript
// Date count from zero, so the range runs from 1 January 2020 to 1 January 2030.
const char *const kScene = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

ApplicationWindow {
    width: 520; height: 680; visible: true
    LayoutMirroring.enabled: AppLocalizations.isRTL
    LayoutMirroring.childrenInherit: true
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary
    Material.background: AppTheme.background
    Material.foreground: AppTheme.textPrimary
    color: AppTheme.background
    font.family: AppTheme.fontFamily
    locale: AppLocalizations.locale
    property alias picker: picker
    property var lastPick: null
    property int picks: 0
    DatePickerDialog {
        id: picker
        from: new Date(2020, 0, 1)
        to: new Date(2030, 0, 1)
        onPicked: (d) => { lastPick = d; ++picks }
    }
}
)";

// Months count from one here, unlike in the scene's JavaScript dates. Local midnight is the same
// moment that new Date(y, m - 1, d) gives in QML.
QDateTime localDay(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::LocalTime);
}

using TestSupport::findVisibleItem;

// The engine owns the window and the picker, so both pointers last only as long as the Scene. They
// are null until load() has succeeded, so a test must check load() before it calls another method.
struct Scene {
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;
    QObject *picker = nullptr;

    bool load() {
        // The path is added before loadData because the scene's imports are resolved while it
        // loads.
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.loadData(kScene, QUrl(QStringLiteral("qrc:/DatePickerScene.qml")));
        // A QML error leaves the engine without root objects; the test then fails at its load()
        // check.
        if (engine.rootObjects().isEmpty())
            return false;
        window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        picker = window->property("picker").value<QObject *>();
        // Key and mouse events are sent to this window, so loading counts as done only when the
        // window is exposed.
        return window && picker && QTest::qWaitForWindowExposed(window);
    }
    // The function is called by name through the meta-object system, where an untyped QML
    // parameter appears as a QVariant; hence the wrapped argument.
    void openWith(const QDateTime &day) {
        QMetaObject::invokeMethod(picker, "openWith", Q_ARG(QVariant, QVariant(day)));
    }
    bool opened() const { return picker->property("opened").toBool(); }
    // The conversion to local time comes before the date is taken. Midnight on 12 November at
    // UTC+3 is 21:00 on the 11th in UTC, so a UTC reading would give the wrong day.
    QDate cursor() const { return picker->property("cursorDate").toDateTime().toLocalTime().date(); }
    // Until the first pick the QML value is null and this gives an invalid date, so tests look at
    // picks() first.
    QDate lastPick() const { return window->property("lastPick").toDateTime().toLocalTime().date(); }
    int picks() const { return window->property("picks").toInt(); }
    // This is the window's root item, not the content area inside ApplicationWindow. Popups are
    // shown in a layer under the root, so a search from here also reaches the open dialog.
    QQuickItem *overlay() const { return window->contentItem(); }
};
} // namespace

class TestDatePickerDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TallyvaneApp::loadFonts(); }
    // Language and theme are shared by the whole process and outlive a Scene. This runs after
    // every data row, even a failed one, so a test that sets no look, such as
    // escapeCancelsWithoutPick, starts in light Arabic after the tests before it.
    void cleanup() { TestSupport::setLook(QStringLiteral("ar"), false); }

    // A start day outside the range opens on the nearest end of it.
    void opensClampedIntoTheRange_data() {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDate>("shown");
        QTest::newRow("inside") << localDay(2026, 11, 12) << QDate(2026, 11, 12);
        QTest::newRow("before the first day") << localDay(2019, 5, 3) << QDate(2020, 1, 1);
        // The end of the range is itself a day that can be picked: the dialog must show 1 January
        // 2030, not 31 December 2029.
        QTest::newRow("after the last day") << localDay(2031, 2, 1) << QDate(2030, 1, 1);
        QTest::newRow("time of day dropped")
            << QDateTime(QDate(2026, 3, 9), QTime(23, 30), Qt::LocalTime) << QDate(2026, 3, 9);
    }
    void opensClampedIntoTheRange() {
        QFETCH(QDateTime, start);
        QFETCH(QDate, shown);
        Scene s;
        QVERIFY(s.load());
        s.openWith(start);
        // A popup counts as opened only after its enter transition, so this is polled before any
        // key is sent.
        QTRY_VERIFY(s.opened());
        QCOMPARE(s.cursor(), shown);
        // shownMonth counts from zero like a JavaScript month, while QDate counts from one:
        // November is 10 here.
        QCOMPARE(s.picker->property("shownMonth").toInt(), shown.month() - 1);
        QCOMPARE(s.picker->property("shownYear").toInt(), shown.year());
        // Enter picks the day on show, at local midnight.
        QTest::keyClick(s.window, Qt::Key_Return);
        QTRY_COMPARE(s.picks(), 1);
        QCOMPARE(s.lastPick(), shown);
        // The row that starts at 23:30 shows that the picker drops the time instead of carrying it
        // into the pick.
        QCOMPARE(s.window->property("lastPick").toDateTime().toLocalTime().time(), QTime(0, 0));
        QTRY_VERIFY(!s.opened());
    }

    // Arrows move by a day (mirrored in Arabic) and a week; Page keys by a month and a year.
    void keyboardMovesTheHighlightedDay_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QDate>("expected");
        const QDate start(2026, 11, 12);
        QTest::newRow("en right: next day") << "en" << int(Qt::Key_Right) << 0 << start.addDays(1);
        QTest::newRow("en left: previous day") << "en" << int(Qt::Key_Left) << 0 << start.addDays(-1);
        QTest::newRow("ar left: next day") << "ar" << int(Qt::Key_Left) << 0 << start.addDays(1);
        QTest::newRow("ar right: previous day") << "ar" << int(Qt::Key_Right) << 0 << start.addDays(-1);
        // Up and down do not depend on the reading direction, so each is tried in one language
        // only.
        QTest::newRow("down: next week") << "en" << int(Qt::Key_Down) << 0 << start.addDays(7);
        QTest::newRow("up: previous week") << "ar" << int(Qt::Key_Up) << 0 << start.addDays(-7);
        QTest::newRow("page down: next month") << "en" << int(Qt::Key_PageDown) << 0 << QDate(2026, 12, 12);
        QTest::newRow("shift page up: previous year")
            << "ar" << int(Qt::Key_PageUp) << int(Qt::ShiftModifier) << QDate(2025, 11, 12);
        QTest::newRow("end: last of month") << "en" << int(Qt::Key_End) << 0 << QDate(2026, 11, 30);
    }
    void keyboardMovesTheHighlightedDay() {
        QFETCH(QString, language);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QDate, expected);
        TestSupport::setLook(language, false);
        Scene s;
        QVERIFY(s.load());
        s.openWith(localDay(2026, 11, 12));
        QTRY_VERIFY(s.opened());
        QTest::keyClick(s.window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(s.cursor(), expected);
        // This is the keypad's Enter; opensClampedIntoTheRange uses the main Return key, so both
        // are covered.
        QTest::keyClick(s.window, Qt::Key_Enter);
        QTRY_COMPARE(s.picks(), 1);
        QCOMPARE(s.lastPick(), expected);
    }

    void escapeCancelsWithoutPick() {
        Scene s;
        QVERIFY(s.load());
        s.openWith(localDay(2026, 11, 12));
        QTRY_VERIFY(s.opened());
        // The highlight is moved first, so that Escape is tried on a changed day and not on an
        // untouched dialog.
        QTest::keyClick(s.window, Qt::Key_Right);
        QTest::keyClick(s.window, Qt::Key_Escape);
        QTRY_VERIFY(!s.opened());
        QCOMPARE(s.picks(), 0);
    }

    // The keyboard and the buttons stop at the ends of the range; earlier days cannot be clicked.
    void staysInsideTheRange() {
        TestSupport::setLook(QStringLiteral("en"), false);
        Scene s;
        QVERIFY(s.load());
        // The start of the range is moved before opening, so the dialog opens with the narrower
        // range already in force.
        s.picker->setProperty("from", localDay(2026, 11, 10));
        s.openWith(localDay(2026, 11, 12));
        QTRY_VERIFY(s.opened());
        QTest::keyClick(s.window, Qt::Key_Up);
        // A week before the 12th is the 5th, which lies before the range, so the highlight stops
        // at the 10th.
        QCOMPARE(s.cursor(), QDate(2026, 11, 10));
        QQuickItem *previousMonth = findVisibleItem(s.overlay(), QStringLiteral("previousMonthButton"));
        QVERIFY(previousMonth);
        // All of October lies before 10 November, so there is no month to go back to; the range
        // still ends in 2030, so the next month stays open.
        QVERIFY(!previousMonth->isEnabled());
        QQuickItem *nextMonth = findVisibleItem(s.overlay(), QStringLiteral("nextMonthButton"));
        QVERIFY(nextMonth);
        QVERIFY(nextMonth->isEnabled());
        QQuickItem *early = findVisibleItem(s.overlay(), QStringLiteral("day-9"));
        QVERIFY(early);
        QVERIFY(!early->isEnabled());
        // The click on the disabled day must also leave the dialog open, because the 20th is
        // clicked in the same dialog afterwards.
        QTest::mouseClick(s.window, Qt::LeftButton, {},
                          early->mapToScene(early->boundingRect().center()).toPoint());
        QCOMPARE(s.picks(), 0);
        // A click on a day inside the range picks it.
        QQuickItem *later = findVisibleItem(s.overlay(), QStringLiteral("day-20"));
        QVERIFY(later && later->isEnabled());
        QTest::mouseClick(s.window, Qt::LeftButton, {},
                          later->mapToScene(later->boundingRect().center()).toPoint());
        QTRY_COMPARE(s.picks(), 1);
        QCOMPARE(s.lastPick(), QDate(2026, 11, 20));
    }

    // Each day stands under its weekday, whatever the week's first day and the direction.
    void daysStandUnderTheirWeekday_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QDate>("month");
        QTest::newRow("en, a month from Tuesday") << "en" << QDate(2026, 12, 1);
        // In a week that begins on Sunday this month needs no empty cells before the 1st, while
        // December 2026 needs two.
        QTest::newRow("en, a month from Sunday") << "en" << QDate(2026, 11, 1);
        QTest::newRow("ar, a month from Sunday") << "ar" << QDate(2026, 11, 1);
        QTest::newRow("ar, a month from Friday") << "ar" << QDate(2027, 1, 1);
    }
    void daysStandUnderTheirWeekday() {
        QFETCH(QString, language);
        QFETCH(QDate, month);
        TestSupport::setLook(language, false);
        Scene s;
        QVERIFY(s.load());
        s.openWith(QDateTime(month.addDays(11), QTime(0, 0), Qt::LocalTime));
        QTRY_VERIFY(s.opened());
        const QLocale locale = AppLocalizations::instance()->locale();
        // Cells and headings may have different parents, so their centres are compared in scene
        // coordinates, which also take mirroring into account.
        const auto centreX = [](QQuickItem *item) {
            return item->mapToScene(item->boundingRect().center()).x();
        };
        for (int day : {1, 2, 7, 12, month.daysInMonth()}) {
            const QDate date = month.addDays(day - 1);
            QQuickItem *cell = findVisibleItem(s.overlay(), QStringLiteral("day-%1").arg(day));
            QVERIFY2(cell, qPrintable(QString::number(day)));
            // The expected weekday comes from QDate, not from the dialog: 1 December 2026 is day 2
            // of Qt's Monday-based week, a Tuesday. The heading is then found by its text, so it
            // must use the same locale's short names.
            const QString weekday = locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            QQuickItem *heading = TestSupport::findByText(s.overlay(), weekday);
            QVERIFY2(heading, qPrintable(weekday));
            // Half a cell allows for small differences in alignment, yet a day one full column
            // away still fails.
            QVERIFY2(
                qAbs(centreX(cell) - centreX(heading)) < cell->width() / 2,
                qPrintable(QStringLiteral("%1 is not under %2").arg(date.toString(Qt::ISODate), weekday)));
        }
    }

    void navigatesByMonthAndYear() {
        TestSupport::setLook(QStringLiteral("ar"), false);
        Scene s;
        QVERIFY(s.load());
        // The 31st is chosen because the next month is shorter.
        s.openWith(localDay(2026, 1, 31));
        QTRY_VERIFY(s.opened());
        QQuickItem *next = findVisibleItem(s.overlay(), QStringLiteral("nextMonthButton"));
        QQuickItem *nextYear = findVisibleItem(s.overlay(), QStringLiteral("nextYearButton"));
        QVERIFY(next && nextYear);
        // In Arabic the next month's button sits to the left of the previous month's.
        QQuickItem *previous = findVisibleItem(s.overlay(), QStringLiteral("previousMonthButton"));
        QVERIFY(next->mapToScene({0, 0}).x() < previous->mapToScene({0, 0}).x());
        QTest::mouseClick(s.window, Qt::LeftButton, {},
                          next->mapToScene(next->boundingRect().center()).toPoint());
        QCOMPARE(s.cursor(), QDate(2026, 2, 28)); // the month's last day stands in for the 31st
        QTest::mouseClick(s.window, Qt::LeftButton, {},
                          nextYear->mapToScene(nextYear->boundingRect().center()).toPoint());
        // The year step starts from the 28th already reached; the original 31st is not restored.
        // The button found before the first click is used again here, so it must survive a change
        // of month.
        QCOMPARE(s.cursor(), QDate(2027, 2, 28));
        QCOMPARE(s.picker->property("shownYear").toInt(), 2027);
    }

    void looks_data() { TestSupport::addLookRows(); }
    void looks() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        Scene s;
        QVERIFY(s.load());
        s.openWith(localDay(2026, 11, 12));
        QTRY_VERIFY(s.opened());
        QVERIFY(TestSupport::waitUntilSettled(s.window)); // the opening transition
        QQuickItem *title = findVisibleItem(s.overlay(), QStringLiteral("datePickerMonthTitle"));
        QVERIFY(title);
        // Only the year is compared, since the month's name changes with the language. It must be
        // in Latin digits in Arabic too.
        QVERIFY(title->property("text").toString().endsWith(QStringLiteral("2026")));
        TALLYVANE_VERIFY_CONTROLS_NAMED(s.window->contentItem());
        // The row's tag is part of the name, so each look keeps its own picture.
        TestSupport::saveScreenshot(s.window, QStringLiteral("date-picker-") + QTest::currentDataTag());
    }
};

TALLYVANE_TEST_MAIN(TestDatePickerDialog)
#include "tst_date_picker_dialog.moc"
