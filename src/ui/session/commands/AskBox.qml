import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// The bottom bar's question box: Return asks, Ctrl+J gives it the keyboard; while it
// is empty and has no keyboard, the count of earlier questions opens the answer panel.
Rectangle {
    id: box
    required property var ask

    // As wide as its whole question and hint, within 130 to 230; where the bar is short of
    // room the box gives up width first, down to `least`.
    readonly property real least: 130
    implicitWidth: Math.max(least, Math.min(230, Math.ceil(content.implicitWidth - field.implicitWidth + question.advanceWidth) + 20 + 2))
    implicitHeight: 30
    radius: 8
    color: Theme.track
    border.width: 1
    border.color: field.activeFocus ? Theme.alpha(Theme.ink, 0.5) : "transparent"

    TextMetrics { id: question; font: field.font; text: field.placeholderText }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 7
        SymbolIcon {
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
            name: "bubble.left"
            color: Theme.textTertiary
        }
        TextField {
            id: field
            objectName: "session.askField"
            Layout.fillWidth: true
            enabled: box.ask.hasText
            text: box.ask.question
            placeholderText: qsTr("问这场录音…")
            placeholderTextColor: Theme.textFaint
            color: Theme.label
            font: Theme.system(13)
            background: null
            leftPadding: 0
            rightPadding: 0
            Accessible.name: qsTr("问这场录音")
            onTextEdited: box.ask.question = text
            onActiveFocusChanged: box.ask.setFocused(activeFocus)
            Keys.onReturnPressed: (event) => { if (!inputMethodComposing) box.ask.submitQuestion(); else event.accepted = false }
            Keys.onEnterPressed: (event) => { if (!inputMethodComposing) box.ask.submitQuestion(); else event.accepted = false }
            // Up goes into the quick questions shown over the box.
            Keys.onUpPressed: (event) => { if (box.ask.quickShown) box.ask.enterQuick(); else event.accepted = false }
        }
        Text {
            visible: box.ask.keyHintShown
            text: "Ctrl+J"
            textFormat: Text.PlainText
            font: Theme.system(10.5, Font.Medium)
            color: Theme.textFaint
        }
        AbstractButton {
            id: badge
            objectName: "session.askBadge"
            visible: box.ask.badgeShown
            focusPolicy: Qt.TabFocus
            implicitWidth: Math.max(17, count.implicitWidth + 10)
            implicitHeight: 17
            QuickTip.text: box.ask.badgeTip
            Accessible.name: box.ask.badgeTip
            PressKeys.enabled: true
            onClicked: box.ask.openHistory()
            background: Rectangle {
                radius: height / 2
                color: Theme.fill
                border.width: badge.visualFocus ? 2 : 0
                border.color: Theme.alpha(Theme.brand, 0.6)
            }
            contentItem: Text {
                id: count
                text: box.ask.count
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: Theme.system(10.5, Font.DemiBold)
                color: Theme.textSecondary
            }
        }
    }

    Connections {
        target: box.ask
        function onFocusRequested() { field.forceActiveFocus() }
    }
    // Ctrl+J works anywhere on the page, also while typing elsewhere.
    Shortcut {
        sequences: ["Ctrl+J"]
        onActivated: { box.ask.setFocused(true); field.forceActiveFocus() }
    }
}
