import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Record

// The head of the transcript tab: the toolbar row, the error of the summary or
// proofreading, the translation's progress or error, and the speaker line.
ColumnLayout {
    id: head
    required property var tab
    readonly property var toolbar: tab.toolbar
    readonly property var translation: tab.toolbar.translation
    spacing: 12

    RowLayout {
        objectName: "transcript.toolbar"
        Layout.fillWidth: true
        spacing: Theme.space.s

        SegmentedChips {
            objectName: "transcript.textChoice"
            visible: head.toolbar.choiceShown
            items: [false, true]
            selection: head.toolbar.showRaw
            label: function (raw) { return raw ? qsTr("原始识别") : qsTr("校对后") }
            onSelect: (raw) => head.toolbar.showRaw = raw
        }
        Spinner { visible: head.toolbar.jobShown }
        Text {
            objectName: "transcript.jobStatus"
            visible: head.toolbar.jobShown
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            text: head.toolbar.jobStatus
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.caption
            color: Theme.textSecondary
        }
        Text {
            objectName: "transcript.rawNotice"
            visible: head.toolbar.noticeShown
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            text: qsTr("这是语音识别的原始结果，错字可能比较多。")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.caption
            color: Theme.textSecondary
        }
        Item { Layout.fillWidth: true }

        KestButton {
            objectName: "transcript.marksButton"
            visible: head.toolbar.marksControl === "showAll" || head.toolbar.marksControl === "button"
            size: "small"
            text: head.toolbar.marksText
            QuickTip.text: head.toolbar.marksControl === "button"
                           ? qsTr("只留下每个标记前后的几段；这时播放会一段接一段，只放标记的地方") : ""
            onClicked: head.toolbar.marksControl === "showAll" ? head.toolbar.showAll() : head.toolbar.onlyMarks("")
        }
        MenuButton {
            id: marksMenu
            objectName: "transcript.marksMenu"
            visible: head.toolbar.marksControl === "menu"
            text: head.toolbar.marksText
            QuickTip.text: qsTr("只留下标记前后的几段，可以只看某一类；这时播放会一段接一段，只放这些地方")
            Instantiator {
                model: head.toolbar.marksMenu
                delegate: PlainMenuItem {
                    required property var modelData
                    required property int index
                    objectName: "transcript.marksMenu." + (modelData.kind.length > 0 ? modelData.kind : "all")
                    text: modelData.label
                    onTriggered: head.toolbar.onlyMarks(modelData.kind)
                }
                onObjectAdded: (index, object) => marksMenu.menu.insertItem(index === 0 ? 0 : index + 1, object)
                onObjectRemoved: (index, object) => marksMenu.menu.removeItem(object)
            }
            MenuSeparator {}
        }

        MenuButton {
            id: translationMenu
            objectName: "transcript.translationMenu"
            visible: head.toolbar.translationShown
            text: head.translation.label
            QuickTip.text: qsTr("在这台电脑上翻译转写稿，不花钱、不上传；译文显示在每段下面，可以导出双语稿和双语字幕")
            onAboutToShow: head.translation.prepare()
            onVisibleChanged: if (visible) head.translation.prepare()

            PlainMenuItem {
                objectName: "transcript.translationMenu.show"
                visible: head.translation.hasTranslation
                height: visible ? implicitHeight : 0
                checkable: true
                checked: head.translation.showTranslation
                text: qsTr("在原文下面显示译文")
                onTriggered: head.translation.showTranslation = checked
            }
            PlainMenuItem {
                objectName: "transcript.translationMenu.remaining"
                visible: head.translation.remainingText.length > 0
                height: visible ? implicitHeight : 0
                enabled: !head.translation.busy
                text: head.translation.remainingText
                onTriggered: head.translation.translateRemaining()
            }
            MenuSeparator { visible: head.translation.hasTranslation; height: visible ? implicitHeight : 0 }
            PlainMenuItem {
                enabled: false
                text: head.translation.sectionTitle
                font: Theme.system(11, Font.DemiBold)
            }
            Instantiator {
                model: head.translation.languages
                delegate: PlainMenuItem {
                    required property var modelData
                    objectName: "transcript.translationMenu.language." + modelData.id
                    text: modelData.title
                    enabled: !head.translation.busy
                    onTriggered: head.translation.translateTo(modelData.id)
                }
                // After the switch, the remaining item, the divider and the heading.
                onObjectAdded: (index, object) => translationMenu.menu.insertItem(4 + index, object)
                onObjectRemoved: (index, object) => translationMenu.menu.removeItem(object)
            }
            MenuSeparator { visible: head.translation.hasTranslation; height: visible ? implicitHeight : 0 }
            PlainMenuItem {
                objectName: "transcript.translationMenu.delete"
                visible: head.translation.hasTranslation
                height: visible ? implicitHeight : 0
                text: qsTr("删除译文")
                onTriggered: head.translation.deleteTranslation()
            }
        }

        KestButton {
            objectName: "transcript.replace"
            visible: head.toolbar.replaceShown
            size: "small"
            text: qsTr("批量替换…")
            QuickTip.text: qsTr("把识别错的词全部换成正确写法：转写稿（校对后）、总结和标题一起改，原始识别结果保留")
            onClicked: head.toolbar.openReplace()
        }
        KestButton {
            objectName: "transcript.proofread"
            visible: head.toolbar.proofreadShown
            size: "small"
            text: qsTr("AI 校对")
            QuickTip.text: qsTr("用总结接口改正错别字、补上标点；原始识别结果会保留")
            onClicked: head.toolbar.proofread()
        }
    }

    ErrorCard {
        objectName: "transcript.summaryError"
        visible: head.toolbar.summaryError.length > 0
        Layout.fillWidth: true
        message: head.toolbar.summaryError
    }

    RowLayout {
        objectName: "transcript.translating"
        visible: head.toolbar.translating
        spacing: 8
        Spinner {}
        Text {
            text: head.toolbar.translatingText
            textFormat: Text.PlainText
            font: Theme.caption
            color: Theme.textSecondary
        }
    }
    ErrorCard {
        objectName: "transcript.translateError"
        visible: head.toolbar.translateError.length > 0
        Layout.fillWidth: true
        message: head.toolbar.translateError
    }

    // The speaker line: the separation running, its error, or the short-speaker suggestion.
    RowLayout {
        objectName: "transcript.speakerJob"
        visible: head.toolbar.speakerJob.length > 0
        spacing: Theme.space.s
        Spinner {}
        Text {
            text: head.toolbar.speakerJob
            textFormat: Text.PlainText
            font: Theme.caption
            color: Theme.textSecondary
        }
    }
    ErrorCard {
        objectName: "transcript.speakerError"
        visible: head.toolbar.speakerError.length > 0
        Layout.fillWidth: true
        message: head.toolbar.speakerError
    }
    Rectangle {
        objectName: "transcript.suggestion"
        visible: head.toolbar.suggestionText.length > 0
        Layout.fillWidth: true
        implicitHeight: suggestionRow.implicitHeight + 24
        radius: Theme.radius.large
        color: Theme.sidebar
        RowLayout {
            id: suggestionRow
            anchors.fill: parent
            anchors.margins: 12
            spacing: Theme.space.m
            SymbolIcon {
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                name: "person.2"
                color: Theme.textTertiary
            }
            Text {
                Layout.fillWidth: true
                text: head.toolbar.suggestionText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.caption
                color: Theme.textSecondary
            }
            KestButton {
                objectName: "transcript.suggestion.merge"
                size: "small"
                text: head.toolbar.suggestionMerge
                onClicked: head.toolbar.mergeSuggestion()
            }
            KestButton {
                objectName: "transcript.suggestion.keep"
                kind: "text"
                size: "small"
                text: qsTr("不是同一个人")
                onClicked: head.toolbar.keepSuggestion()
            }
        }
    }
}
