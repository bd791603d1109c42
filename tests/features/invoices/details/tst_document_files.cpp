// The files the document actions write: names from a safe set of characters, the private folder
// of shared files (planted links and second links left untouched, the folder gone when the
// program ends), downloads into a folder made when missing, and failures worded from the file
// error with the earlier file intact.
#include "core/localization/app_localizations.h"
#include "core/share/share_folder.h"
#include "core/share/share_request.h"
#include "features/invoices/presentation/document/document_files.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that can't be opened reads as empty, so comparing with non-empty bytes also proves that
// the file is there.
QByteArray contents(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool plant(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The key of the Failure `write` throws; empty when it does not throw.
template <typename Write>
QString failureKey(Write write) {
    // Only Failure is caught; another exception type goes on to the test framework. Without a
    // throw the key stays empty and can't match the expected key, so a write that wrongly succeeds
    // fails the check.
    try {
        write();
    } catch (const DocumentFiles::Failure &e) {
        return e.key();
    }
    return {};
}

} // namespace

// Apart from the share folder, files go into temporary folders that each test makes for itself.
// The share folder is one for the whole run of the program, so its removal has to be watched from
// another process.
class TestDocumentFiles : public QObject {
    Q_OBJECT

private slots:
    void fileNamesFromASafeSet_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("fileName");
        // Nothing needed changing here, so the id is not added.
        QTest::newRow("plain") << "INV-2026-001"
                               << "7f3a9c21"
                               << "invoice_INV-2026-001.pdf";
        QTest::newRow("arabic letters and digits") << "فاتورة-١٢"
                                                   << "x"
                                                   << "invoice_فاتورة-١٢.pdf";
        // Whatever had to change takes the end of the record's id, so no two invoices share a file.
        QTest::newRow("slashes") << "INV/2026/001"
                                 << "inv-1"
                                 << "invoice_INV_2026_001_inv-1.pdf";
        // Each of the characters ' , = @ becomes one underscore, while the dot inside stays:
        // A__cc_evil_example.test. Of the 16-character id the last eight follow, 89abcdef.
        QTest::newRow("quote comma equals") << "A',cc=evil@example.test"
                                            << "0123456789abcdef"
                                            << "invoice_A__cc_evil_example.test_89abcdef.pdf";
        QTest::newRow("shell characters") << "$(x) `y` a b"
                                          << "id"
                                          << "invoice___x___y__a_b_id.pdf";
        QTest::newRow("division slash") << QStringLiteral("INV\u22152026") << "id"
                                        << "invoice_INV_2026_id.pdf";
        QTest::newRow("right-to-left override") << QStringLiteral("INV\u202Efdp.exe") << "id"
                                                << "invoice_INV_fdp.exe_id.pdf";
        QTest::newRow("control and line break") << "a\\b\nc\t"
                                                << "id"
                                                << "invoice_a_b_c__id.pdf";
        // Only the leading dot and the slash are replaced; the second dot is no longer first and
        // stays, giving _._x.
        QTest::newRow("climbing") << "../x"
                                  << "id"
                                  << "invoice__._x_id.pdf";
        QTest::newRow("leading dot") << ".hidden"
                                     << "id"
                                     << "invoice__hidden_id.pdf";
        // An empty id adds neither a suffix nor a trailing underscore, though the slash was
        // replaced.
        QTest::newRow("no id") << "a/b"
                               << ""
                               << "invoice_a_b.pdf";
    }
    void fileNamesFromASafeSet() {
        QFETCH(QString, number);
        QFETCH(QString, id);
        QFETCH(QString, fileName);
        QCOMPARE(DocumentFiles::invoiceFileName(number, id), fileName);
        QTemporaryDir dir;
        const QString path = DocumentFiles::writeInto(dir.path(), fileName, "%PDF");
        // The canonical path is compared because the temporary folder may itself be reached
        // through a symbolic link.
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(dir.path()).canonicalFilePath());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{fileName});
    }

    // INV/1 and INV:1 both turn into INV_1 and are told apart by the ends of their ids, aaaa1111
    // and bbbb2222. INV_1 needed no change and so carries no id: invoice_INV_1.pdf.
    void twoNumbersOfOneNameKeepTheirFiles() {
        const QString a =
            DocumentFiles::invoiceFileName(QStringLiteral("INV/1"), QStringLiteral("rec-aaaa1111"));
        const QString b =
            DocumentFiles::invoiceFileName(QStringLiteral("INV:1"), QStringLiteral("rec-bbbb2222"));
        const QString c =
            DocumentFiles::invoiceFileName(QStringLiteral("INV_1"), QStringLiteral("rec-cccc3333"));
        QCOMPARE(QSet<QString>({a, b, c}).size(), 3);
        // A very long number is cut, and names stay far under the 255 bytes of a file name.
        const QString longName =
            DocumentFiles::invoiceFileName(QString(300, QChar(0x0634)), QStringLiteral("id"));
        // Measured in bytes, not characters: the letter takes two bytes in UTF-8, so 300 of them
        // uncut would be 600.
        QVERIFY2(longName.toUtf8().size() < 230, qPrintable(QString::number(longName.toUtf8().size())));
    }

    void aNameThatWouldLeaveTheFolderIsRefused() {
        QTemporaryDir dir;
        // A step up, the parent itself, a subfolder and an empty name. Both writers refuse these
        // and don't rename them; replacing characters is left to invoiceFileName.
        for (const char *name : {"../x.pdf", "..", "a/b.pdf", ""}) {
            QCOMPARE(
                failureKey([&] { DocumentFiles::writeInto(dir.path(), QString::fromUtf8(name), "%PDF"); }),
                QStringLiteral("file_error_not_written"));
            QCOMPARE(
                failureKey([&] { DocumentFiles::writePrivate(dir.path(), QString::fromUtf8(name), "%PDF"); }),
                QStringLiteral("file_error_not_written"));
        }
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void theShareFolderIsPrivateAndUnguessable() {
        const QString folder = ShareFolder::path();
        QVERIFY(!folder.isEmpty());
        QCOMPARE(ShareFolder::path(), folder);
        QCOMPARE(QFileInfo(folder).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        struct stat st {};
        // lstat looks at the name itself, so a symbolic link to a folder would fail the S_ISDIR
        // check below.
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        // The mask 07777 takes in the set-id and sticky bits as well, so the mode must be exactly
        // 0700.
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        QCOMPARE(st.st_uid, ::getuid());
        // A random part in the name.
        QVERIFY2(QFileInfo(folder).fileName().size() >= QStringLiteral("tallyvane-share-XXXXXX").size(),
                 qPrintable(folder));
    }

    // Whatever stands at the shared file's name is removed, never written through.
    void aPlantedLinkOrForeignFileIsNotWrittenThrough_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("symbolic link") << "symlink";
        QTest::newRow("dangling symbolic link") << "dangling";
        QTest::newRow("second link to another file") << "hardlink";
        QTest::newRow("foreign file") << "file";
    }
    void aPlantedLinkOrForeignFileIsNotWrittenThrough() {
        QFETCH(QString, kind);
        // Both folders lie under the system's temporary folder, which matters for the hard link:
        // link() can't cross file systems.
        QTemporaryDir elsewhere;
        QTemporaryDir shared;
        const QString target = elsewhere.filePath(QStringLiteral("precious.txt"));
        QVERIFY(plant(target, "keep me"));
        const QString name = QStringLiteral("invoice_INV-1.pdf");
        const QString at = shared.filePath(name);
        const QByteArray atName = QFile::encodeName(at);
        const QByteArray targetName = QFile::encodeName(target);
        // In the dangling case the link points to new.txt, which doesn't exist; a plain open for
        // writing would follow the link and create it.
        if (kind == "symlink")
            QCOMPARE(::symlink(targetName.constData(), atName.constData()), 0);
        else if (kind == "dangling")
            QCOMPARE(
                ::symlink(QFile::encodeName(elsewhere.filePath("new.txt")).constData(), atName.constData()),
                0);
        else if (kind == "hardlink")
            QCOMPARE(::link(targetName.constData(), atName.constData()), 0);
        else
            QVERIFY(plant(at, "someone else's"));

        const QString written = DocumentFiles::writePrivate(shared.path(), name, "%PDF-1.4 shared");
        QCOMPARE(written, QFileInfo(at).absoluteFilePath());
        // The link or foreign file is gone from the name, yet what it pointed to is untouched. For
        // the hard link this means the old name was removed and a new file made: truncating it in
        // place would have emptied precious.txt as well.
        QCOMPARE(contents(target), QByteArray("keep me"));
        QVERIFY(!QFile::exists(elsewhere.filePath("new.txt")));
        struct stat st {};
        QCOMPARE(::lstat(atName.constData(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode));
        // One link means that the new file shares its inode with no other name.
        QCOMPARE(st.st_nlink, nlink_t(1));
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
        QCOMPARE(contents(at), QByteArray("%PDF-1.4 shared"));
        // Sharing again replaces the file, still the user's only.
        DocumentFiles::writePrivate(shared.path(), name, "%PDF again");
        QCOMPARE(contents(at), QByteArray("%PDF again"));
        // Hidden and System are listed too, so a leftover temporary file or a broken link would
        // show up.
        QCOMPARE(QDir(shared.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{name});
    }

    // The folder of the run goes when the program ends: a child run of this test prints it.
    void theShareFolderGoesWithTheProgram() {
        // This branch runs in the child. It reports its folder and returns before the code that
        // starts a child, so runs don't nest.
        if (qEnvironmentVariableIsSet("TALLYVANE_SHARE_FOLDER_PROBE")) {
            const QString folder = ShareFolder::path();
            // The file makes the folder non-empty, so its removal has to take the contents along.
            DocumentFiles::writePrivate(folder, QStringLiteral("invoice_1.pdf"), "%PDF");
            QFile out(qEnvironmentVariable("TALLYVANE_SHARE_FOLDER_PROBE"));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QFile::encodeName(folder));
            return;
        }
        QTemporaryDir dir;
        const QString report = dir.filePath(QStringLiteral("folder"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TALLYVANE_SHARE_FOLDER_PROBE"), report);
        child.setProcessEnvironment(env);
        // Naming the function makes Qt Test run just this test in the child.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("theShareFolderGoesWithTheProgram")});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        const QString folder = QFile::decodeName(contents(report));
        // An empty or missing report would give an empty folder name, and the check that it no
        // longer exists would then pass for nothing.
        QVERIFY(folder.startsWith(QDir::tempPath()));
        QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
    }

    void downloadsMakeTheirFolderAndReplaceAtOnce() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Downloads/Invoices"));
        const QString path = DocumentFiles::writeInto(folder, QStringLiteral("a.pdf"), "first");
        QCOMPARE(contents(path), QByteArray("first"));
        DocumentFiles::writeInto(folder, QStringLiteral("a.pdf"), "second");
        QCOMPARE(contents(path), QByteArray("second"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"a.pdf"});
    }

    void aFailedWriteIsWordedAndKeepsTheEarlierFile() {
        QTemporaryDir dir;
        QVERIFY(plant(dir.filePath("file"), "x"));
        // A folder that cannot be made (a file stands in its way).
        QCOMPARE(failureKey([&] { DocumentFiles::writeInto(dir.filePath("file/sub"), "a.pdf", "%PDF"); }),
                 QStringLiteral("file_error_no_folder"));
        // Unlike writeInto, writePrivate doesn't create a missing folder but fails.
        QCOMPARE(failureKey([&] { DocumentFiles::writePrivate(dir.filePath("missing"), "a.pdf", "%PDF"); }),
                 QStringLiteral("file_error_no_folder"));

        // Running out of room half-way (a file size limit stands in for a full disk).
        const QString path = DocumentFiles::writeInto(dir.path(), QStringLiteral("a.pdf"), "earlier");
        struct sigaction ignore {};
        struct sigaction previous {};
        // By default SIGXFSZ ends the process. Ignored, it lets the write beyond the limit fail
        // with an error that the code can word.
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &previous);
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        // The soft limit alone is lowered, since a process without privileges could not raise the
        // hard limit again. The 65536 bytes of big run past 4096 part of the way through.
        small.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &small);
        const QByteArray big(64 * 1024, 'p');
        // The keys are kept and compared after the limit and the signal handler are back: a
        // failing QCOMPARE returns at once and would leave both in force for later tests.
        const QString replaceKey = failureKey([&] { DocumentFiles::writeInto(dir.path(), "a.pdf", big); });
        const QString privateKey = failureKey([&] { DocumentFiles::writePrivate(dir.path(), "b.pdf", big); });
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::sigaction(SIGXFSZ, &previous, nullptr);
        QCOMPARE(replaceKey, QStringLiteral("file_error_disk_full"));
        QCOMPARE(privateKey, QStringLiteral("file_error_disk_full"));
        QCOMPARE(contents(path), QByteArray("earlier"));
        // No half-written file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.pdf", "file"}));
    }

    void reasonsAreWordedInBothLanguages_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("english");
        QTest::newRow("ENOSPC") << ENOSPC << "The disk is full";
        QTest::newRow("EDQUOT") << EDQUOT << "The disk is full";
        QTest::newRow("EROFS") << EROFS << "The folder is read-only";
        QTest::newRow("EACCES") << EACCES << "The folder is read-only";
        QTest::newRow("ENOENT") << ENOENT << "The folder cannot be found or created";
        QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << "The file name is too long";
        QTest::newRow("EIO") << EIO << "The file could not be written";
    }
    void reasonsAreWordedInBothLanguages() {
        QFETCH(int, error);
        QFETCH(QString, english);
        const QString key = DocumentFiles::reasonKey(error);
        QCOMPARE(AppLocalizations::lookup("en", key), std::optional<QString>(english));
        const std::optional<QString> arabic = AppLocalizations::lookup("ar", key);
        // The Arabic must differ from the English, which catches a text copied over untranslated.
        QVERIFY(arabic && !arabic->isEmpty() && *arabic != english);
    }

    void theShareTextCarriesNoControls_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::newRow("plain") << "Invoice INV-1"
                               << "Invoice INV-1";
        QTest::newRow("override") << QStringLiteral("Invoice \u202Efdp.exe") << "Invoice fdp.exe";
        // Direction controls vanish without a space in their place, whereas in the row below the
        // line break, the return and the tab become one space each: x\r\t gives x and two spaces.
        QTest::newRow("isolates and marks")
            << QStringLiteral("Invoice \u2066A\u2069\u200E\u200F\u061C") << "Invoice A";
        QTest::newRow("line breaks and controls") << "Invoice 1\nBcc: x\r\t"
                                                  << "Invoice 1 Bcc: x  ";
    }
    void theShareTextCarriesNoControls() {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        const ShareRequest request(QStringLiteral("/tmp/a.pdf"), text);
        QCOMPARE(request.text(), plain);
    }
};

TALLYVANE_TEST_MAIN(TestDocumentFiles)
#include "tst_document_files.moc"
