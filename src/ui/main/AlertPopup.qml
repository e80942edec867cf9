import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// The question the app asks, over the window: its message, an optional field
// and its buttons. The answer goes back through the alert's one call; nothing
// waits for it.
Popup {
    id: popup
    required property var alert

    objectName: "alert"
    modal: true
    focus: true  // the sheet takes the keyboard as it opens
    visible: alert.showing
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    // Wider when its buttons need it (three long answers stay inside the card).
    width: Math.max(420, buttonRow.implicitWidth + leftPadding + rightPadding)
    padding: Theme.space.xl
    background: Rectangle { color: Theme.surface; radius: Theme.radius.large; border.color: Theme.line }
    onAboutToShow: popup.fresh()
    // The field takes the keyboard, else the first (default) button: Return and Space answer with it.
    onOpened: popup.focusFirst()
    function focusFirst() {
        if (alert.hasField)
            field.forceActiveFocus()
        else if (buttons.count > 0)
            buttons.itemAt(0).forceActiveFocus(Qt.TabFocusReason)
    }

    // The next question in the queue starts with its own text in the field, selected.
    function fresh() {
        field.text = alert.fieldText
        field.selectAll()
        if (popup.opened)
            Qt.callLater(popup.focusFirst)  // once the buttons of the next question are made
    }
    Connections {
        target: popup.alert
        function onChanged() { if (popup.alert.showing) popup.fresh() }
    }
    Shortcut { sequence: "Escape"; enabled: popup.visible; onActivated: popup.choose(-1) }

    function choose(index) { alert.answer(index, field.text) }

    contentItem: ColumnLayout {
        spacing: Theme.space.m
        Accessible.role: Accessible.Dialog
        Accessible.name: popup.alert.message
        Accessible.description: popup.alert.informative
        Text {
            objectName: "alert.message"
            Layout.fillWidth: true
            text: popup.alert.message
            textFormat: Text.PlainText
            font: Theme.headline
            color: Theme.ink
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "alert.informative"
            Layout.fillWidth: true
            visible: text.length > 0
            text: popup.alert.informative
            textFormat: Text.PlainText
            font: Theme.body
            color: Theme.textSecondary
            wrapMode: Text.Wrap
        }
        TextField {
            id: field
            objectName: "alert.field"
            visible: popup.alert.hasField
            Layout.preferredWidth: 260
            placeholderText: popup.alert.placeholder
            Accessible.name: popup.alert.message
            font: Theme.body
            color: Theme.ink
            // Return confirms, except while an input method is still composing.
            Keys.onReturnPressed: (event) => { if (inputMethodComposing) event.accepted = false; else popup.choose(0) }
            Keys.onEnterPressed: (event) => { if (inputMethodComposing) event.accepted = false; else popup.choose(0) }
        }
        RowLayout {
            id: buttonRow
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: Theme.space.xs
            spacing: Theme.space.s
            Repeater {
                id: buttons
                model: popup.alert.buttons
                KestButton {
                    required property int index
                    required property string modelData
                    objectName: "alert.button" + index
                    text: modelData
                    kind: index === 0 ? "primary" : "secondary"
                    onClicked: popup.choose(index)
                }
            }
        }
    }
}
