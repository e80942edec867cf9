import QtQuick
import Orlatch.Kit

// A page heading: an optional eyebrow, the serif title (wrapping, never cut)
// and an optional lede (undefined: none; an empty lede keeps its place).
Column {
    id: pageTitle
    property string title
    property var lede: undefined
    property Component eyebrow: null

    spacing: 0

    Loader {
        active: pageTitle.eyebrow !== null
        sourceComponent: pageTitle.eyebrow
        height: active ? implicitHeight + 8 : 0
    }
    Text {
        objectName: "pageTitle.title"
        width: pageTitle.width
        text: Names.alone(pageTitle.title)
        textFormat: Text.PlainText
        font: Theme.pageTitle
        color: Theme.ink
        wrapMode: Text.Wrap
    }
    Text {
        objectName: "pageTitle.lede"
        visible: pageTitle.lede !== undefined && pageTitle.lede !== null
        width: pageTitle.width
        topPadding: 8
        text: visible ? pageTitle.lede : ""
        textFormat: Text.PlainText
        font: Theme.system(13)
        color: Theme.textTertiary
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.ceil(ledeMetrics.height) + 3
        FontMetrics { id: ledeMetrics; font: Theme.system(13) }
    }
}
