import QtQuick
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Settings

// The recording page over its view model `page`: the "录制" section, then the
// meeting, notes folder and known voices sections.
Column {
    id: recordingPage
    objectName: "settings.recording"
    required property var page
    spacing: Theme.space.xl

    FormSection {
        width: recordingPage.width
        title: qsTr("录制")
        footer: qsTr("自动校对：录制时每隔几分钟，把识别出的文字交给「使用中」的接口改错别字、补标点，停止录制时基本已经校对完；总结也基于校对后的文字。原始识别结果始终保留。区分说话人：转写完在本机听出有几个人在说话，文字稿里标上「说话人 1、2」，点名字可以改名。自动停止：分享结束、页面没关时不会一直录下去；磁盘快满时也会先停录屏、再自动停止并保存。")

        FormRow {
            label: qsTr("默认识别语言")
            divider: false
            SettingsPicker {
                objectName: "recording.locale"
                title: qsTr("识别语言")
                options: recordingPage.page.locales
                menuWidth: 280
                onPicked: (value) => recordingPage.page.chooseLocale(value)
            }
        }
        // The chosen language's model: installing it, or how to.
        Item {
            objectName: "recording.model"
            visible: recordingPage.page.modelText.length > 0
            width: parent ? parent.width : 0
            height: visible ? modelColumn.implicitHeight + Theme.space.s : 0
            Column {
                id: modelColumn
                x: Theme.space.m
                width: parent.width - 2 * Theme.space.m
                spacing: Theme.space.xs
                RowLayout {
                    width: parent.width
                    spacing: Theme.space.s
                    Spinner {
                        visible: recordingPage.page.modelState === "installing"
                        Layout.alignment: Qt.AlignVCenter
                    }
                    Text {
                        objectName: "recording.modelText"
                        Layout.fillWidth: true
                        text: recordingPage.page.modelText
                        textFormat: Text.PlainText
                        font: Theme.caption
                        color: recordingPage.page.modelState === "installed" ? Theme.textSecondary : Theme.brandText
                        wrapMode: Text.Wrap
                    }
                    KestButton {
                        objectName: "recording.installModel"
                        visible: recordingPage.page.modelState === "installable"
                        Layout.alignment: Qt.AlignVCenter
                        kind: "primary"
                        size: "small"
                        text: qsTr("安装识别模型")
                        onClicked: recordingPage.page.installModel()
                    }
                }
                RowLayout {
                    visible: recordingPage.page.modelState === "manual"
                    width: parent.width
                    spacing: Theme.space.s
                    TextEdit {
                        objectName: "recording.installCommand"
                        Layout.fillWidth: true
                        text: recordingPage.page.installCommand
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        activeFocusOnPress: false
                        font: Theme.monospace(11.5)
                        color: Theme.ink
                        selectionColor: Theme.selection
                        selectedTextColor: Theme.ink
                        wrapMode: TextEdit.WrapAnywhere
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    KestButton {
                        objectName: "recording.copyCommand"
                        Layout.alignment: Qt.AlignVCenter
                        kind: "text"
                        size: "small"
                        text: qsTr("复制")
                        onClicked: recordingPage.page.copyInstallCommand()
                    }
                }
            }
        }
        FormRow {
            label: qsTr("录完自动生成总结")
            BrandSwitch {
                objectName: "recording.autoSummarize"
                text: qsTr("录完自动生成总结")
                checked: recordingPage.page.autoSummarize
                onToggled: recordingPage.page.setAutoSummarize(checked)
            }
        }
        FormRow {
            label: qsTr("自动校对转写稿")
            BrandSwitch {
                objectName: "recording.autoClean"
                text: qsTr("自动校对转写稿")
                checked: recordingPage.page.autoClean
                onToggled: recordingPage.page.setAutoClean(checked)
            }
        }
        FormRow {
            label: qsTr("区分说话人")
            BrandSwitch {
                objectName: "recording.findSpeakers"
                text: qsTr("区分说话人")
                checked: recordingPage.page.findSpeakers
                onToggled: recordingPage.page.setFindSpeakers(checked)
            }
        }
        FormRow {
            label: qsTr("长时间没声音自动停止")
            SettingsPicker {
                objectName: "recording.autoStop"
                title: qsTr("长时间没声音自动停止")
                options: recordingPage.page.autoStops
                menuWidth: 160
                onPicked: (value) => recordingPage.page.chooseAutoStop(value)
            }
        }
        FormRow {
            label: qsTr("总结、报告和问答的语言")
            SettingsPicker {
                objectName: "recording.summaryLanguage"
                title: qsTr("总结语言")
                options: recordingPage.page.summaryLanguages
                menuWidth: 200
                onPicked: (value) => recordingPage.page.chooseSummaryLanguage(value)
            }
        }
        FormRow {
            label: qsTr("保存位置")
            KestButton {
                objectName: "recording.openLibrary"
                kind: "text"
                size: "small"
                text: qsTr("在文件管理器中打开")
                onClicked: recordingPage.page.openLibraryFolder()
            }
        }
    }

    MeetingSectionView { width: recordingPage.width; section: recordingPage.page.meeting }
    NotesFolderSectionView { width: recordingPage.width; section: recordingPage.page.notesFolder }
    KnownVoicesSectionView { width: recordingPage.width; section: recordingPage.page.voices }
}
