#pragma once

// Reading a PDF back with poppler's tools (pdfinfo, pdftotext, pdftoppm) and zbarimg.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace PdfTools {

inline QString run(const QString &program, const QStringList &args, int *exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    const bool finished = p.waitForFinished(60000);
    if (exitCode)
        *exitCode = finished ? p.exitCode() : -1;
    if (!finished || (p.exitCode() != 0 && !exitCode))
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline bool write(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// "Page size: 226.772 x 310.5 pts": width and height in points; {-1, -1} when unreadable.
inline QSizeF pageSize(const QString &path) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))
            .match(run("pdfinfo", {path}));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF(-1, -1);
}

inline int pages(const QString &path) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run("pdfinfo", {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text in logical order, Arabic presentation forms folded to their letters and the direction
// marks pdftotext adds removed.
inline QString text(const QString &path) {
    QString out = run("pdftotext", {"-layout", path, "-"}).normalized(QString::NormalizationForm_KC);
    out.remove(
        QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    return out;
}

// The left edge (points) of the first word `word` on the first page; -1 when absent.
inline double wordLeft(const QString &path, const QString &word) {
    const QString html = run("pdftotext", {"-bbox", "-f", "1", "-l", "1", path, "-"})
                             .normalized(QString::NormalizationForm_KC);
    const QRegularExpression re(
        QStringLiteral("xMin=\"([0-9.]+)\"[^>]*>%1<").arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch m = re.match(html);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// The first page rasterised at `dpi` into `pngBase`.png.
inline bool rasterise(const QString &path, const QString &pngBase, int dpi = 300) {
    int code = -1;
    run("pdftoppm", {"-png", "-r", QString::number(dpi), "-singlefile", "-f", "1", "-l", "1", path, pngBase},
        &code);
    return code == 0;
}

// What the QR symbols on `png` hold (zbarimg exits 4 when it finds none).
inline QByteArray readQr(const QString &png, int *exitCode) {
    return run("zbarimg", {"--quiet", "--raw", "-Sdisable", "-Sqrcode.enable", png}, exitCode)
        .toUtf8()
        .trimmed();
}

} // namespace PdfTools
