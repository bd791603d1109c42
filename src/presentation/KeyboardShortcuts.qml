import QtQuick
import QtQuick.Controls
import Tallyvane

// The window's keyboard shortcuts, in one place. Each reaches the screen shown now: the top page
// of the window's stack or, on the main screen, its tab's screen. Lists answer through
// ListScreen (focusSearch, reload, addRequested); a page may offer `back()` for Escape, and an
// editor `saveDraft()` for Ctrl+S and `send()` for Ctrl+Enter.
// F1 or Ctrl+/ lists them in a small dialog.
Item {
    id: shortcuts
    required property var pageStack
    readonly property var stack: pageStack

    // The table the help dialog shows: sequences as printed, text keys.
    readonly property var table: [
        { keys: "Ctrl+F", text: "shortcut_focus_search" },
        { keys: "F5  /  Ctrl+R", text: "shortcut_reload" },
        { keys: "Ctrl+N", text: "shortcut_new" },
        { keys: "Ctrl+1 … Ctrl+5", text: "shortcut_switch_tab" },
        { keys: "Ctrl+J", text: "add_journal_entry" },
        { keys: "Ctrl+D", text: "reports" },
        { keys: "Ctrl+S", text: "save_draft" },
        { keys: "Ctrl+Enter", text: "send_invoice" },
        { keys: "Esc", text: "shortcut_back" },
        { keys: "Tab  /  Shift+Tab", text: "shortcut_move_focus" },
        { keys: "F1  /  Ctrl+/", text: "keyboard_shortcuts" }
    ]

    // Signed in: the main screen lies at the bottom of the stack.
    function signedIn() {
        const bottom = stack.depth > 0 ? stack.get(0, StackView.DontLoad) : null
        return bottom !== null && bottom.objectName === "page:shell"
    }

    // A dialog, sheet or menu holding the focus handles its own keys (Escape closes it).
    readonly property bool focusInPopup: {
        for (let p = Window.activeFocusItem; p; p = p.parent) {
            if (p === Overlay.overlay)
                return true
        }
        return false
    }

    function topPage() {
        return stack.currentItem
    }
    // The screen shown now: the main screen's tab, or the full-window page itself.
    function shownScreen() {
        const top = topPage()
        if (top && top.objectName === "page:shell")
            return top.shownScreen
        return top
    }
    // The list of the shown screen (its visible ListScreen), or null.
    function shownList() {
        const screen = shownScreen()
        return screen ? findList(screen) : null
    }
    function findList(item) {
        if (!item || !item.visible)
            return null
        const list = item as ListScreen
        if (list)
            return list
        for (let i = 0; i < item.children.length; ++i) {
            const found = findList(item.children[i])
            if (found)
                return found
        }
        return null
    }

    function back() {
        const page = topPage()
        if (!page || stack.busy)
            return
        if (typeof page.back === "function")
            page.back()
        else if (App.router.canPop)
            App.router.pop()
    }
    function focusSearch() {
        const list = shownList()
        if (list)
            list.focusSearch()
    }
    function reload() {
        const list = shownList()
        if (list)
            list.reload()
    }
    function addNew() {
        const list = shownList()
        if (list && list.canAdd && !stack.busy)
            list.addRequested()
    }
    function switchTab(index) {
        if (signedIn())
            App.router.go(MainScreenNavigation.locationForIndex(index))
    }
    function addJournalEntry() {
        if (signedIn() && !stack.busy)
            App.router.push("/journal-entries/add")
    }
    function openReports() {
        if (signedIn() && !stack.busy)
            App.router.push("/reports")
    }
    // The editor shown now saves (Ctrl+S) or sends (Ctrl+Enter), when it offers to.
    function saveDraft() {
        const page = topPage()
        if (page && !stack.busy && typeof page.saveDraft === "function")
            page.saveDraft()
    }
    function send() {
        const page = topPage()
        if (page && !stack.busy && typeof page.send === "function")
            page.send()
    }
    function showHelp() {
        if (!help.item)
            help.setSource("KeyboardShortcutsDialog.qml", { table: shortcuts.table })
        help.active = true
        const dialog = help.item as Dialog
        if (!dialog.opened)
            dialog.open()
    }

    Shortcut { sequence: "Escape"; enabled: !shortcuts.focusInPopup; onActivated: shortcuts.back() }
    Shortcut { sequence: "Ctrl+F"; onActivated: shortcuts.focusSearch() }
    Shortcut { sequences: ["F5", "Ctrl+R"]; onActivated: shortcuts.reload() }
    Shortcut { sequence: "Ctrl+N"; onActivated: shortcuts.addNew() }
    Shortcut { sequence: "Ctrl+J"; onActivated: shortcuts.addJournalEntry() }
    Shortcut { sequence: "Ctrl+D"; onActivated: shortcuts.openReports() }
    Shortcut { sequence: "Ctrl+1"; onActivated: shortcuts.switchTab(0) }
    Shortcut { sequence: "Ctrl+2"; onActivated: shortcuts.switchTab(1) }
    Shortcut { sequence: "Ctrl+3"; onActivated: shortcuts.switchTab(2) }
    Shortcut { sequence: "Ctrl+4"; onActivated: shortcuts.switchTab(3) }
    Shortcut { sequence: "Ctrl+5"; onActivated: shortcuts.switchTab(4) }
    Shortcut { sequences: ["F1", "Ctrl+/"]; onActivated: shortcuts.showHelp() }
    Shortcut { sequence: "Ctrl+S"; enabled: !shortcuts.focusInPopup; onActivated: shortcuts.saveDraft() }
    Shortcut { sequences: ["Ctrl+Return", "Ctrl+Enter"]; enabled: !shortcuts.focusInPopup; onActivated: shortcuts.send() }

    // Made at its first opening: the start does not wait for it.
    Loader {
        id: help
        active: false
    }
}
