import QtQuick
import Orlatch.Kit
import Orlatch.Settings
import Orlatch.Onboarding

// The general page over its view model `page`: open at login, the interface
// language with the restart it needs, the three global hot keys (on GNOME's
// Wayland, offered as GNOME's own custom shortcuts), and the permission list in
// its card, live as in the guide.
Column {
    id: generalPage
    objectName: "settings.general"
    required property var page
    spacing: Theme.space.xl

    FormSection {
        width: generalPage.width
        title: qsTr("通用")
        footer: qsTr("开机后 Orlatch 会待在托盘里，随时可以从那里开始录制。")

        FormRow {
            label: qsTr("开机自启")
            divider: false
            BrandSwitch {
                id: launchSwitch
                objectName: "general.launchAtLogin"
                text: qsTr("开机自启")
                checked: generalPage.page.launchAtLogin
                // The switch shows what the entry on disk says, not where it was clicked to.
                onToggled: generalPage.page.setLaunchAtLogin(checked)
                Connections {
                    target: generalPage.page
                    function onLaunchAtLoginChanged() { launchSwitch.checked = generalPage.page.launchAtLogin }
                }
            }
        }
        FormRow {
            label: qsTr("界面语言")
            Row {
                spacing: Theme.space.s
                KestButton {
                    objectName: "general.relaunch"
                    visible: generalPage.page.language.restartOffered
                    anchors.verticalCenter: parent.verticalCenter
                    kind: "secondary"
                    size: "small"
                    text: qsTr("重新打开 Orlatch")
                    QuickTip.text: qsTr("换语言要重新打开 Orlatch 才生效")
                    onClicked: generalPage.page.language.relaunch()
                }
                SettingsPicker {
                    objectName: "general.language"
                    anchors.verticalCenter: parent.verticalCenter
                    title: qsTr("界面语言")
                    options: generalPage.page.language.options
                    menuWidth: 180
                    onPicked: (value) => generalPage.page.language.choose(value)
                }
            }
        }
        FormRow {
            id: recordRow
            label: generalPage.page.recordKey.label
            ShortcutRecorderView { objectName: "general.recordKey"; recorder: generalPage.page.recordKey; room: recordRow.trailingRoom }
        }
        FormRow {
            id: markRow
            label: generalPage.page.markKey.label
            ShortcutRecorderView { objectName: "general.markKey"; recorder: generalPage.page.markKey; room: markRow.trailingRoom }
        }
        FormRow {
            id: pauseRow
            label: generalPage.page.pauseKey.label
            ShortcutRecorderView { objectName: "general.pauseKey"; recorder: generalPage.page.pauseKey; room: pauseRow.trailingRoom }
        }
        // GNOME on Wayland: the keys go into GNOME's own custom shortcuts, and what was done shows below.
        FormRow {
            visible: generalPage.page.gnomeKeys.offered
            label: qsTr("GNOME 快捷键")
            KestButton {
                objectName: "general.gnomeKeys"
                kind: "secondary"
                size: "small"
                text: generalPage.page.gnomeKeys.actionLabel
                QuickTip.text: qsTr("这个桌面不让程序自己占用全局快捷键：加到 GNOME 的自定义快捷键里，按下时 GNOME 叫 Orlatch 来做")
                onClicked: generalPage.page.gnomeKeys.toggle()
            }
        }
        Text {
            objectName: "general.gnomeKeys.message"
            visible: generalPage.page.gnomeKeys.offered && text.length > 0
            width: parent.width
            leftPadding: 12
            rightPadding: 12
            bottomPadding: Theme.space.s
            text: generalPage.page.gnomeKeys.message
            textFormat: Text.PlainText
            font: Theme.caption
            color: Theme.textSecondary
            wrapMode: Text.Wrap
        }
    }

    FormSection {
        objectName: "general.permissions"
        width: generalPage.width
        title: qsTr("权限")
        footer: qsTr("首次打开时跳过了也没关系，在这里随时打开。切回 Orlatch 时状态会自动刷新。")
        PermissionListView {
            width: parent ? parent.width : 0
            list: generalPage.page.permissions
        }
    }
}
