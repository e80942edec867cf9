import QtQuick
import Orlatch.Kit
import Orlatch.Record

// An on/off option pill; keeps the width of the wider of "开" and "关".
PillLabel {
    id: toggle
    property bool isOn
    property string help
    readonly property double reserveWidth: PillMetrics.reserveWidth([qsTr("开"), qsTr("关")], value)
    signal toggled()

    value: isOn ? qsTr("开") : qsTr("关")
    role: Accessible.CheckBox
    checkable: true
    checked: isOn
    dim: !isOn
    QuickTip.text: help
    onClicked: toggle.toggled()
}
