import QtQuick
import QtQuick.Window
import QtQuick.Layouts
import Orlatch.Kit

// Every control, row, badge, tip and view of the kit in its states, for a look
// in the light and the dark appearance.
Window {
    id: gallery
    objectName: "kitGallery"
    width: 1180
    height: 760
    color: Theme.background
    title: "Kit gallery"

    component Caption: Text {
        textFormat: Text.PlainText
        font: Theme.eyebrow
        color: Theme.textTertiary
    }

    Row {
        x: 20
        y: 20
        spacing: 28

        // Buttons, rows, switches, chips
        Column {
            width: 360
            spacing: 12

            Caption { text: "KestButton" }
            Repeater {
                model: ["small", "regular", "large"]
                Row {
                    required property string modelData
                    spacing: 8
                    KestButton { kind: "primary"; size: modelData; text: "开始录音" }
                    KestButton { kind: "secondary"; size: modelData; text: "Import" }
                    KestButton { kind: "text"; size: modelData; text: "查看全部" }
                    KestButton { kind: "danger"; size: modelData; text: "删除" }
                }
            }
            Row {
                spacing: 8
                KestButton { kind: "primary"; text: "停用 Disabled"; enabled: false }
                KestButton { kind: "secondary"; text: "按下 Pressed"; down: true }
            }
            Item {
                width: parent.width
                height: 36
                RowLayout {
                    anchors.fill: parent
                    KestButton { kind: "primary"; size: "large"; fill: true; text: "占满宽度 Full width" }
                }
            }

            Caption { text: "HoverRow" }
            Column {
                width: parent.width
                HoverRow { width: parent.width; text: "打开主窗口 Open main window" }
                HoverRow { width: parent.width; text: "悬停的行 Hovered row"; down: true }
            }

            Caption { text: "BrandSwitch" }
            Row {
                spacing: 14
                BrandSwitch { checked: true; text: "on" }
                BrandSwitch { checked: false; text: "off" }
                BrandSwitch { small: true; checked: true; text: "small on" }
                BrandSwitch { small: true; checked: false; text: "small off" }
            }

            Caption { text: "SegmentedChips" }
            SegmentedChips { items: ["全部", "Meetings", "访谈"]; selection: "Meetings" }
            SegmentedChips { items: ["日", "周", "Month"]; selection: undefined; chipHeight: 30 }

            Caption { text: "FormSection · FormRow" }
            FormSection {
                width: parent.width
                title: "录音 RECORDING"
                footer: "关掉以后，新的录音不再自动转写。Turning this off stops new recordings from being transcribed on their own."
                FormRow { label: "自动转写"; divider: false; BrandSwitch { checked: true; small: true } }
                FormRow { label: "Language 语言"; KestButton { size: "small"; text: "中文" } }
                FormRow { label: "快捷键"; Row { spacing: 4; Keycap { text: "Ctrl" } Keycap { text: "Alt" } Keycap { text: "R" } } }
            }
        }

        // Badges, cards, meters, tips, small views
        Column {
            width: 340
            spacing: 12

            Caption { text: "StatusBadge" }
            Row {
                spacing: 10
                StatusBadge { symbol: "mic.fill"; tone: "brand" }
                StatusBadge { symbol: "sparkles"; tone: "brandSoft" }
                StatusBadge { symbol: "checkmark"; tone: "success" }
                StatusBadge { symbol: "clock"; tone: "neutral" }
                StatusBadge { symbol: "exclamationmark"; tone: "brand"; size: 16 }
            }

            Caption { text: "PanelCard · LevelMeter" }
            Row {
                spacing: 12
                PanelCard {
                    width: 160; height: 70; radius: 10; glow: false
                    Text { x: 12; y: 12; text: "面板 Panel"; textFormat: Text.PlainText; font: Theme.headline; color: Theme.ink }
                    LevelMeter { x: 12; y: 48; width: 136; level: 0.25 }
                }
                PanelCard {
                    width: 160; height: 70; radius: 10; glow: true
                    Text { x: 12; y: 12; text: "发光 Glow"; textFormat: Text.PlainText; font: Theme.headline; color: Theme.ink }
                    LevelMeter { x: 12; y: 48; width: 136; level: 0.8 }
                }
            }
            LevelMeter { width: 200; level: 0 }

            Caption { text: "ToolbarIcon · EyebrowButton · StampButton · MetaItem" }
            Row {
                spacing: 6
                ToolbarIcon { symbol: "ellipsis" }
                ToolbarIcon { symbol: "square.and.arrow.up"; down: true }
                EyebrowButton { anchors.verticalCenter: parent.verticalCenter; series: "周会 Weekly" }
                EyebrowButton { anchors.verticalCenter: parent.verticalCenter }
            }
            Row {
                spacing: 14
                StampButton { text: "01:02:03" }
                MetaItem { symbol: "clock"; text: "42 分钟" }
                MetaItem { symbol: "doc.text"; text: "1,204 words" }
            }

            Caption { text: "ProcessingSteps" }
            ProcessingSteps {
                width: parent.width
                title: "正在处理 Processing"
                steps: ["转换音频", "Transcribing", "写总结"]
                current: 1
                detail: "42% · 3:10 / 7:30"
            }
        }

        // Page title and the Markdown view
        Column {
            width: 380
            spacing: 12

            Caption { text: "PageTitle" }
            PageTitle {
                width: parent.width
                title: "每周例会 Weekly sync"
                lede: "三位同事，四十二分钟。Three people, forty-two minutes."
                eyebrow: Component { EyebrowButton { series: "周会 Weekly" } }
            }

            Caption { text: "MarkdownView" }
            Rectangle {
                width: parent.width
                height: markdown.implicitHeight + 24
                radius: Theme.radius.large
                color: Theme.surface
                border.width: 1
                border.color: Theme.line
                MarkdownView {
                    id: markdown
                    x: 12
                    y: 12
                    width: parent.width - 24
                    showsSource: true
                    text: "# 会议纪要 Minutes\n## 决定 Decisions\n- 下周发布 **v2** [00:05:30]\n  - 先发 *beta* 给 `QA`\n- Ship the [docs](https://example.com)\n### 待办 To-do\n- [ ] 准备演示 demo\n- [x] 发邀请 ~~draft~~\n> 这是引用 a quote\n---\n<script>alert(1)</script> <img src=x onerror=alert(1)> 原样显示"
                }
            }

            Caption { text: "Hover tip" }
            TipBubble { text: "导出 Export" }
            TipBubble { text: "看这一条对应的原话。This tip is long enough to wrap onto a second line at 300." }
        }
    }
}
