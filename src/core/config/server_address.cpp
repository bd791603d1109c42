/*
 * Turns a server address given for one run or fixed by the build into a normal form, or into a
 * phrase saying why it is refused. choose settles on one source before check sees its text, so a
 * refusal ends the decision and names that source. hostOf expects an address that check has
 * accepted and writes its host for people, keeping punycode where mixesScripts reports a label.
 * Nothing is kept between calls.
 */
#include "server_address.h"

#include <QHostAddress>
#include <QSet>
#include <QStringList>
#include <QStringView>
#include <QUrl>
#include <algorithm>

namespace {

bool isLoopbackHost(const QString &host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool hasControlOrSpace(const QString &text) {
    for (const QChar c : text)
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    return false;
}

// Whether the letters of one label of a host come from more than one script, the mark of a
// look-alike name ("аpple.com" with a Cyrillic "а"). Digits and hyphens belong to none; Han
// written with kana, Hangul or Bopomofo is one writing system.
bool mixesScripts(QStringView label) {
    QSet<QChar::Script> scripts;
    // Whole code points, so that a letter outside the basic plane is not seen as two surrogates
    // without a script.
    for (const char32_t c : label.toUcs4()) {
        const QChar::Script script = QChar::script(c);
        if (script != QChar::Script_Common && script != QChar::Script_Inherited &&
            script != QChar::Script_Unknown)
            scripts.insert(script);
    }
    using Set = QSet<QChar::Script>;
    // A label of digits and hyphens leaves the set empty, which every system contains, so it is
    // not mixed. Han with kana fits the first system; Latin with Cyrillic fits none and counts 2
    // scripts, so it is.
    for (const Set &system :
         {Set{QChar::Script_Han, QChar::Script_Hiragana, QChar::Script_Katakana},
          Set{QChar::Script_Han, QChar::Script_Hangul}, Set{QChar::Script_Han, QChar::Script_Bopomofo}}) {
        if (system.contains(scripts))
            return false;
    }
    return scripts.size() > 1;
}

} // namespace

namespace ServerAddress {

Checked check(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {{}, QStringLiteral("the address is empty")};
    if (hasControlOrSpace(trimmed))
        return {{}, QStringLiteral("the address contains blanks or control characters")};
    const QUrl url(trimmed, QUrl::StrictMode);
    // "example.com" has no scheme and is refused here; "localhost:8080" parses with "localhost" as
    // its scheme and is refused by the scheme test below.
    if (!url.isValid() || url.isRelative())
        return {{}, QStringLiteral("the address is not a valid URL (expected https://host[:port][/path])")};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return {{}, QStringLiteral("only https addresses are accepted")};
    if (url.host().isEmpty())
        return {{}, QStringLiteral("the address has no host")};
    if (scheme == QLatin1String("http") && !isLoopbackHost(url.host()))
        return {{}, QStringLiteral("plain http is accepted only for this computer (localhost); use https")};
    if (!url.userInfo().isEmpty())
        return {{}, QStringLiteral("the address must not carry a user name or password")};
    if (url.hasQuery() || url.hasFragment())
        return {{}, QStringLiteral("the address must not carry a query or a fragment")};
    QString normalised = url.toString(QUrl::FullyEncoded | QUrl::NormalizePathSegments);
    while (normalised.endsWith(QLatin1Char('/')))
        normalised.chop(1);
    return {normalised, {}};
}

ServerAddressChoice choose(const std::optional<QString> &commandLine,
                           const std::optional<QString> &environment, const QString &buildSetting) {
    QString source;
    QString text;
    // A --server given with an empty value still wins and is then refused as empty, whereas a
    // blank environment variable falls through to the build setting.
    if (commandLine) {
        source = QStringLiteral("--server");
        text = *commandLine;
    } else if (environment && !environment->trimmed().isEmpty()) {
        source = QString::fromLatin1(kEnvironmentVariable);
        text = *environment;
    } else {
        source = QStringLiteral("build setting");
        text = buildSetting;
    }
    const Checked checked = check(text);
    if (!checked.refusal.isEmpty())
        return {{},
                source,
                QStringLiteral("tallyvane: the server address from %1 is refused: %2")
                    .arg(source, checked.refusal)};
    return {checked.address, source, {}};
}

QString hostOf(const QString &address) {
    const QUrl url(address);
    // Decoded whatever Qt's list of top-level domains says; all in punycode when a label mixes
    // scripts.
    const QString ace = url.host(QUrl::EncodeUnicode);
    const QString unicode = QUrl::fromAce(ace.toLatin1(), QUrl::IgnoreIDNWhitelist);
    const QStringList labels = unicode.split(QLatin1Char('.'));
    const bool mixed =
        std::any_of(labels.cbegin(), labels.cend(), [](const QString &label) { return mixesScripts(label); });
    const QString host = mixed ? ace : unicode;
    // QUrl reports -1 when the address names no port.
    if (url.port() < 0)
        return host;
    return host + QLatin1Char(':') + QString::number(url.port());
}

} // namespace ServerAddress
