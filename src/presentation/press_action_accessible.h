#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// Makes the press action of assistive technology press Qt Quick buttons. Qt Quick 6.4 lists
// "Press" on every button but does nothing with it unless the QML sets Accessible.onPressAction,
// and offers no press at all on delegates and menu items. When a button's accessibility interface
// is first made, this connects its Accessible.pressAction to a press of the button: `clicked` (a
// menu item's `triggered` follows it), after `toggled` for checkable buttons. Buttons therefore
// need no Accessible.onPressAction of their own (it would press them twice). The interface it
// makes for a button is Qt Quick's own, with the disabled state that 6.4 leaves out.
namespace PressActionAccessible {

// Registers the factory. Call it before
// the first QML scene is loaded: a control whose interface exists already is not wired.
void install();

// The factory itself (exposed for tests).
QAccessibleInterface *factory(const QString &className, QObject *object);

} // namespace PressActionAccessible
