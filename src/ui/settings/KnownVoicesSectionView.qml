import QtQuick
import Orlatch.Kit
import Orlatch.Settings

// "认识的声音" over its view model `section`: naming speakers from known voices,
// each voice with "忘掉", and "全部忘掉…" for two or more; each asks first.
FormSection {
    id: view
    objectName: "settings.voices"
    required property var section

    title: qsTr("认识的声音")
    footer: qsTr("在转写稿里给「说话人 1」改成真名，Orlatch 就记住这个声音；以后的录音里再听到，会自动标上名字（名字旁有个声波小图标，认错了就点名字，选「不是…」）。重新区分说话人时，已经改过的名字也会保留。声音特征只存在这台电脑上，不上传。")

    FormRow {
        label: qsTr("自动认出说话人")
        divider: false
        BrandSwitch {
            objectName: "voices.on"
            text: qsTr("自动认出说话人")
            checked: view.section.on
            onToggled: view.section.setOn(checked)
        }
    }
    Repeater {
        model: view.section.voices
        FormRow {
            id: voiceRow
            required property int index
            required property string voiceId
            required property string name
            required property string learned
            objectName: "voices.row." + index
            label: name
            Row {
                spacing: Theme.space.s
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: voiceRow.learned
                    textFormat: Text.PlainText
                    font: Theme.caption
                    color: Theme.textTertiary
                }
                KestButton {
                    objectName: "voices.forget." + voiceRow.index
                    anchors.verticalCenter: parent.verticalCenter
                    kind: "text"
                    size: "small"
                    text: qsTr("忘掉")
                    QuickTip.text: qsTr("删掉这个声音，以后不再自动认出 TA；已经标好的录音不变。在录音里再给 TA 改一次名，会重新记住")
                    Accessible.name: qsTr("忘掉") + " " + voiceRow.name
                    onClicked: view.section.askForget(voiceRow.voiceId)
                }
            }
        }
    }
    FormRow {
        visible: view.section.count >= 2
        label: ""
        KestButton {
            objectName: "voices.forgetAll"
            kind: "text"
            size: "small"
            text: qsTr("全部忘掉…")
            onClicked: view.section.askForgetAll()
        }
    }

    ConfirmDialog {
        objectName: "voices.confirm"
        visible: view.section.asking
        title: view.section.questionTitle
        message: view.section.questionMessage
        buttons: [view.section.questionButton, qsTr("取消")]
        kinds: ["danger", "secondary"]
        onAnswered: (index) => view.section.answer(index === 0)
    }
}
