pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// A labelled drop-down of the editors: the caption above (none when `label` is empty), a glyph
// at the start, the hint while nothing is chosen, entries on one line cut with an ellipsis, and a
// check's message under it. What it shows is the state's `currentIndex`, never an entry the box
// picks by itself when its model arrives.
//
// With `matchesOf` set, typing a letter on the closed box opens a finder under it: a search
// field holding what is typed and the entries it matches (the rule is the caller's); arrows move,
// Enter or a click picks, Escape leaves the choice as it was.
ColumnLayout {
    id: field
    property string label
    // The box's name for assistive technology: the caption, or the caption shown beside it.
    property string accessibleName: label
    property string hint
    property string glyph: ""
    property string errorText: ""
    property var model: []
    property int currentIndex: -1
    // The text of one entry of `model`.
    property var textOf: (entry) => String(entry)
    // The entries typed text finds, as indices into `model`: (text) => [indices]. None: no finder.
    property var matchesOf: null
    // The box itself (what takes the focus).
    readonly property alias box: combo
    signal activated(int index)

    function matchesFor(text) {
        const find = field.matchesOf
        return find ? find(text) : []
    }
    function openFinder(text) {
        finderField.text = text
        finder.open()
        finderField.forceActiveFocus()
    }
    function pickMatch(row) {
        const index = row >= 0 && row < finder.matches.length ? finder.matches[row] : -1
        finder.close()
        combo.forceActiveFocus(Qt.ShortcutFocusReason)
        if (index >= 0)
            field.activated(index)
    }

    function entryText(entry) {
        const format = field.textOf
        return format(entry)
    }

    spacing: 4

    Label {
        visible: field.label !== ""
        text: field.label
        textFormat: Text.PlainText
        font: AppTheme.bodySmall
        color: field.errorText ? AppTheme.error : AppTheme.textSecondary
        Layout.fillWidth: true
        elide: Text.ElideRight
    }
    ComboBox {
        id: combo
        objectName: field.objectName ? field.objectName + "Box" : ""
        Layout.fillWidth: true
        model: field.model
        currentIndex: field.currentIndex
        // A new model makes the box pick its first entry by itself, and a pick changes its index
        // before the state has heard of it: the box always returns to the state's choice (a
        // pick reaches the state through `activated`). A pick from the open list is announced
        // with the box's index after it is set, so the box returns once the list has closed.
        onCurrentIndexChanged: {
            if (!popup.visible)
                followTheState()
        }
        function followTheState() {
            if (currentIndex !== field.currentIndex)
                currentIndex = Qt.binding(() => field.currentIndex)
        }
        Connections {
            target: combo.popup
            function onClosed() {
                combo.followTheState()
            }
        }
        readonly property bool chosen: field.currentIndex >= 0 && field.currentIndex < field.model.length
        displayText: chosen ? field.entryText(field.model[field.currentIndex]) : field.hint
        Accessible.name: field.accessibleName
        Accessible.description: field.errorText
        leftPadding: !mirrored && field.glyph ? 44 : 12
        rightPadding: mirrored && field.glyph ? 44 : 12
        onActivated: (i) => field.activated(i)
        // A printable key on the closed box starts the finder with it.
        Keys.onPressed: (event) => {
            if (field.matchesOf === null || combo.popup.visible || event.text.length !== 1 || event.text < " "
                    || (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)))
                return
            field.openFinder(event.text)
            event.accepted = true
        }

        AppIcon {
            visible: field.glyph !== ""
            name: field.glyph
            size: 22
            color: AppTheme.textSecondary
            anchors.verticalCenter: parent.verticalCenter
            x: combo.mirrored ? combo.width - width - 14 : 14
        }
        contentItem: Label {
            leftPadding: 0
            rightPadding: combo.indicator ? combo.indicator.width : 0
            text: combo.displayText
            textFormat: Text.PlainText
            font: AppTheme.bodyLarge
            color: combo.chosen ? AppTheme.textPrimary : AppTheme.textSecondary
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
        }
        delegate: ItemDelegate {
            id: entry
            required property var modelData
            required property int index
            width: ListView.view ? ListView.view.width : implicitWidth
            text: field.entryText(modelData)
            Accessible.name: text
            highlighted: combo.highlightedIndex === index
            contentItem: Label {
                text: entry.text
                textFormat: Text.PlainText
                font: AppTheme.bodyLarge
                color: AppTheme.textPrimary
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
            }
        }
        background: Rectangle {
            implicitHeight: 56
            radius: 12
            color: AppTheme.inputFill
            border.width: field.errorText ? 1 : (combo.activeFocus ? 2 : 1)
            border.color: field.errorText ? AppTheme.inputErrorBorder
                                          : (combo.activeFocus ? AppTheme.inputFocusedBorder : AppTheme.inputBorder)
        }
    }
    Label {
        objectName: field.objectName ? field.objectName + "Error" : ""
        visible: field.errorText !== ""
        Layout.fillWidth: true
        leftPadding: 12
        rightPadding: 12
        text: field.errorText
        textFormat: Text.PlainText
        color: AppTheme.error
        font: AppTheme.bodySmall
        wrapMode: Text.Wrap
    }

    Popup {
        id: finder
        objectName: field.objectName ? field.objectName + "Finder" : ""
        property var matches: []
        parent: combo
        y: combo.height
        width: combo.width
        padding: 8
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: finderField.text = ""

        contentItem: ColumnLayout {
            spacing: 4
            AppTextField {
                id: finderField
                objectName: field.objectName ? field.objectName + "FinderField" : ""
                Layout.fillWidth: true
                placeholderText: qsTr("search")
                Accessible.name: qsTr("search") + " " + field.accessibleName
                onTextChanged: {
                    finder.matches = field.matchesFor(text)
                    matchList.currentIndex = finder.matches.length > 0 ? 0 : -1
                }
                Keys.onDownPressed: matchList.incrementCurrentIndex()
                Keys.onUpPressed: matchList.decrementCurrentIndex()
                onAccepted: {
                    if (matchList.currentIndex >= 0)
                        field.pickMatch(matchList.currentIndex)
                }
            }
            ListView {
                id: matchList
                objectName: field.objectName ? field.objectName + "Matches" : ""
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, 280)
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: finder.matches
                highlightMoveDuration: 0
                ScrollBar.vertical: ScrollBar {}
                delegate: ItemDelegate {
                    id: match
                    required property var modelData
                    required property int index
                    width: ListView.view ? ListView.view.width : implicitWidth
                    text: field.entryText(field.model[modelData])
                    Accessible.name: text
                    highlighted: ListView.isCurrentItem
                    focusPolicy: Qt.NoFocus
                    onClicked: field.pickMatch(index)
                    contentItem: Label {
                        text: match.text
                        textFormat: Text.PlainText
                        font: AppTheme.bodyLarge
                        color: AppTheme.textPrimary
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }
}
