#include "app_localizations.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>

namespace {

struct Text {
    const char16_t *en;
    const char16_t *ar;
};

const QHash<QString, Text> &table() {
    static const QHash<QString, Text> t = {
        {QStringLiteral("app_name"), {u"Tallyvane", u"محاسب تاليفين"}},
        {QStringLiteral("clients"), {u"Clients", u"العملاء"}},
        {QStringLiteral("invoices"), {u"Invoices", u"الفواتير"}},
        {QStringLiteral("payments"), {u"Payments", u"المدفوعات"}},
        {QStringLiteral("items_list"), {u"Items List", u"قائمة الأصناف"}},
        {QStringLiteral("settings"), {u"Settings", u"الإعدادات"}},
        {QStringLiteral("single_session_signed_out"),
         {u"You were signed out because this account was used on another device. Only one session is allowed per "
          u"account.",
          u"تم تسجيل خروجك لأن هذا الحساب استُخدم على جهاز آخر. يُسمح بجلسة واحدة فقط لكل حساب."}},
    };
    return t;
}

} // namespace

AppLocalizations::AppLocalizations(QObject *parent) : QObject(parent) {}

AppLocalizations *AppLocalizations::instance() {
    static auto *localizations = new AppLocalizations();
    return localizations;
}

AppLocalizations *AppLocalizations::create(QQmlEngine *, QJSEngine *) {
    auto *self = instance();
    QJSEngine::setObjectOwnership(self, QJSEngine::CppOwnership);
    return self;
}

QString AppLocalizations::translate(const QString &key) const {
    const auto it = table().constFind(key);
    if (it == table().constEnd())
        return key;
    return QString::fromUtf16(isRTL() ? it->ar : it->en);
}

void AppLocalizations::setLanguage(const QString &code) {
    if ((code != QLatin1String("ar") && code != QLatin1String("en")) || code == m_language)
        return;
    m_language = code;
    ++m_revision;
    QGuiApplication::setLayoutDirection(layoutDirection());
    emit languageChanged();
}
