// The shared views in a real window (Xvfb), Arabic right to left and English left to right, light
// and dark: texts come from the table, the layout mirrors, nothing is clipped, fonts are Cairo; a
// filled read-only field keeps its caption, a disabled button says so, a fresh drop-down's first
// arrow key picks its first entry.
#include "core/localization/app_localizations.h"
#include "core/theme/app_theme.h"
#include "presentation/press_action_accessible.h"
#include "quick_items.h"
#include "tallyvane_app.h"
#include "test_support.h"

#include <QAccessible>
#include <QFontInfo>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <algorithm>

namespace {
// Builds a small window of shared controls from this QML string in an engine of each test's own,
// then examines the live items from C++. Items are found by objectName, so the names here and the
// strings in the tests have to change together. The tests act by setting properties, sending key
// presses or switching the language and look, and read the outcome back from item properties,
// scene positions and accessibility states. Language and look are process-wide: cleanup() puts
// them back to Arabic and light after each test, and switchesLanguageAndLookLive() counts on
// finding them so.
const char *const kScene = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

ApplicationWindow {
    width: 720; height: 780; visible: true
    LayoutMirroring.enabled: AppLocalizations.isRTL
    LayoutMirroring.childrenInherit: true
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary
    Material.background: AppTheme.background
    Material.foreground: AppTheme.textPrimary
    color: AppTheme.background
    font.family: AppTheme.fontFamily
    header: AppTitleBar {
        title: qsTr("customer_statement")
        actions: ToolButton { text: "\u2315"; Accessible.name: qsTr("search") }
    }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        RowLayout {
            objectName: "chips"
            spacing: 8
            StatusChip { objectName: "chipPaid"; label: qsTr("paid"); type: StatusChipType.Success; fontSize: 12 }
            StatusChip { label: qsTr("overdue"); type: StatusChipType.Error }
            StatusChip { label: qsTr("pending_sync"); type: StatusChipType.Warning }
            StatusChip { label: qsTr("sent"); type: StatusChipType.Info }
            StatusChip { objectName: "chipDraft"; label: qsTr("draft"); type: StatusChipType.Neutral }
        }
        AppCard {
            Layout.fillWidth: true
            ColumnLayout {
                anchors.fill: parent
                Label { objectName: "amount"; text: Formatters.formatCurrency(-1234567.5); font: AppTheme.titleLarge }
                Label { objectName: "date"; text: Formatters.formatDate(new Date(2024, 2, 5)); font: AppTheme.bodyMedium }
                Label { objectName: "longText"; Layout.fillWidth: true; wrapMode: Text.Wrap
                        text: qsTr("single_session_signed_out"); font: AppTheme.bodyMedium }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            AppTextField { objectName: "field"; Layout.fillWidth: true; placeholderText: qsTr("username") }
            AppTextField { Layout.fillWidth: true; placeholderText: qsTr("password"); errorText: qsTr("field_required") }
        }
        RowLayout {
            Layout.fillWidth: true
            IconTextField { objectName: "readOnlyField"; Layout.fillWidth: true; readOnly: true; leadingIcon: "phone"
                            placeholderText: qsTr("phone"); text: "0501234567" }
            AppButton { objectName: "disabledButton"; text: qsTr("save"); enabled: false }
        }
        ChoiceField {
            objectName: "choice"
            property int chosen: -1
            Layout.fillWidth: true
            label: qsTr("customer_name")
            hint: qsTr("select_customer")
            currentIndex: chosen
            onActivated: (i) => chosen = i
        }
        EmptyState {
            objectName: "empty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            icon: "receipt_long"
            message: qsTr("no_invoices")
            action: AppButton { objectName: "retry"; text: qsTr("retry") }
        }
    }
    AppFab { anchors.right: parent.right; anchors.bottom: parent.bottom; anchors.margins: 16; Accessible.name: qsTr("add") }
}
)";

using TestSupport::findItem;

// Every text item shows its whole text: its content fits the width it was given, or it wraps.
void verifyNothingClipped(QQuickItem *root) {
    for (QQuickItem *child : root->childItems()) {
        if (child->isVisible() && child->inherits("QQuickText") && child->property("wrapMode").toInt() == 0 &&
            child->property("elide").toInt() == 0) {
            const qreal needed = child->property("contentWidth").toReal();
            QVERIFY2(needed <= child->width() + 1 || child->width() == 0,
                     qPrintable(child->property("text").toString()));
        }
        // The descent goes through each child, whatever its type. A check that fails one level
        // down returns from that level only: the failure is recorded, and the outer loops go on
        // with the next sibling.
        verifyNothingClipped(child);
    }
}
} // namespace

// The engine is a local of each test and owns the window it loads, so both are gone before
// cleanup() changes the look. Window and item pointers must not outlive the test function.
class TestSharedViewsWindow : public QObject {
    Q_OBJECT

private slots:
    // Runs once, ahead of the first scene, since both set-ups serve the whole process and the font
    // family and accessibility checks come later.
    void initTestCase() {
        TallyvaneApp::loadFonts();
        PressActionAccessible::install(); // as the application's window has it
    }
    // Qt Test calls this after each data row too, and also after a failed one, so a row that stops
    // halfway leaves no English or dark look to the next.
    void cleanup() { TestSupport::setLook(QStringLiteral("ar"), false); }

    // The rows have to supply the columns "language" and "dark", which the test fetches by these
    // names.
    void rendersInBothDirectionsAndLooks_data() { TestSupport::addLookRows(); }
    void rendersInBothDirectionsAndLooks() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        // Set before the scene is loaded, so that the controls are created in this look and no
        // colour change is under way when they are compared.
        TestSupport::setLook(language, dark);
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/")); // the module's QML files live under qrc:/Tallyvane
        // The QML comes from the string; the URL only names it in error messages and serves as the
        // base for relative references. A scene with an error leaves rootObjects() empty, which
        // the next line catches.
        engine.loadData(kScene, QUrl(QStringLiteral("qrc:/SharedViewsScene.qml")));
        QVERIFY(!engine.rootObjects().isEmpty());
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *root = window->contentItem();

        const bool rtl = language == QLatin1String("ar");
        QQuickItem *paid = findItem(root, QStringLiteral("chipPaid"));
        QQuickItem *draft = findItem(root, QStringLiteral("chipDraft"));
        QVERIFY(paid && draft);
        // The first badge starts the row: at the right in Arabic, at the left in English.
        QTRY_COMPARE(paid->mapToScene({0, 0}).x() > draft->mapToScene({0, 0}).x(), rtl);
        // The expected text is looked up for the row's language directly, independently of the
        // language the scene took its own text from.
        QCOMPARE(paid->property("label").toString(),
                 AppLocalizations::lookup(language, QStringLiteral("paid")).value());
        QCOMPARE(findItem(root, QStringLiteral("retry"))->property("text").toString(),
                 *AppLocalizations::lookup(language, QStringLiteral("retry")));
        // The scene formats -1234567.5: a right-to-left mark, the minus sign, thousands in groups,
        // two decimals, a no-break space and the currency. The expected string does not depend on
        // the row, so the amount has to read the same in English.
        QCOMPARE(findItem(root, QStringLiteral("amount"))->property("text").toString(),
                 QStringLiteral("\u200F-1,234,567.50\u00A0\u0631.\u0633 "));
        // JavaScript counts months from zero, so new Date(2024, 2, 5) is 5 March. The Arabic month
        // name is expected in the English rows as well.
        QVERIFY(findItem(root, QStringLiteral("date"))
                    ->property("text")
                    .toString()
                    .contains(QString::fromUtf16(u"مارس")));
        const QFont font = findItem(root, QStringLiteral("longText"))->property("font").value<QFont>();
        // QFontInfo gives the family really matched, where QFont would only repeat the one asked
        // for; a fallback font therefore fails here.
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Cairo"));
        QCOMPARE(window->color(),
                 dark ? AppTheme::darkTheme().background : AppTheme::lightTheme().background);
        QCOMPARE(paid->property("color").value<QColor>(),
                 dark ? AppThemeColors::dark().successContainer : AppThemeColors::light().successContainer);
        // A filled read-only field keeps its name in view, inside its box and above its text.
        QQuickItem *readOnly = findItem(root, QStringLiteral("readOnlyField"));
        // The scene does not declare this item: it is found inside the control, under the field's
        // objectName with "Caption" added. The editable field's caption is looked up in the same
        // way further down.
        QQuickItem *caption = findItem(root, QStringLiteral("readOnlyFieldCaption"));
        QVERIFY(readOnly && caption);
        QVERIFY(caption->isVisible());
        QCOMPARE(caption->property("text").toString(),
                 *AppLocalizations::lookup(language, QStringLiteral("phone")));
        // The box is taken as the top 56 pixels of the control, whatever its full height. Both
        // rectangles are mapped to the scene, so they can be compared although they start in
        // different items.
        const QRectF box = readOnly->mapRectToScene(QRectF(0, 0, readOnly->width(), 56));
        const QRectF captionBox = caption->mapRectToScene(QRectF(0, 0, caption->width(), caption->height()));
        QVERIFY2(box.contains(captionBox),
                 qPrintable(QStringLiteral("%1 %2").arg(captionBox.bottom()).arg(box.bottom())));
        // Over the text, clear of the phone symbol on either side.
        const QRectF textArea =
            readOnly->mapRectToScene(QRectF(readOnly->property("leftPadding").toReal(), 0,
                                            readOnly->width() - readOnly->property("leftPadding").toReal() -
                                                readOnly->property("rightPadding").toReal(),
                                            56));
        // With a width of 300, a left padding of 48 and a right padding of 16, the area runs from
        // 48 to 284. One pixel of slack at each side makes that 47 to 285; top and bottom get
        // none.
        QVERIFY2(textArea.adjusted(-1, 0, 1, 0).contains(captionBox), qPrintable(language));
        QVERIFY(!findItem(root, QStringLiteral("fieldCaption"))->isVisible()); // editable: the hint as usual
        // A disabled button says so to assistive technology.
        QAccessibleInterface *button =
            QAccessible::queryAccessibleInterface(findItem(root, "disabledButton"));
        // The interface belongs to QAccessible's cache and is not deleted here.
        QVERIFY(button);
        QVERIFY(button->state().disabled);
        // The counter-check: an enabled button must not report the state, or a control that always
        // claimed to be disabled would pass.
        QVERIFY(!QAccessible::queryAccessibleInterface(findItem(root, "retry"))->state().disabled);
        verifyNothingClipped(root);
        TALLYVANE_VERIFY_CONTROLS_NAMED(window->contentItem());
        // The row's tag keeps the four looks' pictures apart.
        TestSupport::saveScreenshot(window, QStringLiteral("shared-views-") + QTest::currentDataTag());
    }

    // A drop-down whose entries arrive after it is made (a list from the back end): nothing is
    // chosen, and the first arrow key picks the first entry, with the list closed or open.
    void firstArrowKeyPicksTheFirstEntry_data() {
        QTest::addColumn<bool>("open");
        QTest::newRow("closed") << false;
        QTest::newRow("open") << true;
    }
    void firstArrowKeyPicksTheFirstEntry() {
        QFETCH(bool, open);
        TestSupport::setLook(QStringLiteral("en"), false);
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.loadData(kScene, QUrl(QStringLiteral("qrc:/SharedViewsScene.qml")));
        QVERIFY(!engine.rootObjects().isEmpty());
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *choice = findItem(window->contentItem(), QStringLiteral("choice"));
        QQuickItem *box = findItem(window->contentItem(), QStringLiteral("choiceBox"));
        QVERIFY(choice && box);
        choice->setProperty("model", QVariantList{"Ahmed", "Sara", "Omar"});
        // A plain ComboBox may select index 0 when it is given a model. The key press would then
        // move on to index 1, so the empty choice is confirmed before any key is sent.
        QCOMPARE(box->property("currentIndex").toInt(), -1);
        box->forceActiveFocus(Qt::TabFocusReason);
        // Key events go to the item with active focus, which it gets only once the window is
        // active; keys sent earlier would be lost.
        QTRY_VERIFY(box->hasActiveFocus());
        if (open) {
            QTest::keyClick(window, Qt::Key_Space);
            QObject *popup = qvariant_cast<QObject *>(box->property("popup"));
            QVERIFY(popup);
            // The keys wait until the list has finished opening. Down then only moves the
            // highlight, and Return is what chooses the entry.
            QTRY_VERIFY(popup->property("opened").toBool());
            QTest::keyClick(window, Qt::Key_Down);
            QTest::keyClick(window, Qt::Key_Return);
        } else {
            // With the list closed, the arrow key alone has to make the choice.
            QTest::keyClick(window, Qt::Key_Down);
        }
        // "chosen" starts at -1 and is written only by the scene's onActivated handler, so 0
        // proves that the choice was announced with its index, not merely displayed.
        QTRY_COMPARE(choice->property("chosen").toInt(), 0);
    }

    // Text from a record is shown as it is written: markup in a customer's name or an error text
    // neither styles the text nor fetches anything.
    void markupInRecordsStaysText() {
        QTcpServer listener;
        // No port is given, so the system picks a free one, and the image address below is built
        // from it.
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        const QString hostile = QStringLiteral("<img src=\"http://127.0.0.1:%1/x.png\"><font size=7 "
                                               "color=red>Big</font>")
                                    .arg(listener.serverPort());
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        // "hostile" is a required property, so its value has to be set before loading; without it
        // the window would not be created.
        engine.setInitialProperties({{QStringLiteral("hostile"), hostile}});
        engine.loadData(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane
ApplicationWindow {
    required property string hostile
    width: 600; height: 600; visible: true
    header: AppTitleBar { title: hostile }
    ColumnLayout {
        anchors.fill: parent
        StatusChip { label: hostile; type: StatusChipType.Info }
        AppTextField { Layout.fillWidth: true; placeholderText: "x"; errorText: hostile }
        ErrorView { Layout.fillWidth: true; Layout.preferredHeight: 200; errorText: hostile }
        EmptyState { Layout.fillWidth: true; Layout.fillHeight: true; icon: "receipt_long"; message: hostile }
    }
}
)",
                        QUrl(QStringLiteral("qrc:/MarkupScene.qml")));
        QVERIFY(!engine.rootObjects().isEmpty());
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(1000); // a fetch that never comes: nothing to wait on but time
        QVERIFY2(!listener.waitForNewConnection(0), "a text fetched an image");
        int shown = 0;
        const QList<QQuickItem *> texts = window->findChildren<QQuickItem *>();
        for (QQuickItem *item : texts) {
            // The text property returns the source string even when the text is drawn styled, so
            // this match only finds the items. The format check below it tells how they are shown:
            // under the default, Text.AutoText, the markup would be interpreted.
            if (item->inherits("QQuickText") && item->property("text").toString() == hostile) {
                QCOMPARE(item->property("textFormat").toInt(), 0); // Text.PlainText
                ++shown;
            }
        }
        // Keeps the loop from passing when it has found nothing to check.
        QVERIFY(shown >= 4);
    }

    void switchesLanguageAndLookLive() {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/")); // the module's QML files live under qrc:/Tallyvane
        engine.loadData(kScene, QUrl(QStringLiteral("qrc:/SharedViewsScene.qml")));
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *root = window->contentItem();
        QQuickItem *paid = findItem(root, QStringLiteral("chipPaid"));
        QQuickItem *draft = findItem(root, QStringLiteral("chipDraft"));
        // Confirms the right-to-left start, without which the reversed order after the switch
        // would prove nothing.
        QTRY_VERIFY(paid->mapToScene({0, 0}).x() > draft->mapToScene({0, 0}).x());
        QList<QColor> shownColours;
        // Connected before the look changes, so that the first steps of the colour animation are
        // recorded too.
        QObject::connect(window, &QQuickWindow::colorChanged, window,
                         [&] { shownColours.append(window->color()); });
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        AppTheme::instance()->setDark(true);
        // The label's binding follows the language at once. The positions wait for the next layout
        // pass and the window's colour for its animation, hence the retrying checks after this
        // one.
        QCOMPARE(paid->property("label").toString(), QStringLiteral("Paid"));
        QTRY_VERIFY(paid->mapToScene({0, 0}).x() < draft->mapToScene({0, 0}).x());
        QTRY_COMPARE(window->color(), AppTheme::darkTheme().background);
        // On the way through the 200 ms change the window showed a colour between the two looks.
        QVERIFY(std::any_of(shownColours.cbegin(), shownColours.cend(), [](const QColor &between) {
            // An abrupt change would record the dark background alone, and no change would leave
            // the list empty; std::any_of is false for both.
            return between != AppTheme::lightTheme().background &&
                   between != AppTheme::darkTheme().background;
        }));
        QCOMPARE(paid->property("color").value<QColor>(), AppThemeColors::dark().successContainer);
    }
};

// The class is defined in this source file, so its meta-object code has to be included after it.
TALLYVANE_TEST_MAIN(TestSharedViewsWindow)
#include "tst_shared_views_window.moc"
