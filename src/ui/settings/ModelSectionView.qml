import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// The section of one local model (the local AI or the search model) over its
// view model `section`: the state, the action that fits it, and deleting behind a question.
FormSection {
    id: view
    required property var section

    title: view.section.title
    footer: view.section.footer

    FormRow {
        label: qsTr("模型")
        divider: false
        RowLayout {
            spacing: 8
            Rectangle {
                objectName: view.objectName + ".progress"
                visible: view.section.downloading
                Layout.preferredWidth: 120
                Layout.preferredHeight: 4
                Layout.alignment: Qt.AlignVCenter
                radius: 2
                color: Theme.track
                Accessible.role: Accessible.ProgressBar
                Accessible.name: view.section.status
                Rectangle {
                    width: parent.width * Math.max(0, Math.min(1, view.section.fraction))
                    height: parent.height
                    radius: 2
                    color: Theme.ink
                }
            }
            Spinner {
                visible: view.section.verifying
                Layout.alignment: Qt.AlignVCenter
            }
            TextEdit {
                objectName: view.objectName + ".status"
                Layout.maximumWidth: 300
                Layout.maximumHeight: 3 * 15
                Layout.alignment: Qt.AlignVCenter
                text: view.section.status
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: view.section.statusTone === "danger"
                activeFocusOnPress: false
                wrapMode: TextEdit.Wrap
                clip: true
                font: view.section.downloading ? Theme.monoDigits(11) : Theme.caption
                color: view.section.statusTone === "brand" ? Theme.brandText
                     : view.section.statusTone === "danger" ? Theme.danger : Theme.secondaryLabel
                selectionColor: Theme.selection
                selectedTextColor: Theme.ink
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            KestButton {
                objectName: view.objectName + ".action"
                visible: view.section.action.length > 0
                kind: view.section.actionKind
                size: "small"
                text: view.section.actionLabel
                enabled: view.section.actionEnabled
                Accessible.name: view.section.actionName
                onClicked: view.section.act()
            }
            KestButton {
                objectName: view.objectName + ".delete"
                visible: view.section.deletable
                kind: "text"
                size: "small"
                text: qsTr("删除")
                Accessible.name: qsTr("删除%1的模型").arg(view.section.title)
                onClicked: view.section.askDelete()
            }
        }
    }
    Text {
        objectName: view.objectName + ".note"
        visible: text.length > 0
        width: parent ? parent.width : 0
        leftPadding: 12
        rightPadding: 12
        bottomPadding: 8
        text: view.section.note
        textFormat: Text.PlainText
        font: Theme.caption
        color: Theme.brandText
        wrapMode: Text.Wrap
    }

    ConfirmDialog {
        objectName: view.objectName + ".confirm"
        visible: view.section.confirmDelete
        title: view.section.deleteTitle
        message: view.section.deleteMessage
        buttons: [qsTr("删除"), qsTr("取消")]
        kinds: ["danger", "secondary"]
        onAnswered: (index) => view.section.answerDelete(index === 0)
    }
}
