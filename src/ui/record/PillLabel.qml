import QtQuick
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Record

// The face of an option control: symbol, title, value (its short form when the
// full one does not fit), and a chevron for menus. A value cut short can always
// be read in full in the hover tip.
Rectangle {
    id: pill
    property string symbol
    property string title
    property string value
    property bool dim: false
    property bool chevron: false
    property string shortValue: ""
    readonly property double measure: PillMetrics.textWidth(value)
    readonly property bool squeezed: PillMetrics.squeezed(valueArea.width, value)
    readonly property string shownValue: shortValue.length > 0 && valueArea.width + 1 < measure ? shortValue : value
    readonly property string tip: measure >= 160 || squeezed ? qsTr("%1：%2").arg(title).arg(value) : ""
    // What a screen reader hears of it: a menu's pill is a combo box, a toggle's a check box.
    property int role: Accessible.Button
    property bool checkable: false
    property bool checked: false
    signal clicked()
    readonly property bool hasKeys: press.activeFocus
    // Gives the keyboard back to the pill (after its menu closed).
    function forceKeys() { press.forceActiveFocus(Qt.OtherFocusReason) }

    implicitHeight: 28
    implicitWidth: row.implicitWidth + 9 + (chevron ? 7 : 9)
    radius: 7
    color: Theme.surface
    border.width: 1
    border.color: Theme.line
    QuickTip.text: tip

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 9
        anchors.rightMargin: pill.chevron ? 7 : 9
        spacing: 5
        SymbolIcon {
            name: pill.symbol
            color: Theme.textTertiary
            Layout.preferredWidth: 11
            Layout.preferredHeight: 11
        }
        Text {
            text: pill.title
            textFormat: Text.PlainText
            font: Theme.system(12.5)
            color: Theme.textSecondary
        }
        Item {
            id: valueArea
            objectName: "pill.valueArea"
            Layout.fillWidth: pill.measure < 160
            // The text as drawn may be a fraction wider than measured: never cut it for that.
            readonly property double natural: Math.ceil(Math.max(pill.measure, valueText.implicitWidth))
            Layout.preferredWidth: pill.measure >= 160 ? 160 : natural
            Layout.maximumWidth: pill.measure >= 160 ? 160 : natural
            Layout.minimumWidth: 0
            implicitHeight: valueText.implicitHeight
            Text {
                id: valueText
                objectName: "pill.value"
                width: parent.width
                text: pill.shownValue
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font: Theme.system(12.5, pill.dim ? Font.Normal : Font.Medium)
                color: pill.dim ? Theme.textTertiary : Theme.ink
            }
        }
        Item { Layout.fillWidth: true }
        SymbolIcon {
            visible: pill.chevron
            name: "chevron.down"
            color: Theme.textFaint
            Layout.preferredWidth: 8
            Layout.preferredHeight: 8
        }
    }
    Pressable {
        id: press
        objectName: "pill.press"
        anchors.fill: parent
        name: qsTr("%1：%2").arg(pill.title).arg(pill.value)
        description: pill.QuickTip.text
        role: pill.role
        checkable: pill.checkable
        checked: pill.checked
        ringRadius: pill.radius
        onActivated: pill.clicked()
    }
}
