import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Orlatch.Kit

// "总结接口": the provider profiles in their order, the one in use marked, the
// open one highlighted; the menu of presets adds one and opens it.
FormSection {
    id: section
    objectName: "settings.providers"
    required property var page

    title: qsTr("总结接口")
    footer: qsTr("转写稿会发给「使用中」的接口来写总结。支持 OpenAI 兼容接口（new-api、OpenRouter、DeepSeek、智谱、通义、Kimi、Gemini、Ollama 等）和 Anthropic。")

    Repeater {
        model: section.page.profiles
        Column {
            id: entry
            required property int index
            required property string profileID
            required property string name
            required property string detail
            required property bool detailMissing
            required property bool active
            required property bool open
            required property bool local
            width: parent ? parent.width : 0

            Rectangle {
                visible: entry.index > 0
                width: entry.width
                height: 1
                color: Theme.alpha(Theme.line, 0.6)
            }
            T.AbstractButton {
                id: rowButton
                objectName: "provider.row." + entry.index
                width: entry.width
                implicitHeight: Math.max(46, rowLine.implicitHeight + 12)
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.Button
                Accessible.name: entry.name + "，" + entry.detail + (entry.active ? "，" + qsTr("使用中") : "")
                Accessible.selected: entry.open
                PressKeys.enabled: true
                onClicked: section.page.openProfile(entry.profileID)

                background: Rectangle {
                    color: entry.open ? Theme.track : (rowButton.hovered ? Theme.hover : "transparent")
                    border.width: rowButton.visualFocus ? 2 : 0
                    border.color: Theme.alpha(Theme.brand, 0.6)
                }
                contentItem: Item {
                    RowLayout {
                        id: rowLine
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        spacing: 8
                        Column {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                width: parent.width
                                text: entry.name
                                textFormat: Text.PlainText
                                font: Theme.body
                                color: Theme.ink
                                elide: Text.ElideRight
                            }
                            Text {
                                width: parent.width
                                text: entry.detail
                                textFormat: Text.PlainText
                                font: Theme.caption
                                color: entry.detailMissing ? Theme.brandText : Theme.secondaryLabel
                                elide: Text.ElideRight
                            }
                        }
                        Text {
                            objectName: "provider.inUse." + entry.index
                            visible: entry.active
                            text: qsTr("使用中")
                            textFormat: Text.PlainText
                            font: Theme.caption
                            color: Theme.brandText
                        }
                        SymbolIcon {
                            visible: !entry.local
                            Layout.preferredWidth: 10
                            Layout.preferredHeight: 10
                            name: "chevron.right"
                            color: entry.open ? Theme.brandText : Theme.alpha(Theme.secondaryLabel, 0.5)
                            rotation: entry.open ? 90 : 0
                        }
                    }
                }
            }
        }
    }

    Text {
        objectName: "providers.empty"
        visible: !section.page.hasProfiles
        width: parent ? parent.width : 0
        padding: 12
        text: qsTr("还没有接口。从下面选你用的 AI 服务商，再粘贴它给的 API Key。")
        textFormat: Text.PlainText
        font: Theme.caption
        color: Theme.secondaryLabel
        wrapMode: Text.Wrap
    }
    Text {
        objectName: "providers.notice"
        visible: section.page.notice.length > 0
        width: parent ? parent.width : 0
        leftPadding: 12
        rightPadding: 12
        topPadding: 8
        bottomPadding: 8
        text: section.page.notice
        textFormat: Text.PlainText
        font: Theme.caption
        color: Theme.brandText
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
    Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Theme.alpha(Theme.line, 0.6)
    }
    Item {
        width: parent ? parent.width : 0
        implicitHeight: 36
        KestButton {
            id: addButton
            objectName: "providers.add"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            kind: "text"
            size: "small"
            text: qsTr("添加接口")
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: text
            contentItem: Row {
                spacing: 4
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 11
                    height: 11
                    name: "plus"
                    color: Theme.brandText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: addButton.text
                    textFormat: Text.PlainText
                    font: Theme.system(12, Theme.Medium)
                    color: Theme.brandText
                }
            }
            onClicked: presetMenu.popup(addButton, 0, addButton.height)
        }
        PlainMenu {
            id: presetMenu
            objectName: "providers.presets"
            Instantiator {
                model: section.page.presets
                delegate: PlainMenuItem {
                    required property int index
                    required property string modelData
                    objectName: "preset." + index
                    text: modelData
                    onTriggered: section.page.addProfile(index)
                }
                onObjectAdded: (index, object) => presetMenu.insertItem(index, object)
                onObjectRemoved: (index, object) => presetMenu.removeItem(object)
            }
            MenuSeparator {}
            PlainMenuItem {
                objectName: "preset.custom"
                text: qsTr("自定义…")
                onTriggered: section.page.addProfile(section.page.presets.length)
            }
        }
    }
}
