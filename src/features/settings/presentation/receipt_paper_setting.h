#pragma once

#include "choice_setting.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The settings row "Receipt paper width" (a ChoiceSetting of "80" or "58", see ReceiptPaper).
class ReceiptPaperSetting : public ChoiceSetting {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ReceiptPaperSetting(QObject *parent = nullptr);

    // The choices in the order offered.
    Q_INVOKABLE static QStringList codes();
    // The localization key of a choice's name.
    Q_INVOKABLE static QString nameKey(const QString &code);
};
