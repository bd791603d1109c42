#pragma once

#include <QApplication>
#include <QCoroTask>
#include <QString>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <functional>
#include <memory>

class QQuickWindow;

namespace TestSupport {

// Application names, the Material style and throwaway standard folders for a test process.
void prepareApplication();

// Runs the event loop until `task` finishes (or `timeoutMs` passes, which fails the test).
// Failures of the task are rethrown here.
template <typename T>
T finish(QCoro::Task<T> task, int timeoutMs = 10000);

// Saves a picture of the window under the test artifacts folder and returns its path.
QString saveScreenshot(QQuickWindow *window, const QString &name);

// Holds `object` until the process ends. Fake stores and controllers handed to an application
// in a test outlive it, as the product's process-wide ones do: a closed screen's load still
// under way may read the store or report a session end after its window is gone.
void keepForTheRun(std::shared_ptr<void> object);

// The four looks a screen is checked in, as test data rows "ar-light" .. "en-dark" with the
// columns "language" and "dark".
void addLookRows();
// Switches the interface language and theme, colours settled at once.
void setLook(const QString &language, bool dark);

} // namespace TestSupport

// main() for a Qt Test class that uses the application's QML module.
#define TALLYVANE_TEST_MAIN(TestClass)                                                                       \
    Q_IMPORT_QML_PLUGIN(TallyvanePlugin)                                                                     \
    int main(int argc, char *argv[]) {                                                                       \
        QApplication app(argc, argv);                                                                        \
        TestSupport::prepareApplication();                                                                   \
        TestClass test;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }

#include "test_support_impl.h"
