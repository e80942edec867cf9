import QtQuick
import Orlatch.Kit
import Orlatch.Settings

// "会议" over its view model `section`.
FormSection {
    id: view
    objectName: "settings.meeting"
    required property var section

    title: qsTr("会议")
    footer: view.section.footer

    FormRow {
        label: qsTr("发现会议时")
        divider: true
        SettingsPicker {
            objectName: "meeting.action"
            title: qsTr("发现会议时")
            options: view.section.actions
            menuWidth: 180
            onPicked: (value) => view.section.chooseAction(value)
        }
    }
    FormRow {
        label: qsTr("会议结束后自动停止")
        divider: false
        BrandSwitch {
            objectName: "meeting.stopAtEnd"
            text: qsTr("会议结束后自动停止")
            checked: view.section.stopAtEnd
            onToggled: view.section.setStopAtEnd(checked)
        }
    }
}
