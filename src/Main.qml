import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

ApplicationWindow {
    id: window
    // Opens narrower than the lists' table width: the cards until the window is widened.
    width: 990
    height: 760
    minimumWidth: 420
    minimumHeight: 560
    visible: true
    title: App.title

    LayoutMirroring.enabled: AppLocalizations.isRTL
    LayoutMirroring.childrenInherit: true

    // The look in force, mapped onto the Material style; AppTheme's colours move over 200 ms.
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary
    Material.background: AppTheme.background
    Material.foreground: AppTheme.textPrimary
    color: AppTheme.background
    font.family: AppTheme.fontFamily
    font.pixelSize: 14
    // Buttons, dialogs' among them, read as written: the Material style would set them in capitals.
    font.capitalization: Font.MixedCase
    locale: AppLocalizations.locale // qmllint disable type property

    // The router's stack of full-window pages; consecutive shell routes share one main screen.
    StackView {
        id: stack
        objectName: "rootStack"
        anchors.fill: parent

        function keyOf(item) {
            return item ? item.objectName : ""
        }

        function sync() {
            const pages = App.router.pages
            const open = new Set()
            for (let i = 0; i < pages.length; ++i)
                open.add("page:" + pages[i].key)
            // Keep the common beginning, pop the rest, push what is new. A page whose visit closed
            // under another one (StackView cannot take it out of the middle) stays there hidden
            // and goes with the pages above it.
            let keep = 0
            let lastKept = -1
            for (let i = 0; i < depth && keep < pages.length; ++i) {
                const key = keyOf(get(i, StackView.DontLoad))
                if (key === "page:" + pages[keep].key) {
                    ++keep
                    lastKept = i
                } else if (open.has(key)) {
                    break
                }
            }
            // Alternating page and properties, as push and replace take them.
            const additions = []
            for (let i = keep; i < pages.length; ++i) {
                additions.push(pages[i].url)
                additions.push({ objectName: "page:" + pages[i].key, routeParams: pages[i].routeParams })
            }
            if (keep === 0) {
                if (additions.length === 0)
                    clear()
                else
                    replace(null, additions, depth === 0 ? StackView.Immediate : StackView.ReplaceTransition)
                return
            }
            if (lastKept < depth - 1)
                pop(get(lastKept, StackView.DontLoad), additions.length ? StackView.Immediate : StackView.PopTransition)
            if (additions.length)
                push(additions)
        }

        Connections {
            target: App.router
            function onNavigated() { stack.sync() }
        }

        // In a wide window a page's content keeps a readable width; its title bar spans the window.
        onCurrentItemChanged: {
            const page = currentItem as Page
            if (!page || page.objectName === "page:shell")
                return
            page.leftPadding = Qt.binding(() => Math.max(0, (page.width - AppTheme.readableWidth) / 2))
            page.rightPadding = Qt.binding(() => page.leftPadding)
        }
    }

    // Keyboard: the shortcuts of every screen and the one focus ring.
    KeyboardShortcuts {
        pageStack: stack
    }
    FocusRing {}

    TransientMessageHost {
        id: messageHost
        objectName: "transientHost"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
