// The data folder and the settings file are the owner's only from their creation (a umask of
// 022 would otherwise leave them readable by everyone), and ones left more open are narrowed.
#include "core/utils/preference_store.h"
#include "core/utils/private_paths.h"
#include "platform_services.h"
#include "test_support.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {
mode_t modeOf(const QString &path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 07777;
    return info.st_mode & 0777;
}

void run(const QString &serviceName) {
    for (const PlatformService &service : defaultPlatformServices()) {
        if (service.name == serviceName)
            service.registerService();
    }
}
} // namespace

class TestPrivatePaths : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    mode_t m_umask = 0;

private slots:
    void initTestCase() {
        m_umask = ::umask(022);
        // Qt's test mode keeps its folders under the home: a home of this test's own, so the
        // folders made and removed here are no other test's.
        qputenv("HOME", QFile::encodeName(m_home.path()));
    }
    void cleanupTestCase() { ::umask(m_umask); }

    void dataFolderMadePrivate_data() {
        QTest::addColumn<bool>("existed");
        QTest::newRow("made") << false;
        QTest::newRow("left open before") << true;
    }
    void dataFolderMadePrivate() {
        QFETCH(bool, existed);
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(data.startsWith(m_home.path()));
        QDir(data).removeRecursively();
        if (existed) {
            QVERIFY(QDir().mkpath(data));
            QCOMPARE(modeOf(data), mode_t(0755));
        }
        run(QStringLiteral("directory paths"));
        QCOMPARE(modeOf(data), mode_t(0700));
    }

    void settingsFileMadePrivate_data() {
        QTest::addColumn<QString>("name"); // "" for the application's own settings file
        QTest::addColumn<bool>("existed");
        QTest::newRow("own, made") << QString() << false;
        QTest::newRow("ini, made") << "prefs.ini" << false;
        QTest::newRow("ini, left open before") << "prefs.ini" << true;
    }
    void settingsFileMadePrivate() {
        QFETCH(QString, name);
        QFETCH(bool, existed);
        const QString path = name.isEmpty() ? QSettings().fileName() : m_home.filePath(name);
        QVERIFY(path.startsWith(m_home.path()));
        QFile::remove(path);
        if (existed) {
            QFile open(path);
            QVERIFY(open.open(QIODevice::WriteOnly));
            open.close();
            QVERIFY(open.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadOther | QFileDevice::ReadGroup));
        }
        SettingsPreferenceStore store(name.isEmpty() ? QString() : path);
        TestSupport::finish(store.writeString(QStringLiteral("language"), QStringLiteral("en")));
        QCOMPARE(modeOf(path), mode_t(0600));
        // Written again (the file replaced): still the owner's only, and the value kept.
        TestSupport::finish(store.writeString(QStringLiteral("theme"), QStringLiteral("dark")));
        QCOMPARE(modeOf(path), mode_t(0600));
        QCOMPARE(TestSupport::finish(store.readString(QStringLiteral("language"))), QStringLiteral("en"));
    }

    // A link planted where the settings file goes is not followed.
    void plantedLinkNotFollowed() {
        const QString target = m_home.filePath("elsewhere");
        QFile victim(target);
        QVERIFY(victim.open(QIODevice::WriteOnly));
        victim.write("untouched");
        victim.close();
        QVERIFY(
            victim.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        const QString link = m_home.filePath("linked.ini");
        QVERIFY(QFile::link(target, link));
        QVERIFY(!PrivatePaths::makeFile(link));
        QCOMPARE(modeOf(target), mode_t(0604));
    }
};

TALLYVANE_TEST_MAIN(TestPrivatePaths)
#include "tst_private_paths.moc"
