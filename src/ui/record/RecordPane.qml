import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// The record page: the setup while the recorder is idle, the live view (under
// the "录制中" header) from the first moment of a start until it is saved.
Item {
    id: pane
    required property var model
    // The live recording view's model (LiveRecordingModel), shown while busy.
    property var live: null

    objectName: "recordPane"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        PaneHeader {
            objectName: "recordPane.header"
            Layout.fillWidth: true
            visible: pane.model.busy
            title: pane.model.headerTitle
            Text {
                objectName: "recordPane.stopHint"
                visible: text.length > 0
                text: pane.model.headerTrailing
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.textTertiary
            }
        }
        Loader {
            objectName: "recordPane.setup"
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: !pane.model.busy && pane.model.setup !== null
            visible: active
            sourceComponent: RecordSetupView { setup: pane.model.setup }
        }
        Item {
            objectName: "recordPane.live"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: pane.model.busy
            // Its file is read when a recording first starts: the window's start loads none of it.
            Loader {
                anchors.fill: parent
                active: pane.model.busy && pane.live !== null
                onActiveChanged: follow()
                Component.onCompleted: follow()
                function follow() {
                    if (!active)
                        source = ""
                    else if (!item)
                        setSource("RecordLiveView.qml", { model: pane.live })
                }
            }
        }
    }
}
