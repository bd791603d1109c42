#pragma once

class QQmlEngine;

// Under Qt Quick's software renderer, the Material style's elevation effect (a shader) draws
// nothing, and with it the background of every raised control: buttons, floating buttons,
// dialogs, menus, sheets. install() has `engine` load PlainElevation.qml in its place; under any
// other renderer it does nothing.
namespace PlainElevation {
void install(QQmlEngine *engine);
}
