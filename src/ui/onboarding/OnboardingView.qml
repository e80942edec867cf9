import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Orlatch.Kit
import Orlatch.Onboarding
import Orlatch.Settings

// The first-run guide over the whole window: a dimming layer that keeps clicks
// from the window below, and the card with its header, the step and the footer.
// Esc closes it at any step; Return takes the footer's right-hand button,
// except while a text field has the focus (it is the field's then).
FocusScope {
    id: view
    required property var guide
    objectName: "guide"

    readonly property int step: view.guide ? view.guide.step : 0

    function typing() {
        const item = Window.activeFocusItem
        return !!item && item.cursorPosition !== undefined
    }
    function primary() { if (view.guide) view.guide.next() }

    Keys.onEscapePressed: (event) => {
        if (typing()) { event.accepted = false; return }
        view.guide.finish()
    }
    Keys.onReturnPressed: (event) => {
        if (typing()) { event.accepted = false; return }
        primary()
    }
    Keys.onEnterPressed: (event) => {
        if (typing()) { event.accepted = false; return }
        primary()
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.5)
        // Only keeps the clicks, wheels and hovers away from the window below.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    Item {
        id: cardArea
        anchors.centerIn: parent
        width: 600
        height: Math.min(card.naturalHeight, view.height - 48)

        RectangularGlow {
            anchors.fill: card
            anchors.topMargin: 12
            anchors.bottomMargin: -12
            glowRadius: 30
            spread: 0
            cornerRadius: 16 + glowRadius
            color: Qt.rgba(0, 0, 0, 0.25)
        }
        Rectangle {
            id: card
            objectName: "guide.card"
            readonly property real naturalHeight: 24 + header.height + 22 + Math.max(340, stepArea.contentHeight) + 20 + footer.height + 26
            anchors.fill: parent
            radius: 16
            color: Theme.background
            border.width: 1
            border.color: Theme.lineSoft

            RowLayout {
                id: header
                x: 34
                y: 24
                width: parent.width - 68
                spacing: 10

                AppMark {}
                Row {
                    spacing: 6
                    Repeater {
                        model: 3
                        delegate: Rectangle {
                            required property int index
                            objectName: "guide.dot." + index
                            width: index === view.step ? 18 : 6
                            height: 6
                            radius: 3
                            color: index <= view.step ? Theme.ink : Theme.alpha(Theme.textFaint, 0.4)
                            Behavior on width { enabled: !Theme.reduceMotion; NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
                        }
                    }
                }
                Text {
                    objectName: "guide.stepText"
                    Layout.leftMargin: 2
                    text: view.guide ? view.guide.stepText : ""
                    textFormat: Text.PlainText
                    font: Theme.system(12)
                    color: Theme.textTertiary
                }
                Item { Layout.fillWidth: true }
                CloseButton {
                    objectName: "guide.close"
                    onClicked: view.guide.finish()
                }
            }

            Flickable {
                id: stepArea
                objectName: "guide.stepArea"
                x: 34
                y: header.y + header.height + 22
                width: parent.width - 68
                height: parent.height - y - 20 - footer.height - 26
                contentWidth: width
                contentHeight: stepLoader.item ? stepLoader.item.implicitHeight : 0
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Loader {
                    id: stepLoader
                    width: stepArea.width
                    sourceComponent: view.step === 0 ? welcomeStep : view.step === 1 ? permissionStep : providerStep
                }
            }

            RowLayout {
                id: footer
                x: 34
                y: parent.height - 26 - height
                width: parent.width - 68
                KestButton {
                    objectName: "guide.left"
                    kind: "text"
                    text: view.step === 0 ? qsTr("跳过引导") : qsTr("上一步")
                    onClicked: view.step === 0 ? view.guide.finish() : view.guide.back()
                }
                Item { Layout.fillWidth: true }
                KestButton {
                    objectName: "guide.right"
                    kind: "primary"
                    text: view.step === 2 ? qsTr("开始使用") : qsTr("下一步")
                    onClicked: view.primary()
                }
            }
        }
    }

    // A control reached with Tab below or above the step's visible part is scrolled into view.
    Connections {
        target: view.Window.window
        function onActiveFocusItemChanged() {
            const item = view.Window.activeFocusItem
            let at = item
            while (at && at !== stepLoader)
                at = at.parent
            if (!at)
                return
            const top = item.mapToItem(stepLoader, 0, 0).y
            const room = stepArea.height
            if (top < stepArea.contentY)
                stepArea.contentY = Math.max(0, top - 12)
            else if (top + item.height > stepArea.contentY + room)
                stepArea.contentY = Math.min(Math.max(0, stepArea.contentHeight - room), top + item.height - room + 12)
        }
    }

    // Ending the guide with the service's form not saved: 保存, 不保存 or 取消.
    ConfirmDialog {
        objectName: "guide.unsaved"
        visible: view.guide ? view.guide.unsaved.asking : false
        title: view.guide ? view.guide.unsaved.title : ""
        message: view.guide ? view.guide.unsaved.message : ""
        buttons: view.guide ? view.guide.unsaved.buttons : []
        kinds: ["primary", "secondary", "secondary"]
        onAnswered: (index) => view.guide.unsaved.answer(index)
    }

    Component { id: welcomeStep; WelcomeStep { guide: view.guide } }
    Component { id: permissionStep; PermissionStep { guide: view.guide } }
    Component { id: providerStep; ProviderStep { guide: view.guide } }
}
