/*
 * Looks up interface texts and carries a language change to the whole application. One
 * process-wide object owns the notifier; its changed signal leads to onLanguageChanged(), which
 * updates the table translator, layout direction and QML engines in turn. Qt's own catalogues
 * follow later, since they are opened on a worker thread. Translators can be installed only once
 * an application object exists, so instance() and create() try again at each call until that
 * succeeds.
 */
#include "app_localizations.h"

#include "app_localizations_table.h"
#include "localization_providers.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJSEngine>
#include <QLibraryInfo>
#include <QQmlEngine>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

namespace {

using AppLocalizationsTable::Entry;

// Built once, at the first lookup. It stores pointers to the entries, so both tables must live as
// long as the process. Where both tables have a key, the entries() text wins.
const QHash<QString, const Entry *> &index() {
    static const QHash<QString, const Entry *> byKey = [] {
        QHash<QString, const Entry *> h;
        for (const Entry &e : AppLocalizationsTable::entries())
            h.insert(QString::fromUtf16(e.key), &e);
        for (const Entry &e : AppLocalizationsTable::extraEntries())
            if (!h.contains(QString::fromUtf16(e.key)))
                h.insert(QString::fromUtf16(e.key), &e);
        return h;
    }();
    return byKey;
}

// Qt's own texts for its standard controls and dialogs.
const char *const kQtCatalogues[] = {"qtbase", "qtdeclarative"};

} // namespace

AppLocalizations::AppLocalizations(QObject *parent)
    : QObject(parent) {
    // Must exist before any change arrives, because onLanguageChanged() uses it without a check.
    m_tableTranslator = new TableTranslator(this);
    connect(&m_notifier, &LanguageNotifier::changed, this, &AppLocalizations::onLanguageChanged);
}

AppLocalizations *AppLocalizations::instance() {
    static auto *localizations = new AppLocalizations();
    localizations->installTranslators();
    return localizations;
}

AppLocalizations *AppLocalizations::create(QQmlEngine *engine, QJSEngine *) {
    auto *self = instance();
    // Without this the QML engine would own the singleton and delete it on shutdown, while C++
    // code and other engines still use it.
    QJSEngine::setObjectOwnership(self, QJSEngine::CppOwnership);
    // Drops engines destroyed since the last call; their QPointers have become null.
    self->m_engines.removeAll(nullptr);
    if (engine)
        self->m_engines.append(engine);
    self->installTranslators();
    return self;
}

// Accepts exactly "ar" and "en": a code with a country, such as "en_US", gives nothing.
std::optional<QString> AppLocalizations::lookup(const QString &languageCode, const QString &key) {
    const bool ar = languageCode == QLatin1String("ar");
    if (!ar && languageCode != QLatin1String("en"))
        return std::nullopt;
    const auto it = index().constFind(key);
    if (it == index().constEnd())
        return std::nullopt;
    return QString::fromUtf16(ar ? (*it)->ar : (*it)->en);
}

// Lists only entries(); keys found solely in extraEntries() are left out, though lookup() resolves
// them.
QStringList AppLocalizations::keys() {
    QStringList out;
    out.reserve(int(AppLocalizationsTable::kKeyCount));
    for (const Entry &e : AppLocalizationsTable::entries())
        out.append(QString::fromUtf16(e.key));
    return out;
}

QString AppLocalizations::translate(const QString &key) const {
    return lookup(languageCode(), key).value_or(key);
}

void AppLocalizations::setLanguage(const QString &code) {
    m_notifier.setLanguage(code);
}

void AppLocalizations::chooseLanguage(const QString &code) {
    m_notifier.chooseLanguage(code);
}

QString AppLocalizations::nativeName(const QString &languageCode) {
    if (languageCode == QLatin1String("ar"))
        return QStringLiteral("\u0627\u0644\u0639\u0631\u0628\u064a\u0629");
    if (languageCode == QLatin1String("en"))
        return QStringLiteral("English");
    return languageCode;
}

QStringList AppLocalizations::languageCodes() {
    return {QStringLiteral("ar"), QStringLiteral("en")};
}

QCoro::Task<> AppLocalizations::load(PreferenceStore *store) {
    return m_notifier.load(store);
}

void AppLocalizations::installTranslators() {
    // The flag stays false while there is no application, so a later call can still do the work.
    if (m_translatorsInstalled || !QCoreApplication::instance())
        return;
    m_translatorsInstalled = true;
    // Set before installing, because installTranslator() announces a language change and texts may
    // be read again at once.
    m_tableTranslator->setLanguage(languageCode());
    QCoreApplication::installTranslator(m_tableTranslator);
    QGuiApplication::setLayoutDirection(layoutDirection());
    loadQtTranslations(languageCode());
}

void AppLocalizations::onLanguageChanged() {
    // Raised before languageChanged() is emitted, so bindings that depend on it read the new
    // number.
    ++m_revision;
    m_tableTranslator->setLanguage(languageCode());
    QGuiApplication::setLayoutDirection(layoutDirection());
    // Before installation there is nothing to replace; installTranslators() will load the language
    // in force by then.
    if (m_translatorsInstalled)
        loadQtTranslations(languageCode());
    emit languageChanged();
    m_engines.removeAll(nullptr);
    for (const QPointer<QQmlEngine> &engine : std::as_const(m_engines))
        engine->retranslate();
}

// The code is taken by value because a reference could dangle once the coroutine suspends.
QCoro::Task<> AppLocalizations::loadQtTranslations(QString languageCode) {
    // Numbers this load so that a late one can be recognised: if load 1 finishes after load 2 has
    // begun, 1 differs from 2 and its catalogues are deleted.
    const int request = ++m_qtTranslationsRequest;
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The catalogues are opened off the interface thread (a catalogue opened from its file is
    // mapped into memory, not copied), then handed to it; the newest request wins.
    QThread *interfaceThread = thread();
    QFuture<QList<QTranslator *>> opening = QtConcurrent::run([dir, languageCode, interfaceThread] {
        QList<QTranslator *> opened;
        for (const char *name : kQtCatalogues) {
            // Only the language's own catalogue: QTranslator would fall back to other files.
            const QString path = dir + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('_') +
                                 languageCode + QStringLiteral(".qm");
            if (!QFileInfo::exists(path))
                continue;
            auto translator = std::make_unique<QTranslator>();
            if (!translator->load(path))
                continue;
            // Only the thread an object lives in may move it away, so this happens here;
            // setParent() later needs both objects on one thread.
            translator->moveToThread(interfaceThread);
            opened.append(translator.release());
        }
        return opened;
    });
    QList<QTranslator *> opened = co_await opening;
    if (request != m_qtTranslationsRequest) { // `this` is process-wide and never deleted
        qDeleteAll(opened);
        co_return;
    }
    // The old catalogues stay in use until the new ones are open. They go even when none was
    // found, so no other language's texts linger.
    for (QTranslator *old : std::as_const(m_qtTranslators)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    m_qtTranslators.clear();
    for (QTranslator *translator : std::as_const(opened)) {
        translator->setParent(this);
        // Qt asks the latest installed translator first, so after this loop the catalogues come
        // before the table.
        QCoreApplication::installTranslator(translator);
        m_qtTranslators.append(translator);
    }
    // Our table answers first: it was installed before Qt's catalogues, so move it to the front.
    QCoreApplication::removeTranslator(m_tableTranslator);
    QCoreApplication::installTranslator(m_tableTranslator);
}
