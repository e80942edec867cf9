import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// The control row of the summary tab: the stale note, then the model caption, the
// template, model and language menus and the summary button.
ColumnLayout {
    id: view
    required property var controls

    objectName: "session.controls"
    spacing: Theme.space.s
    Component.onCompleted: view.controls.appeared()

    Text {
        objectName: "session.controls.stale"
        Layout.fillWidth: true
        visible: view.controls.staleShown
        text: qsTr("转写稿重新做过，这份总结还是按原来的稿子写的；需要的话点「重新生成」。")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.caption
        color: Theme.brandText
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.space.s
        Text {
            objectName: "session.controls.model"
            visible: view.controls.modelCaption.length > 0
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            Layout.minimumWidth: 0
            text: view.controls.modelCaption
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font: Theme.caption
            color: Theme.textSecondary
            QuickTip.text: qsTr("写这份总结用的模型。下面选的模型只用于这条录音的下一次生成，不会改设置里正在用的接口")
        }
        PickerMenu {
            // Each picker narrower than its name where the row is short, so the button stays inside the page.
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            Layout.minimumWidth: 56
            objectName: "session.controls.template"
            label: qsTr("模板")
            rows: view.controls.templates
            current: view.controls.templateID
            currentName: view.controls.templateName
            onChosen: (value) => view.controls.templateID = value
            QuickTip.text: qsTr("总结写成什么样：线上分享、课堂笔记、金句与数据、行动清单、只看问答、会议纪要，或在设置里自己加")
        }
        PickerMenu {
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            Layout.minimumWidth: 56
            objectName: "session.controls.profile"
            label: qsTr("模型")
            placeholder: qsTr("没有模型")
            rows: view.controls.profiles
            current: view.controls.profile
            currentName: view.controls.profileName
            onChosen: (value) => view.controls.profile = value
            QuickTip.text: qsTr("这条录音下一次生成用哪个模型；只对这一次有效，设置里正在用的接口不变")
        }
        PickerMenu {
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            Layout.minimumWidth: 56
            objectName: "session.controls.language"
            label: qsTr("语言")
            rows: view.controls.languages
            current: view.controls.language
            currentName: view.controls.languageName
            onChosen: (value) => view.controls.language = value
            QuickTip.text: view.controls.languageTip
        }
        Item { Layout.fillWidth: true }
        PageButton {
            objectName: "session.controls.generate"
            text: view.controls.buttonTitle
            kind: view.controls.buttonKind
            size: "small"
            enabled: view.controls.canGenerate
            onClicked: view.controls.generate()
        }
    }
}
