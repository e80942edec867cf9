import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Player

// The page of one recording: the top bar, the keep, language and lost-sound cards,
// and the content area (the web report, or the scrolling page of the head and the
// selected tab), with the floating pieces over it and the bottom bar.
//
// The pieces that later work puts in are the Component properties below; each one
// left empty takes no room.
Item {
    id: pane
    required property var page

    // The transcript tab's head, toolbar and paragraph list (given the page).
    property Component transcriptTab: null
    // The slides tab (given the page).
    property Component slidesTab: Component { SlidesTabView { slides: pane.page.commands.slides } }
    // The share-and-export and more menus at the right of the top bar.
    property Component topMenus: Component { PageMenus { commands: pane.page.commands } }
    // The ask box, in its frame of the bottom bar.
    property Component askBox: Component { AskBox { ask: pane.page.commands.ask } }
    // The dock player at the right of the bottom bar (only with media); later work
    // gives it its video button and the scrub strip.
    property Component dockPlayer: Component {
        DockPlayer {
            objectName: "session.dockPlayer"
            model: pane.page.dock
        }
    }
    // Over the page, in this order: the in-page video panel, the answer panel, the
    // quick-question card, the undo bar (before the bottom bar) and the slide gallery (after it).
    property Component videoPanel: Component { VideoPanel { video: pane.page.commands.video } }
    property Component answerPanel: Component {
        AnswerPanel { ask: pane.page.commands.ask; maxWidth: column.widthFor(660, 1.18, column.available) }
    }
    property Component quickQuestions: Component {
        QuickQuestionCard { ask: pane.page.commands.ask; maxWidth: column.widthFor(560, 1.18, column.available) }
    }
    property Component undoBar: null
    property Component slideGallery: Component { SlideGalleryView { model: pane.page.commands.gallery } }
    // Over the content area's bottom right: the back-to-playing button of the transcript.
    property Component backToPlaying: null

    readonly property real videoRoom: page && page.videoPanelShown ? 300 : 0
    // Once the bars' parts (made a little each frame, as the page itself) are whole; never unset,
    // so that the tab they held back is not let go when a part is made again.
    property bool barsMade: false
    function followBars() {
        if (!barsMade && [topMenusPlace, askPlace, dockPlace].every(part => part.status !== Loader.Loading))
            barsMade = true
    }

    objectName: "sessionPane"
    Accessible.role: Accessible.Pane
    // The window may let go of the page before its view (as the app quits).
    Accessible.name: pane.page ? pane.page.head.title : ""

    Component.onCompleted: {
        pane.page.commands.attach(pane)
        pane.page.shown()
        Qt.callLater(pane.followBars)  // once every part has started its making
    }
    Component.onDestruction: if (pane.page) pane.page.hidden()
    onWindowChanged: if (pane.page) pane.page.commands.attach(pane)

    // The save dialog of a desktop without the file-chooser portal.
    SaveDialogHost { dialogs: pane.page.commands.dialogs }

    PageColumn { id: column; visible: false; width: pane.width; base: 760; grow: 1.18 }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // 1. The top bar.
        RowLayout {
            objectName: "session.topBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            spacing: 2
            Text {
                objectName: "session.staleReport"
                visible: pane.page.report.staleShown
                leftPadding: 10
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                text: qsTr("总结重新生成过，这份报告还是按旧总结整理的")
                textFormat: Text.PlainText
                font: Theme.system(12)
                color: Theme.textTertiary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Item { Layout.fillWidth: true }
            Spinner {
                objectName: "session.videoJob"
                visible: pane.page.videoJob.length > 0
                QuickTip.text: pane.page.videoJob
            }
            StepLoader {
                id: topMenusPlace
                objectName: "session.topMenus"
                shown: pane.topMenus !== null
                onStatusChanged: pane.followBars()
                visible: shown
                part: pane.topMenus
                property var page: pane.page
            }
        }

        // 2. The keep card; 3. the language card (never both).
        NoticeCard {
            objectName: "session.keepCard"
            pageCard: true
            visible: pane.page.notices.keepShown
            symbol: "stopwatch"
            message: pane.page.notices.keepText
            Layout.preferredWidth: pane.cardWidth()
            Layout.leftMargin: pane.cardInset()
            Layout.bottomMargin: Theme.space.s
            PageButton {
                objectName: "session.keepCard.discard"
                kind: "secondary"
                size: "small"
                text: qsTr("删除")
                QuickTip.text: qsTr("把这条录音移到回收站，需要时还能从回收站找回")
                onClicked: pane.page.notices.discard()
            }
            PageButton {
                objectName: "session.keepCard.keep"
                kind: "primary"
                size: "small"
                text: qsTr("保留并整理")
                QuickTip.text: qsTr("留下这条录音，接着区分说话人、生成总结")
                onClicked: pane.page.notices.keep()
            }
        }
        NoticeCard {
            objectName: "session.languageCard"
            pageCard: true
            visible: !pane.page.notices.keepShown && pane.page.notices.hint.length > 0
            symbol: "character.bubble"
            message: pane.page.notices.hintText
            Layout.preferredWidth: pane.cardWidth()
            Layout.leftMargin: pane.cardInset()
            Layout.bottomMargin: Theme.space.s
            PageButton {
                objectName: "session.languageCard.dismiss"
                kind: "secondary"
                size: "small"
                text: qsTr("不用")
                onClicked: pane.page.notices.dismissHint()
            }
            PageButton {
                objectName: "session.languageCard.retranscribe"
                kind: "primary"
                size: "small"
                text: pane.page.notices.hintButton
                QuickTip.text: qsTr("在本机把整段录音按这种语言重新转写一遍；原来的转写稿另存一份，可以在 ⋯ 菜单里恢复")
                onClicked: pane.page.notices.retranscribeInHint()
            }
        }

        // The sound device went away while playing: the player paused there.
        NoticeCard {
            objectName: "session.soundLostCard"
            pageCard: true
            visible: pane.page.player.soundLost
            symbol: "speaker.wave.2"
            message: qsTr("声音设备不见了，播放停在了这里。再按播放，会用现在能用的声音设备接着放。")
            Layout.preferredWidth: pane.cardWidth()
            Layout.leftMargin: pane.cardInset()
            Layout.bottomMargin: Theme.space.s
            PageButton {
                objectName: "session.soundLostCard.play"
                kind: "primary"
                size: "small"
                text: qsTr("接着播放")
                onClicked: pane.page.player.togglePlay()
            }
        }

        // 4. The content area.
        Item {
            id: content
            objectName: "session.content"
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The web report, as wide as the page.
            StepLoader {
                objectName: "session.report"
                shown: pane.page.showsReport
                visible: shown
                anchors.fill: parent
                anchors.rightMargin: pane.videoRoom
                part: ColumnLayout {
                    id: reportColumn
                    spacing: 12
                    // The status stands in the page column, the report takes the whole width.
                    ReportStatusView {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.fillWidth: false  // a layout in a layout would fill it
                        Layout.preferredWidth: Math.max(0, Math.min(column.columnWidth, reportColumn.width) - 48)
                        page: pane.page
                    }
                    // The web view (and Qt WebEngine) come when a report first shows.
                    Loader {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.bottomMargin: pane.page.source !== undefined ? 250 : 0
                        visible: pane.page.reportView.hasPage
                        active: pane.page.reportView.hasPage
                        Component.onCompleted: setSource("ReportWebPlace.qml", { view: pane.page.reportView })
                    }
                    Item { visible: !pane.page.reportView.hasPage; Layout.fillHeight: true }
                }
            }

            // The transcript tab scrolls the page's head and notices in its own list, which
            // builds only the rows in view of a long transcript.
            StepLoader {
                id: transcriptContent
                objectName: "session.transcript"
                shown: !pane.page.showsReport && pane.page.tab === "transcript" && pane.transcriptTab !== null
                visible: shown
                anchors.fill: parent
                part: pane.transcriptTab
                property var page: pane.page
                onLoaded: {
                    item.pageHeader = pageHead
                    item.videoRoom = Qt.binding(() => pane.videoRoom)
                }
            }

            // The scrolling page: the head and the selected tab.
            ScrollView {
                id: scroll
                objectName: "session.scroll"
                visible: !pane.page.showsReport && !transcriptContent.shown
                anchors.fill: parent
                contentWidth: availableWidth
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                ColumnLayout {
                    id: list
                    readonly property real outer: Math.min(column.columnWidth, scroll.availableWidth - pane.videoRoom)
                    x: Math.max(0, (scroll.availableWidth - pane.videoRoom - outer) / 2) + 24
                    width: Math.max(0, outer - 48)
                    spacing: 16

                    Loader {
                        Layout.fillWidth: true
                        sourceComponent: pageHead
                    }

                    // The selected tab: built each time it is chosen, a little each frame
                    // (a long summary or transcript never holds the page up). Qt makes the
                    // newest part first, so a long summary's lines would keep the top bar's
                    // menus and the bottom bar's ask box and player waiting: the tab starts
                    // once they are made.
                    StepLoader {
                        objectName: "session.tabContent"
                        Layout.fillWidth: true
                        shown: pane.barsMade
                        property var page: pane.page
                        part: pane.page.tab === "summary" ? summaryTab
                            : pane.page.tab === "slides" ? pane.slidesTab : null
                    }

                    Item { Layout.preferredHeight: pane.page.source !== undefined ? 300 - 16 : 110 - 16 }
                }
            }

            // Over the content area: the back-to-playing button, the no-source notice, the source card.
            Loader {
                active: pane.backToPlaying !== null
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: Theme.space.xl
                sourceComponent: pane.backToPlaying
                property var page: pane.page
            }
            Rectangle {
                objectName: "session.noSource"
                visible: pane.page.noSource && pane.page.source === undefined
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: Theme.space.xl + 70
                width: noSourceText.implicitWidth + 24
                height: 28
                radius: 14
                color: Theme.alpha(Theme.surface, 0.92)
                border.width: 1
                border.color: Theme.line
                Text {
                    id: noSourceText
                    anchors.centerIn: parent
                    text: qsTr("这一条没找到对应的原话：可能是 AI 从好几处归纳出来的")
                    textFormat: Text.PlainText
                    font: Theme.caption
                    color: Theme.textSecondary
                }
            }
            SourceCardView {
                visible: pane.page.sourceCard.shown
                source: pane.page.sourceCard
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.horizontalCenterOffset: -pane.videoRoom / 2
                anchors.bottom: parent.bottom
                anchors.bottomMargin: Theme.space.l + 70
                width: Math.min(column.widthFor(820, 1.18, column.available), content.width - pane.videoRoom - 48)
            }
        }
    }

    // The floating pieces, each later one on top. The video panel, the answer and the quick
    // questions are made when first shown and kept: the page opens without them.
    Loader {
        anchors.fill: parent
        active: pane.videoPanel !== null && (pane.page.commands.video.panelShown || item !== null)
        sourceComponent: pane.videoPanel
        property var page: pane.page
    }
    Loader {
        anchors.fill: parent
        active: pane.answerPanel !== null && (pane.page.commands.ask.panelShown || item !== null)
        sourceComponent: pane.answerPanel
        property var page: pane.page
    }
    Loader {
        anchors.fill: parent
        active: pane.quickQuestions !== null && (pane.page.commands.ask.quickShown || item !== null)
        sourceComponent: pane.quickQuestions
        property var page: pane.page
    }
    StepLoader { anchors.fill: parent; part: pane.undoBar; property var page: pane.page }

    // The bottom bar: the tab group, the ask box and the dock player; wide when the whole
    // wide bar fits the page (12 px free at each side), else with the tabs' symbols only.
    Item {
        id: bar
        objectName: "session.bottomBar"
        readonly property real room: pane.width - 24
        // The wide bar: this row with the tab group as wide as its titles make it.
        // The ask box counts at its least: it gives up width before the tabs lose their titles.
        readonly property real wideWidth: barRow.implicitWidth - shownTabs.implicitWidth + wideProbe.implicitWidth
                                          - (askPlace.implicitWidth - askPlace.Layout.minimumWidth) + 12
        readonly property bool compact: wideWidth > room
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 18
        width: Math.min(barRow.implicitWidth + 12, room)
        height: barRow.implicitHeight + 12

        SoftShadow { radius: 14; blur: 14; offset: 6 }
        VisualEffectBackground {
            anchors.fill: parent
            material: "regular"
            radius: 14
            border.width: 1
            border.color: Theme.line
        }
        // The scrub strip over the bar's top edge.
        StepLoader {
            objectName: "session.scrubStrip"
            shown: pane.page.commands.video.stripShown
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.bottom: parent.top
            anchors.bottomMargin: -8
            part: ScrubStrip {
                model: pane.page.commands.video.strip
                enabled: pane.page.player.available
                opacity: enabled ? 1 : 0.4
            }
        }
        // The wide bar's width, measured with the titles shown.
        TabGroup { id: wideProbe; visible: false; page: pane.page; compact: false }
        RowLayout {
            id: barRow
            x: 6
            y: 6
            width: bar.width - 12
            spacing: 8
            TabGroup { id: shownTabs; page: pane.page; compact: bar.compact }
            StepLoader {
                id: askPlace
                objectName: "session.askBox"
                Layout.fillWidth: true
                Layout.minimumWidth: item ? item.least : 0
                Layout.maximumWidth: implicitWidth
                shown: pane.askBox !== null
                visible: shown
                onStatusChanged: pane.followBars()
                part: pane.askBox
                property var page: pane.page
            }
            Rectangle {
                visible: pane.page.hasMedia && pane.dockPlayer !== null
                Layout.preferredWidth: 1
                Layout.preferredHeight: 20
                color: Theme.line
            }
            StepLoader {
                id: dockPlace
                objectName: "session.dock"
                shown: pane.page !== null && pane.page.hasMedia && pane.dockPlayer !== null
                visible: shown
                onStatusChanged: pane.followBars()
                part: pane.dockPlayer
                property var page: pane.page
            }
        }
    }

    // Made when first shown and kept, as the panels above.
    Loader {
        anchors.fill: parent
        active: pane.slideGallery !== null && (pane.page.commands.gallery.shown || item !== null)
        sourceComponent: pane.slideGallery
        property var page: pane.page
    }

    function onTextTab() { return pane.page.tab === "summary" || pane.page.tab === "transcript" }
    // The page cards: 24 pt in from the sides of the page column, 300 pt free on the right for the video panel.
    function cardWidth() {
        const room = pane.width - pane.videoRoom
        return Math.max(0, Math.min(column.columnWidth, room) - 48)
    }
    function cardInset() {
        const room = pane.width - pane.videoRoom
        return Math.max(0, (room - Math.min(column.columnWidth, room)) / 2) + 24
    }

    // The page's head, report status and notices: over the summary or slides in the page's
    // scroll view, over the rows in the transcript's own list.
    Component {
        id: pageHead
        ColumnLayout {
            spacing: 16
            SessionHeadView {
                Layout.fillWidth: true
                Layout.bottomMargin: 6
                head: pane.page.head
            }
            ReportStatusView { Layout.fillWidth: true; page: pane.page }
            RowLayout {
                objectName: "session.videoCheck"
                visible: pane.page.videoJob.length > 0
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                Spinner {}
                Text {
                    text: pane.page.videoJob
                    textFormat: Text.PlainText
                    font: Theme.caption
                    color: Theme.textSecondary
                }
            }
            NoticeCard {
                objectName: "session.soundProblem"
                Layout.fillWidth: true
                visible: pane.page.notices.soundText.length > 0
                symbol: "exclamationmark.triangle"
                message: pane.page.notices.soundText
            }
            NoticeCard {
                objectName: "session.notTranscribed"
                Layout.fillWidth: true
                visible: pane.onTextTab() && pane.page.notices.notTranscribed
                symbol: "waveform"
                message: pane.page.notices.notTranscribedText
                PageButton {
                    objectName: "session.notTranscribed.otherLanguage"
                    visible: pane.page.notices.otherLanguageButton.length > 0
                    kind: "primary"
                    size: "small"
                    text: pane.page.notices.otherLanguageButton
                    QuickTip.text: qsTr("在本机把整段录音按这种语言转写一遍：录音说的若是别的语言，文字会不准")
                    onClicked: pane.page.notices.retranscribeInOther()
                }
                PageButton {
                    objectName: "session.notTranscribed.transcribe"
                    visible: !pane.page.notices.withoutModel
                    kind: "primary"
                    size: "small"
                    text: qsTr("转成文字")
                    QuickTip.text: qsTr("用这台电脑把整段录音转成文字（第一次要联网下载语音识别模型），转完接着生成总结")
                    onClicked: pane.page.notices.transcribe()
                }
            }
            NoticeCard {
                objectName: "session.gaps"
                Layout.fillWidth: true
                visible: pane.onTextTab() && !pane.page.notices.notTranscribed && pane.page.notices.gapText.length > 0
                symbol: "exclamationmark.triangle"
                message: pane.page.notices.gapText
                PageButton {
                    objectName: "session.gaps.retranscribe"
                    visible: pane.page.notices.canRetranscribe
                    kind: "secondary"
                    size: "small"
                    text: qsTr("从录音重新转写")
                    QuickTip.text: qsTr("用这台电脑把整段录音重新转写一遍；原来的转写稿和校对稿另存一份。转写完可以重新校对、重新生成总结")
                    onClicked: pane.page.notices.retranscribe()
                }
            }
            NoticeCard {
                objectName: "session.unproofread"
                Layout.fillWidth: true
                visible: pane.page.tab === "transcript" && pane.page.notices.unproofreadText.length > 0
                symbol: "exclamationmark.triangle"
                message: pane.page.notices.unproofreadText
                PageButton {
                    objectName: "session.unproofread.again"
                    kind: "secondary"
                    size: "small"
                    text: qsTr("重新校对这几段")
                    QuickTip.text: qsTr("只把没校对的段落交给 AI 再校对一次；总结不会自动重写，需要时在总结页重新生成")
                    onClicked: pane.page.notices.proofreadAgain()
                }
            }
        }
    }

    Component {
        id: summaryTab
        SummaryTabView { page: pane.page }
    }
}
