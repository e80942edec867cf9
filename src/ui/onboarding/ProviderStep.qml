import QtQuick
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Settings

// Step 3: connecting a language-model service, here or in the settings.
Column {
    id: providerStep
    required property var guide
    objectName: "guide.provider"
    spacing: 0

    PageTitle {
        width: providerStep.width
        title: qsTr("接上 AI，自动写总结")
        lede: qsTr("录音和转文字不需要 AI。总结、报告和问答要接一个 AI：用你自己的 AI 账号，在服务商网站拿一个 API Key 粘贴进来；或者装好 llama-server 后在设置里下载本机 AI，不用账号、不花钱，只是慢一些。")
    }

    RowLayout {
        objectName: "guide.connected"
        visible: providerStep.guide.connected
        width: providerStep.width
        spacing: 10
        SymbolIcon {
            Layout.topMargin: 22
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            name: "checkmark.circle.fill"
            color: Theme.success
        }
        Text {
            objectName: "guide.connectedText"
            Layout.topMargin: 22
            Layout.fillWidth: true
            // A profile's name and model are the user's.
            text: providerStep.guide.connectedText
            textFormat: Text.PlainText
            font: Theme.system(13.5)
            color: Theme.ink
            wrapMode: Text.Wrap
        }
    }

    Column {
        visible: !providerStep.guide.connected
        width: providerStep.width
        topPadding: 20
        spacing: 8
        Repeater {
            model: [qsTr("用自己的账号，在下面或设置 › AI 接口里："),
                    qsTr("1. 选你用的服务商（OpenAI、Anthropic、DeepSeek 等），地址和模型名称会填好"),
                    qsTr("2. 点「获取 Key」，在服务商网站新建一个 Key，复制回来粘贴"),
                    qsTr("3. 点「测试连接」：连接成功就保存好了；不是使用中的接口，再点「设为使用中」"),
                    qsTr("不用账号：装好 llama-server（Debian 12 没有它的软件包）后，在设置 › AI 接口里下载本机 AI。")]
            delegate: Text {
                required property string modelData
                width: providerStep.width
                text: modelData
                textFormat: Text.PlainText
                font: Theme.system(13)
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
        }
    }
    RowLayout {
        visible: !providerStep.guide.connected
        width: providerStep.width
        spacing: 10
        KestButton {
            objectName: "guide.openAISettings"
            Layout.topMargin: 18
            kind: "secondary"
            text: qsTr("去设置 AI 接口")
            onClicked: providerStep.guide.openAISettings()
        }
        Text {
            Layout.topMargin: 18
            Layout.fillWidth: true
            text: qsTr("也可以先跳过，以后在设置里接。")
            textFormat: Text.PlainText
            font: Theme.system(12.5)
            color: Theme.textTertiary
            wrapMode: Text.Wrap
        }
    }

    // Or right here: a service from the list, in the settings' own form.
    Text {
        visible: providerStep.guide.editor === null
        width: providerStep.width
        topPadding: 22
        bottomPadding: 8
        text: qsTr("也可以就在这里接：")
        textFormat: Text.PlainText
        font: Theme.system(13, Theme.Semibold)
        color: Theme.ink
    }
    Flow {
        objectName: "guide.presets"
        visible: providerStep.guide.editor === null
        width: providerStep.width
        spacing: 6
        Repeater {
            model: providerStep.guide.presets
            delegate: KestButton {
                required property int index
                required property string modelData
                objectName: "guide.preset." + index
                kind: "secondary"
                size: "small"
                text: modelData
                onClicked: providerStep.guide.addProfile(index)
            }
        }
    }
    Item { visible: providerStep.guide.editor !== null; width: 1; height: 22 }
    Loader {
        width: providerStep.width
        active: providerStep.guide.editor !== null
        sourceComponent: ProfileEditorView {
            editor: providerStep.guide.editor
            deletable: false
        }
    }
}
