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
}
