#pragma once

#include <QCoroTask>
#include <QString>

class PreferenceStore;

// Who sells: the name and VAT registration number printed into the tax QR code of the invoice
// document. Kept with the application's preferences; both empty means no QR code.
struct SellerProfile {
    QString name;
    QString vatNumber;

    // A value of the QR record carries its length in one byte.
    static constexpr int kMaxNameBytes = 255;
    static constexpr int kVatNumberDigits = 15;
    static inline const QString kNameKey = QStringLiteral("seller_name");
    static inline const QString kVatNumberKey = QStringLiteral("seller_vat_number");

    // Both set: the document carries the QR code.
    bool complete() const { return !name.isEmpty() && !vatNumber.isEmpty(); }

    // Localization keys of what is wrong with each field (empty when it passed). An empty field
    // passes (it clears the value); a name longer than 255 bytes in UTF-8 and a VAT number that
    // is not 15 digits starting and ending with 3 do not.
    struct Checks {
        QString name;
        QString vatNumber;
        bool passed() const { return name.isEmpty() && vatNumber.isEmpty(); }
        bool operator==(const Checks &) const = default;
    };
    static Checks check(const SellerProfile &profile);
    // What is kept of typed values: the name trimmed; the VAT number without spaces and with
    // Arabic-Indic digits read as 0-9 (an Arabic keyboard types those).
    static SellerProfile normalized(const QString &name, const QString &vatNumber);

    // Reads and writes through the preference store; throws AppException when it cannot.
    static QCoro::Task<SellerProfile> read(PreferenceStore *store);
    static QCoro::Task<> write(PreferenceStore *store, SellerProfile profile);

    bool operator==(const SellerProfile &) const = default;
};
