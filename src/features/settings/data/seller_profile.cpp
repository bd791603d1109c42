/*
 * Tidies, checks, stores and reloads a seller's name and VAT number. The check only reports
 * message keys, and neither normalized() nor write() runs it, so a caller that wants valid values
 * stored must normalise, check and then write.
 */
#include "seller_profile.h"

#include "core/utils/preference_store.h"

SellerProfile::Checks SellerProfile::check(const SellerProfile &profile) {
    Checks checks;
    // The limit counts UTF-8 bytes, not characters: four Arabic letters count as 8.
    if (profile.name.toUtf8().size() > kMaxNameBytes)
        checks.name = QStringLiteral("seller_name_too_long");
    const QString &vat = profile.vatNumber;
    // An empty number passes. Otherwise only ASCII digits count, so Arabic-Indic ones must go
    // through normalized() first.
    if (!vat.isEmpty()) {
        bool digits = vat.size() == kVatNumberDigits;
        for (const QChar c : vat)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digits || !vat.startsWith(QLatin1Char('3')) || !vat.endsWith(QLatin1Char('3')))
            checks.vatNumber = QStringLiteral("vat_number_invalid");
    }
    return checks;
}

SellerProfile SellerProfile::normalized(const QString &name, const QString &vatNumber) {
    SellerProfile profile;
    profile.name = name.trimmed();
    for (const QChar c : vatNumber) {
        if (c.isSpace())
            continue;
        // A digit keeps its distance from its block's zero: U+0663 is 3 past U+0660 and becomes
        // '3'. Letters and signs pass through unchanged, for check() to reject.
        const ushort u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669) // Arabic-Indic digits
            profile.vatNumber += QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9) // Extended Arabic-Indic digits
            profile.vatNumber += QChar(u'0' + (u - 0x06F0));
        else
            profile.vatNumber += c;
    }
    return profile;
}

QCoro::Task<SellerProfile> SellerProfile::read(PreferenceStore *store) {
    SellerProfile profile;
    const std::optional<QString> name = co_await store->readString(kNameKey);
    const std::optional<QString> vatNumber = co_await store->readString(kVatNumberKey);
    // A missing value becomes an empty text, which check() accepts.
    profile.name = name.value_or(QString());
    profile.vatNumber = vatNumber.value_or(QString());
    co_return profile;
}

QCoro::Task<> SellerProfile::write(PreferenceStore *store, SellerProfile profile) {
    co_await store->writeString(kNameKey, profile.name);
    co_await store->writeString(kVatNumberKey, profile.vatNumber);
}
