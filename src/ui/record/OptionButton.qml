import QtQuick
import Orlatch.Kit
import Orlatch.Record

// An option pill that runs one action.
PillLabel {
    property var reserve: []
    property string help
    readonly property double reserveWidth: PillMetrics.reserveWidth(reserve, value)
    QuickTip.text: help
}
