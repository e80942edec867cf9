import QtQuick
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Record

// The web report's state on the page: its progress (the step list on the summary
// tab, one line on the others), its error, or the corrections it proposes.
ColumnLayout {
    id: view
    required property var page
    readonly property var report: page.report
    readonly property bool compact: page.tab !== "summary"

    objectName: "session.reportStatus"
    spacing: 0
    visible: report.status !== "none"

    ProcessingSteps {
        objectName: "session.reportStatus.steps"
        Layout.fillWidth: true
        visible: view.report.status === "progress" && !view.compact
        title: qsTr("正在整理报告")
        steps: view.report.steps
        current: view.report.step
        detail: view.report.detail
    }
    RowLayout {
        objectName: "session.reportStatus.line"
        visible: view.report.status === "progress" && view.compact
        spacing: 8
        Spinner { Layout.preferredWidth: 14; Layout.preferredHeight: 14; running: visible }
        Text {
            text: view.report.compactLine
            textFormat: Text.PlainText
            font: Theme.caption
            color: Theme.textSecondary
        }
    }
    ErrorCard {
        objectName: "session.reportStatus.error"
        Layout.fillWidth: true
        visible: view.report.status === "error"
        message: view.report.errorText
    }
    Loader {
        Layout.fillWidth: true
        active: view.report.status === "corrections"
        visible: active
        sourceComponent: CorrectionsCard { report: view.report }
    }
}
