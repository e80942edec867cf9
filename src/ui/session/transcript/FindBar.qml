import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Orlatch.Kit

// The find bar pinned over the transcript: the field, the count of matches in the
// whole transcript, previous and next, and "完成". Return steps to the next match
// (not while an input method composes); Escape closes.
Rectangle {
    id: bar
    required property var find

    objectName: "transcript.findBar"
    implicitHeight: 32 + 16
    color: Theme.background

    Rectangle {
        x: 24
        y: 8
        width: parent.width - 48
        height: 32
        radius: Theme.radius.small
        color: Theme.track

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.space.m
            anchors.rightMargin: Theme.space.m
            spacing: 8
            SymbolIcon {
                Layout.preferredWidth: 12
                Layout.preferredHeight: 12
                name: "magnifyingglass"
                color: Theme.textSecondary
            }
            TextField {
                id: field
                objectName: "transcript.findField"
                Layout.fillWidth: true
                text: bar.find.query
                placeholderText: qsTr("在转写稿里查找")
                placeholderTextColor: Theme.textFaint
                font: Theme.body
                color: Theme.label
                selectionColor: Theme.selection
                background: null
                leftPadding: 0
                rightPadding: 0
                Accessible.name: qsTr("在转写稿里查找")
                onTextEdited: bar.find.type(text)
                Keys.onReturnPressed: (event) => bar.submit(event)
                Keys.onEnterPressed: (event) => bar.submit(event)
                Keys.onEscapePressed: bar.find.close()
            }
            Text {
                objectName: "transcript.findCount"
                visible: bar.find.countShown
                text: bar.find.countText
                textFormat: Text.PlainText
                font: Theme.timestamp
                color: Theme.textSecondary
            }
            BarIcon {
                objectName: "transcript.findPrevious"
                symbol: "chevron.down"
                flipped: true
                help: qsTr("上一处（Shift+Ctrl+G）")
                enabled: bar.find.hasHits
                onClicked: bar.find.stepFind(-1)
            }
            BarIcon {
                objectName: "transcript.findNext"
                symbol: "chevron.down"
                help: qsTr("下一处（回车或 Ctrl+G）")
                enabled: bar.find.hasHits
                onClicked: bar.find.stepFind(1)
            }
            KestButton {
                objectName: "transcript.findDone"
                kind: "text"
                size: "small"
                text: qsTr("完成")
                onClicked: bar.find.close()
            }
        }
    }

    Connections {
        target: bar.find
        function onFocusRequested() { field.forceActiveFocus() }
    }

    function submit(event) {
        // The input method's Return, which ends its composing, is its own.
        if (field.inputMethodComposing)
            return
        bar.find.stepFind(1)
    }

    component BarIcon: T.AbstractButton {
        id: icon
        property string symbol
        property string help
        property bool flipped: false
        focusPolicy: Qt.TabFocus
        hoverEnabled: true
        implicitWidth: 20
        implicitHeight: 20
        opacity: enabled ? 1 : 0.35
        Accessible.role: Accessible.Button
        Accessible.name: help
        QuickTip.text: help
        PressKeys.enabled: true
        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                width: 10
                height: 10
                name: icon.symbol
                rotation: icon.flipped ? 180 : 0
                color: icon.hovered ? Theme.ink : Theme.textSecondary
            }
        }
        background: Rectangle {
            radius: 4
            color: icon.hovered ? Theme.hover : "transparent"
            border.width: icon.visualFocus ? 2 : 0
            border.color: Theme.alpha(Theme.brand, 0.6)
        }
    }
}
