#pragma once

#include "choice_setting.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The settings row "Document language" (a ChoiceSetting of "en", "ar" or "both").
class DocumentLanguageSetting : public ChoiceSetting {
    Q_OBJECT
    QML_ELEMENT
    // "en", "ar" or "both".
    Q_PROPERTY(QString language READ choice NOTIFY choiceChanged)

public:
    explicit DocumentLanguageSetting(QObject *parent = nullptr);

    QString language() const { return choice(); }

    // The choices in the order offered.
    Q_INVOKABLE static QStringList codes();
    // The localization key of a choice's name.
    Q_INVOKABLE static QString nameKey(const QString &code);
};
