import Orlatch.Vocabulary

// The vocabulary page inside the main window.
VocabularyHost {
    required property var view
    objectName: "main.vocabulary"
}
