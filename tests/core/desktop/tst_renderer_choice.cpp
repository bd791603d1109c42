// The renderer a start uses: the software one without a GPU render node, the hardware path with
// one, and whatever the user set in QT_QUICK_BACKEND or QSG_RHI_BACKEND left to Qt.
#include "core/desktop/renderer_choice.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using RendererChoice::Renderer;

// The decision, the reading of the variables and the search for a device are tested apart:
// choose() gets its inputs as plain values and probe() looks in a folder of its own, so no result
// depends on the GPU of the machine running the test.
class TestRendererChoice : public QObject {
    Q_OBJECT

private slots:
    void choose_data() {
        QTest::addColumn<QString>("quickBackend"); // "-": unset
        QTest::addColumn<QString>("rhiBackend");
        QTest::addColumn<bool>("renderNode");
        QTest::addColumn<int>("renderer");
        QTest::addColumn<QString>("description");
        // Whether the search for a render node may run at all. A variable set by the user settles
        // the choice first, so those rows expect false even where a node exists.
        QTest::addColumn<bool>("probed");
        QTest::newRow("no render node")
            << "-"
            << "-" << false << int(Renderer::Software) << "software (no GPU render node)" << true;
        QTest::newRow("render node") << "-"
                                     << "-" << true << int(Renderer::Hardware)
                                     << "hardware (GPU render node found)" << true;
        QTest::newRow("QT_QUICK_BACKEND, no node")
            << "software"
            << "-" << false << int(Renderer::UserChosen) << "QT_QUICK_BACKEND=software" << false;
        QTest::newRow("QT_QUICK_BACKEND over a node")
            << "software"
            << "-" << true << int(Renderer::UserChosen) << "QT_QUICK_BACKEND=software" << false;
        QTest::newRow("QSG_RHI_BACKEND, no node")
            << "-"
            << "opengl" << false << int(Renderer::UserChosen) << "QSG_RHI_BACKEND=opengl" << false;
        // The second variable plays no part here: the description names only the one that won.
        QTest::newRow("both set: Qt Quick's first")
            << "software"
            << "opengl" << true << int(Renderer::UserChosen) << "QT_QUICK_BACKEND=software" << false;
    }
    void choose() {
        QFETCH(QString, quickBackend);
        QFETCH(QString, rhiBackend);
        QFETCH(bool, renderNode);
        QFETCH(int, renderer);
        QFETCH(QString, description);
        QFETCH(bool, probed);
        const auto value = [](const QString &v) {
            return v == QLatin1String("-") ? std::nullopt : std::optional<QString>(v);
        };
        bool asked = false;
        // The node search goes in as a callback, not as a ready answer, so the test can tell
        // whether choose() called it.
        const RendererChoice::Choice choice =
            RendererChoice::choose({value(quickBackend), value(rhiBackend)}, [&] {
                asked = true;
                return renderNode;
            });
        QCOMPARE(int(choice.renderer), renderer);
        QCOMPARE(choice.description, description);
        QCOMPARE(asked, probed);
    }

    // Empty variables choose nothing, as Qt reads them.
    void environment() {
        qputenv("QT_QUICK_BACKEND", "");
        // The spaces around the name are there to be trimmed: " opengl " must be read as "opengl".
        qputenv("QSG_RHI_BACKEND", " opengl ");
        const RendererChoice::Environment environment = RendererChoice::readEnvironment();
        QVERIFY(!environment.quickBackend);
        QCOMPARE(environment.rhiBackend, std::optional<QString>(QStringLiteral("opengl")));
        // The variables belong to the whole process, so they are taken away again; the two checks
        // below then cover variables that are not set at all.
        qunsetenv("QT_QUICK_BACKEND");
        qunsetenv("QSG_RHI_BACKEND");
        QVERIFY(!RendererChoice::readEnvironment().quickBackend);
        QVERIFY(!RendererChoice::readEnvironment().rhiBackend);
    }

    // Only a render node counts: the card node alone (a display without rendering) does not.
    void probe() {
        QTemporaryDir dri;
        QVERIFY(dri.isValid());
        QVERIFY(!RendererChoice::renderNodePresent(dri.path()));
        QFile card(QDir(dri.path()).filePath(QStringLiteral("card0")));
        QVERIFY(card.open(QIODevice::WriteOnly));
        card.close();
        QVERIFY(!RendererChoice::renderNodePresent(dri.path()));
        // An ordinary empty file is enough to be found: the probe goes by the name in the folder,
        // so the test needs no real device. card0 is still there, which shows that it does not
        // hide the node.
        QFile node(QDir(dri.path()).filePath(QStringLiteral("renderD128")));
        QVERIFY(node.open(QIODevice::WriteOnly));
        node.close();
        QVERIFY(RendererChoice::renderNodePresent(dri.path()));
        // A folder that does not exist means no render node, not an error.
        QVERIFY(!RendererChoice::renderNodePresent(QDir(dri.path()).filePath(QStringLiteral("missing"))));
    }
};

TALLYVANE_TEST_MAIN(TestRendererChoice)
#include "tst_renderer_choice.moc"
