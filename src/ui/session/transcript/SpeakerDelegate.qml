import QtQuick
import Orlatch.Kit

// The speaker label above a paragraph where the speaker changes; disabled while a job runs.
Item {
    id: row
    required property int paragraph
    required property real start
    required property string speaker
    required property string speakerName
    required property int speakerColor
    required property string recognized
    readonly property var list: ListView.view

    width: list.width
    height: tag.height + 8
    SpeakerTagView {
        id: tag
        objectName: "transcript.speaker." + row.paragraph
        x: row.list.columnX + 70
        y: 8
        tab: row.list.tab
        enabled: !row.list.tab.jobRunning
        speaker: row.speaker
        name: row.speakerName
        colorIndex: row.speakerColor
        recognized: row.recognized
        paragraphStart: row.start
    }
}
