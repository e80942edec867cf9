import QtQuick
import Orlatch.Kit
import Orlatch.Settings

// The AI page over its view model `page`: the AI tools, the local AI, the search
// model, the provider list and, below it, the open profile's editor.
Column {
    id: aiPage
    objectName: "settings.ai"
    required property var page
    spacing: Theme.space.xl

    AIToolsSectionView { width: aiPage.width; section: aiPage.page.tools }
    ModelSectionView { objectName: "localAI"; width: aiPage.width; section: aiPage.page.localAI }
    ModelSectionView { objectName: "searchModel"; width: aiPage.width; section: aiPage.page.searchModel }
    ProviderSection { width: aiPage.width; page: aiPage.page }

    // Another profile opened: a new form, with nothing of the last one's state.
    Loader {
        id: editorSlot
        objectName: "settings.editorSlot"
        width: aiPage.width
        property var current: aiPage.page.editor
        active: false
        visible: active
        onCurrentChanged: { active = false; active = current !== null && current !== undefined }
        Component.onCompleted: active = current !== null && current !== undefined
        sourceComponent: ProfileEditorView { editor: editorSlot.current }
    }

    // Leaving a form with changes not yet saved: 保存, 不保存 or 取消.
    ConfirmDialog {
        objectName: "settings.unsaved"
        visible: aiPage.page.unsaved.asking
        title: aiPage.page.unsaved.title
        message: aiPage.page.unsaved.message
        buttons: aiPage.page.unsaved.buttons
        kinds: ["primary", "secondary", "secondary"]
        onAnswered: (index) => aiPage.page.unsaved.answer(index)
    }
}
