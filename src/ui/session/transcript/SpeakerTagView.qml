import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orlatch.Kit

// The speaker label at a change of speaker: a coloured dot, the name, and a
// waveform mark when voice recognition gave the name. Its menu renames the
// speaker, merges them with another, says who really spoke this paragraph, or
// rejects a recognised name.
T.AbstractButton {
    id: tag
    required property var tab
    property string speaker
    property string name
    property int colorIndex: 0
    property string recognized
    property real paragraphStart: 0

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    implicitWidth: face.implicitWidth
    implicitHeight: face.implicitHeight + 4
    opacity: enabled ? 1 : 0.5
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: name
    QuickTip.text: menuData.tip
    property var menuData: ({ others: [], recognized: "", tip: "" })
    onClicked: open()
    PressKeys.enabled: true

    function open() {
        tag.menuData = tag.tab.speakerMenu(tag.speaker)
        menuSlot.wanted = true
        menuSlot.item.popup(tag, 0, tag.height)
    }
    Component.onCompleted: menuData = tab.speakerMenu(speaker)

    contentItem: Item {}
    background: Rectangle {
        radius: 4
        color: "transparent"
        border.width: tag.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.brand, 0.6)
    }
    Row {
        id: face
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 7
            radius: 3.5
            color: tag.tab.speakerColor(tag.colorIndex)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Names.alone(tag.name)
            textFormat: Text.PlainText
            font: Theme.system(12, Font.DemiBold)
            color: Theme.textSecondary
        }
        SymbolIcon {
            visible: tag.recognized.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: 9
            height: 9
            name: "waveform"
            color: Theme.textFaint
        }
    }

    // Made when it first opens: a row made in part and then dropped (the tab left while its
    // rows were still being made) would take a half-made menu and its submenus with it, which
    // Qt cannot take apart.
    OnFirstUse {
        id: menuSlot
        sourceComponent: Component {
            PlainMenu {
                id: menu
                objectName: "transcript.speakerMenu"
                PlainMenuItem {
                    visible: tag.menuData.recognized.length > 0
                    height: visible ? implicitHeight : 0
                    enabled: false
                    text: qsTr("按声音认出是「%1」").arg(Names.inLine(tag.menuData.recognized))
                }
                PlainMenuItem {
                    objectName: "transcript.speakerMenu.notThem"
                    visible: tag.menuData.recognized.length > 0
                    height: visible ? implicitHeight : 0
                    text: qsTr("不是%1").arg(Names.inLine(tag.menuData.recognized))
                    onTriggered: tag.tab.notThem(tag.speaker)
                }
                MenuSeparator { visible: tag.menuData.recognized.length > 0; height: visible ? implicitHeight : 0 }
                PlainMenuItem {
                    objectName: "transcript.speakerMenu.rename"
                    text: qsTr("改名…")
                    onTriggered: tag.tab.renameSpeaker(tag.speaker)
                }
                PlainMenu {
                    id: mergeMenu
                    title: qsTr("和另一个人合并")
                    enabled: tag.menuData.others.length > 0
                    Instantiator {
                        model: tag.menuData.others
                        delegate: PlainMenuItem {
                            required property var modelData
                            objectName: "transcript.speakerMenu.merge." + modelData.id
                            text: modelData.name
                            onTriggered: tag.tab.mergeSpeaker(tag.speaker, modelData.id)
                        }
                        onObjectAdded: (index, object) => mergeMenu.insertItem(index, object)
                        onObjectRemoved: (index, object) => mergeMenu.removeItem(object)
                    }
                }
                PlainMenu {
                    id: fixMenu
                    title: qsTr("这一段其实是")
                    Instantiator {
                        model: tag.menuData.others
                        delegate: PlainMenuItem {
                            required property var modelData
                            objectName: "transcript.speakerMenu.fix." + modelData.id
                            text: modelData.name
                            onTriggered: tag.tab.fixSpeaker(tag.paragraphStart, modelData.id)
                        }
                        onObjectAdded: (index, object) => fixMenu.insertItem(index, object)
                        onObjectRemoved: (index, object) => fixMenu.removeItem(object)
                    }
                    MenuSeparator { visible: tag.menuData.others.length > 0; height: visible ? implicitHeight : 0 }
                    PlainMenuItem {
                        objectName: "transcript.speakerMenu.fix.new"
                        text: qsTr("另一个人")
                        onTriggered: tag.tab.fixSpeaker(tag.paragraphStart, "")
                    }
                }
            }
        }
    }
}
