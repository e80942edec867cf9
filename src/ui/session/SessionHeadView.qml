import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// The head of a recording's page: the series chip, the title (edited in place)
// and the meta line.
ColumnLayout {
    id: view
    required property var head

    objectName: "session.head"
    spacing: 8

    EyebrowButton {
        id: chip
        objectName: "session.series"
        Layout.maximumWidth: view.width
        series: view.head.series
        QuickTip.text: qsTr("把这条录音放进一门课或一个系列，方便写整个系列的总结、跨场次提问")
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: hasSeries ? series : qsTr("放进系列")
        onClicked: {
            view.menuState = view.head.seriesMenu()
            seriesMenu.popup(chip, 0, chip.height + 4)
        }
    }
    property var menuState: ({})
    PlainMenu {
        id: seriesMenu
        objectName: "session.seriesMenu"
        Instantiator {
            model: view.menuState.items || []
            delegate: PlainMenuItem {
                required property var modelData
                objectName: "session.seriesMenu.item." + modelData.name
                text: modelData.title
                onTriggered: view.head.chooseSeries(modelData.name)
            }
            onObjectAdded: (index, object) => seriesMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => seriesMenu.removeItem(object)
        }
        MenuSeparator { visible: (view.menuState.items || []).length > 0 }
        PlainMenuItem {
            objectName: "session.seriesMenu.new"
            text: qsTr("新建系列…")
            onTriggered: view.head.newSeries()
        }
        PlainMenuItem {
            objectName: "session.seriesMenu.remove"
            visible: view.menuState.canRemove === true
            height: visible ? implicitHeight : 0
            text: qsTr("移出系列")
            onTriggered: view.head.removeFromSeries()
        }
    }

    TextField {
        id: title
        objectName: "session.title"
        Layout.fillWidth: true
        padding: 0
        leftPadding: 0
        background: Item {}
        placeholderText: qsTr("标题")
        placeholderTextColor: Theme.textFaint
        text: view.head.title
        font: Theme.pageTitle
        // Away from the keys the title is drawn by the text below: its start, cut at its end.
        color: activeFocus ? Theme.ink : "transparent"
        selectByMouse: true
        selectionColor: Theme.selection
        selectedTextColor: Theme.ink
        QuickTip.text: qsTr("点击修改标题")
        Accessible.name: qsTr("标题")
        onTextEdited: view.head.title = text
        onActiveFocusChanged: {
            view.head.editingTitle = activeFocus
            if (!activeFocus)
                cursorPosition = 0
        }
        // Return stores the title; a refusal keeps the field with its text and says why.
        onAccepted: {
            if (inputMethodComposing)
                return
            if (view.head.submitTitle())
                title.focus = false
        }
        Keys.onEscapePressed: title.focus = false
        Text {
            objectName: "session.title.shown"
            anchors.fill: parent
            anchors.leftMargin: title.leftPadding
            anchors.rightMargin: title.rightPadding
            visible: !title.activeFocus
            text: Names.alone(title.text)
            textFormat: Text.PlainText
            font: title.font
            color: Theme.ink
            maximumLineCount: 1
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
    }
    Text {
        objectName: "session.title.error"
        Layout.fillWidth: true
        visible: view.head.titleError.length > 0
        text: view.head.titleError
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.caption
        color: Theme.danger
    }

    Flow {
        objectName: "session.metaLine"
        Layout.fillWidth: true
        spacing: 16
        Repeater {
            model: view.head.metaLine
            MetaItem {
                required property var model
                objectName: "session.meta." + model.key
                height: 18
                symbol: model.symbol
                text: model.text
            }
        }
    }
}
