import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Orlatch.Kit

// A question: its header opens and closes it; the answer can be selected and copied.
Column {
    id: question
    required property string questionID
    required property string title
    required property string answer
    required property string action
    required property bool open
    signal toggled(string id)
    signal actionRun(string id)

    objectName: "help.question." + questionID
    spacing: 0

    Rectangle { width: question.width; height: 1; color: Theme.lineSoft }
    T.AbstractButton {
        id: header
        objectName: "help.question." + question.questionID + ".header"
        width: question.width
        implicitHeight: headerRow.implicitHeight + 22
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: question.title
        Accessible.description: question.open ? qsTr("已展开") : qsTr("已收起")
        onClicked: question.toggled(question.questionID)
        PressKeys.enabled: true
        background: Rectangle {
            color: header.hovered ? Theme.hover : "transparent"
            border.width: header.visualFocus ? 2 : 0
            border.color: Theme.alpha(Theme.brand, 0.6)
            radius: 4
        }
        contentItem: Item {
            RowLayout {
                id: headerRow
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 10
                SymbolIcon {
                    Layout.preferredWidth: 10
                    Layout.preferredHeight: 10
                    name: "chevron.right"
                    color: Theme.textTertiary
                    rotation: question.open ? 90 : 0
                    Behavior on rotation { enabled: !Theme.reduceMotion; NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
                }
                Text {
                    Layout.fillWidth: true
                    text: question.title
                    textFormat: Text.PlainText
                    font: Theme.system(14)
                    color: Theme.ink
                    wrapMode: Text.Wrap
                }
            }
        }
    }
    Column {
        objectName: "help.question." + question.questionID + ".body"
        visible: question.open
        x: 20
        width: question.width - 20
        bottomPadding: 12
        spacing: 8
        TextEdit {
            objectName: "help.question." + question.questionID + ".answer"
            width: parent.width
            text: question.answer
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            selectByKeyboard: true
            wrapMode: TextEdit.Wrap
            font: Theme.system(13)
            color: Theme.textSecondary
            selectionColor: Theme.selection
            selectedTextColor: Theme.ink
            activeFocusOnPress: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        LinkButton {
            objectName: "help.question." + question.questionID + ".action"
            visible: question.action.length > 0
            text: question.action + " ›"
            onActivated: question.actionRun(question.questionID)
        }
    }
}
