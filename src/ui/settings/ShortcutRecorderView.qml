import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit

// One hot key over its ShortcutRecorder `recorder`: a refusal or hint, the key
// button that captures the next combination while it has the keyboard, and
// "恢复默认". `room` is the width the row may take; the message gives way first.
Row {
    id: view
    required property var recorder
    property real room: 10000
    spacing: Theme.space.s

    Text {
        objectName: view.objectName + ".message"
        visible: text.length > 0
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, Math.min(implicitWidth, 220, view.room - keyButton.width - restore.width - 2 * view.spacing))
        text: view.recorder.message
        textFormat: Text.PlainText
        font: Theme.caption
        color: Theme.brandText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }

    T.AbstractButton {
        id: keyButton
        objectName: view.objectName + ".key"
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.TabFocus
        hoverEnabled: true
        implicitWidth: Math.max(72, keyText.implicitWidth + 20)
        implicitHeight: 24
        QuickTip.text: view.recorder.tip
        Accessible.role: Accessible.Button
        Accessible.name: view.recorder.label
        Accessible.description: view.recorder.keyText

        onClicked: {
            forceActiveFocus(Qt.MouseFocusReason)
            view.recorder.toggle()
        }
        // While capturing every key press is the recorder's, so none reaches another control
        // and no shortcut of the window (Ctrl+N, Ctrl+K, Ctrl+,) takes it first.
        Keys.onShortcutOverride: (event) => event.accepted = view.recorder.isRecording
        Keys.onPressed: (event) => {
            if (view.recorder.isRecording) {
                event.accepted = view.recorder.handleKey(event.key, event.modifiers)
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                event.accepted = true
                view.recorder.toggle()
            }
        }
        onActiveFocusChanged: if (!activeFocus) view.recorder.stop()

        background: Rectangle {
            radius: Theme.radius.small
            color: keyButton.hovered ? Theme.hover : Theme.background
            border.width: keyButton.visualFocus && !view.recorder.isRecording ? 2 : 1
            border.color: view.recorder.isRecording ? Theme.brand
                        : keyButton.visualFocus ? Theme.alpha(Theme.brand, 0.6) : Theme.line
        }
        contentItem: Text {
            id: keyText
            text: view.recorder.keyText
            textFormat: Text.PlainText
            font: Theme.monoDigits(12, Theme.Medium)
            color: view.recorder.isRecording ? Theme.brandText : Theme.label
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    KestButton {
        id: restore
        objectName: view.objectName + ".default"
        anchors.verticalCenter: parent.verticalCenter
        kind: "text"
        size: "small"
        text: qsTr("恢复默认")
        Accessible.name: qsTr("%1：恢复默认").arg(view.recorder.label)
        enabled: view.recorder.canRestoreDefault
        onClicked: view.recorder.restoreDefault()
    }
}
