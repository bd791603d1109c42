import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The list's header and footer reach the page's ids. Qt 6.4 cannot create a ListView header or
// footer of a bound component, so this file stays unbound and tells qmllint so.
// qmllint disable unqualified

// The invoice editor ("/add-invoice"): customer, dates, lines from the catalogue, tax rate,
// discount and notes, with the sums following every change; saved as a draft or as sent. Back and
// close leave at once without a result; a save closes it with the result true. A draft is
// corrected at "/edit-invoice/:id" and any invoice copied into a new one at
// "/duplicate-invoice/:source"; both show the form once the invoice has loaded.
//
// The keyboard makes a sale: a code typed or scanned into the code field (a scanner ends with
// Enter) adds its item's line; the pickers find by typing; Tab walks customer, dates, code field,
// each line, tax, discount, notes and the buttons (TabOrder); Ctrl+S saves a draft, Ctrl+Enter
// sends (KeyboardShortcuts calls `saveDraft()` and `send()`).
EditorScreen {
    id: page
    objectName: "addInvoicePage"
    title: screenState.editMode ? qsTr("edit_invoice") : qsTr("add_invoice")
    loading: (screenState.editId !== "" || screenState.duplicateOf !== "") && screenState.phase === ScreenState.Loading
    editor: InvoiceEditor {
        id: screenState
        editId: page.routeParams && page.routeParams.id !== undefined ? String(page.routeParams.id) : ""
        duplicateOf: page.routeParams && page.routeParams.source !== undefined ? String(page.routeParams.source) : ""
    }
    flickable: form
    // The catalogue read once for every line card (a large one is costly to convert per card).
    readonly property var catalogueEntries: screenState.catalogue
    // The controls of the list's header and footer in Tab order (they set them).
    property var headerTabItems: []
    property var footerTabItems: []

    // The shortcuts' way in; the buttons' own state decides (nothing while saving or loading).
    function saveDraft() {
        if (draftButton.enabled && !page.saving && !page.loading)
            screenState.saveInvoice("draft")
    }
    function send() {
        if (sendButton.enabled && !page.saving && !page.loading)
            screenState.saveInvoice("sent")
    }
    // A line far out of view has no card and is skipped; the list makes the cards beside the
    // view (cacheBuffer) within a few frames of a scroll, so Tab at a person's pace finds them.
    // Above the view they may be missing still: Shift+Tab brings the line before into view first.
    function tabItems(forward) {
        const focus = page.Window.activeFocusItem
        let before = -1
        for (let p = focus; p && !forward; p = p.parent) {
            const card = p as InvoiceLineCard
            if (card || p === form.footerItem) {
                before = card ? card.index - 1 : form.count - 1
                break
            }
        }
        if (before >= 0 && !form.itemAtIndex(before)) {
            form.positionViewAtIndex(before, ListView.Beginning)
            form.forceLayout()
        }
        let items = page.headerTabItems
        for (let i = 0; i < form.count; ++i) {
            const card = form.itemAtIndex(i) as InvoiceLineCard
            if (card)
                items = items.concat(card.tabItems)
        }
        return items.concat(page.footerTabItems, [draftButton, sendButton])
    }

    // Ctrl+Enter that reaches the form as a key press (the window's shortcut matches the key of a
    // physical keyboard; a key event without one comes here).
    function sendOnCtrlEnter(event) {
        event.accepted = (event.modifiers & Qt.ControlModifier) !== 0
        if (event.accepted)
            page.send()
    }
    Keys.onReturnPressed: (event) => page.sendOnCtrlEnter(event)
    Keys.onEnterPressed: (event) => page.sendOnCtrlEnter(event)

    // A control reached by Tab: its whole line card, or the footer, in view (the list places what
    // it has not laid out yet better than the ring's estimate can).
    function showFocused(item) {
        for (let p = item; p; p = p.parent) {
            if (p === form.footerItem) {
                form.positionViewAtEnd()
                return
            }
            const card = p as InvoiceLineCard
            if (card) {
                form.positionViewAtIndex(card.index, ListView.Contain)
                return
            }
        }
    }

    TabOrder {
        scope: page
        order: (forward) => page.tabItems(forward)
        onMoved: (item) => page.showFocused(item)
    }

    component Heading: Label {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        font.family: AppTheme.titleMedium.family
        font.pixelSize: AppTheme.titleMedium.pixelSize
        font.weight: Font.Bold
        color: AppTheme.textPrimary
        horizontalAlignment: Text.AlignLeft
    }

    body: [
        // One list: the customer and dates above the lines, the summary and notes below them, so
        // only the line cards in view exist and a change lays out only those.
        ListView {
            id: form
            objectName: "invoiceForm"
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            // About two cards beyond each edge: the line Tab reaches next has its card.
            cacheBuffer: 800
            spacing: 16
            topMargin: 16
            bottomMargin: 16
            model: screenState.lines

            header: Item {
                width: form.width
                implicitHeight: headerColumn.implicitHeight + 16
                Binding {
                    target: page
                    property: "headerTabItems"
                    value: [customerChoice.box, invoiceDateField, dueDateField, codeField, addItemButton]
                }
                ColumnLayout {
                    id: headerColumn
                    x: 16
                    width: parent.width - 32
                    spacing: 16

                        Heading { text: qsTr("customer_info") }

                        ChoiceField {
                            id: customerChoice
                            objectName: "customerChoice"
                            Layout.fillWidth: true
                            label: qsTr("customer_name")
                            hint: qsTr("select_customer")
                            glyph: "person"
                            model: screenState.customers
                            currentIndex: screenState.customerIndex
                            errorText: screenState.customerError ? qsTr(screenState.customerError) : ""
                            textOf: (entry) => entry.name + " (" + entry.id + ")"
                            matchesOf: (text) => screenState.customerMatches(text)
                            onActivated: (i) => screenState.chooseCustomer(i)
                        }

                        GridLayout {
                            Layout.fillWidth: true
                            columns: form.width > 560 ? 2 : 1
                            columnSpacing: 12
                            rowSpacing: 12
                            IconTextField {
                                objectName: "phoneField"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                readOnly: true
                                leadingIcon: "phone"
                                placeholderText: qsTr("phone")
                                text: screenState.phone
                            }
                            IconTextField {
                                objectName: "addressField"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                readOnly: true
                                leadingIcon: "location_on"
                                placeholderText: qsTr("address")
                                text: screenState.address
                            }
                        }

                        Heading { text: qsTr("invoice_details") }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            InvoiceDateField {
                                id: invoiceDateField
                                objectName: "invoiceDateField"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                label: qsTr("invoice_date")
                                glyph: "calendar_today"
                                dateText: screenState.invoiceDateText
                                onClicked: invoiceDatePicker.openWith(screenState.invoiceDate)
                            }
                            InvoiceDateField {
                                id: dueDateField
                                objectName: "dueDateField"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                label: qsTr("due_date")
                                glyph: "event"
                                dateText: screenState.dueDateText
                                onClicked: dueDatePicker.openWith(screenState.dueDate)
                            }
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            Heading { text: qsTr("items") }
                            IconButton {
                                id: addItemButton
                                objectName: "addItemButton"
                                iconName: "add"
                                text: qsTr("add_item")
                                outlined: true
                                onClicked: screenState._addItem()
                            }
                        }

                        // A scanner types the code and Enter; a found item's line is added and the
                        // field clears, an unknown code stays selected under its message.
                        IconTextField {
                            id: codeField
                            objectName: "codeField"
                            Layout.fillWidth: true
                            leadingIcon: "qr_code_scanner"
                            placeholderText: qsTr("scan_code")
                            inputMethodHints: Qt.ImhNoPredictiveText
                            errorText: screenState.unknownCode !== ""
                                       ? qsTr("code_not_found").replace("{code}", BidiText.ltr(screenState.unknownCode)) : ""
                            onTextEdited: screenState.forgetUnknownCode()
                            function scan(event) {
                                // Ctrl+Enter goes on to the form (send).
                                event.accepted = (event.modifiers & Qt.ControlModifier) === 0
                                if (!event.accepted)
                                    return
                                if (screenState.addByCode(text))
                                    clear()
                                else
                                    selectAll()
                            }
                            Keys.onReturnPressed: (event) => codeField.scan(event)
                            Keys.onEnterPressed: (event) => codeField.scan(event)
                        }

                }
            }

            delegate: InvoiceLineCard {
                x: 16
                width: form.width - 32
                catalogue: page.catalogueEntries
                catalogueMatches: (text) => screenState.catalogueMatches(text)
                onRemoveRequested: screenState._removeItem(index)
                onCatalogChosen: (i) => screenState.chooseCatalogItem(index, i)
                onQuantityEdited: (text) => screenState.setQuantityText(index, text)
            }

            footer: Item {
                width: form.width
                implicitHeight: footerColumn.implicitHeight + 16
                Binding {
                    target: page
                    property: "footerTabItems"
                    value: summaryBox.tabItems.concat([notesField])
                }
                ColumnLayout {
                    id: footerColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 16

                        InvoiceSummaryBox {
                            id: summaryBox
                            objectName: "summaryBox"
                            Layout.fillWidth: true
                            editor: screenState
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label { text: qsTr("notes"); textFormat: Text.PlainText; font: AppTheme.bodySmall; color: AppTheme.textSecondary }
                            TextArea {
                                id: notesField
                                objectName: "notesField"
                                Layout.fillWidth: true
                                // Three lines high.
                                Layout.preferredHeight: Math.max(implicitHeight, 3 * fontMetrics.lineSpacing + topPadding + bottomPadding)
                                placeholderText: qsTr("add_notes")
                                placeholderTextColor: AppTheme.textSecondary
                                Accessible.name: qsTr("notes")
                                wrapMode: TextArea.Wrap
                                textFormat: TextEdit.PlainText
                                font: AppTheme.bodyLarge
                                color: AppTheme.textPrimary
                                padding: 16
                                onTextChanged: screenState.notes = text
                                // Tab leaves the notes (TabOrder); Ctrl+Tab writes a tab.
                                Keys.onPressed: (event) => {
                                    if (event.key === Qt.Key_Tab && (event.modifiers & Qt.ControlModifier)) {
                                        notesField.remove(notesField.selectionStart, notesField.selectionEnd)
                                        notesField.insert(notesField.cursorPosition, "\t")
                                        event.accepted = true
                                    }
                                }
                                FontMetrics { id: fontMetrics; font: notesField.font }
                                Connections {
                                    target: screenState
                                    function onFilled() { notesField.text = screenState.notes }
                                }
                                background: Rectangle {
                                    radius: 12
                                    color: AppTheme.inputFill
                                    border.width: notesField.activeFocus ? 2 : 1
                                    border.color: notesField.activeFocus ? AppTheme.inputFocusedBorder : AppTheme.inputBorder
                                }
                            }
                        }
                }
            }
        },
        DatePickerDialog {
            id: invoiceDatePicker
            objectName: "invoiceDatePicker"
            from: new Date(2020, 0, 1)
            to: new Date(2030, 0, 1)
            onPicked: (day) => screenState.invoiceDate = day
        },
        DatePickerDialog {
            id: dueDatePicker
            objectName: "dueDatePicker"
            from: screenState.invoiceDate
            to: new Date(2030, 0, 1)
            onPicked: (day) => screenState.dueDate = day
        }
    ]

    buttons: [
        AppButton {
            id: draftButton
            objectName: "saveDraftButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: qsTr("save_draft")
            Accessible.name: text
            flat: true
            Material.background: "transparent"
            Material.foreground: AppTheme.primary
            contentItem: Label {
                text: draftButton.text
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: AppTheme.titleMedium
                color: AppTheme.primary
            }
            background: Rectangle {
                implicitHeight: 48
                radius: 12
                color: "transparent"
                border.width: 1
                border.color: AppTheme.primary
                opacity: draftButton.enabled ? 1 : 0.5
            }
            onClicked: screenState.saveInvoice("draft")
        },
        AppButton {
            id: sendButton
            objectName: "sendInvoiceButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: qsTr("send_invoice")
            Accessible.name: text
            onClicked: screenState.saveInvoice("sent")
        }
    ]
}
