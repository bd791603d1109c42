#include "plain_elevation.h"

#include "core/desktop/renderer_choice.h"

#include <QQmlAbstractUrlInterceptor>
#include <QQmlEngine>

namespace PlainElevation {

namespace {

class Interceptor final : public QQmlAbstractUrlInterceptor {
public:
    QUrl intercept(const QUrl &url, DataType type) override {
        if (type == QmlFile &&
            url.path().endsWith(QLatin1String("/QtQuick/Controls/Material/impl/ElevationEffect.qml")))
            return QUrl(QStringLiteral("qrc:/Tallyvane/presentation/PlainElevation.qml"));
        return url;
    }
};

} // namespace

void install(QQmlEngine *engine) {
    if (!RendererChoice::softwareInUse())
        return;
    // One for every engine, as long as the process runs (an engine does not own its interceptors).
    static Interceptor interceptor;
    engine->addUrlInterceptor(&interceptor);
}

} // namespace PlainElevation
