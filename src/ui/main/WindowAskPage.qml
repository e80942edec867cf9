import Orlatch.Ask

// The ask-all page inside the main window.
AskAllPage {
    required property var view
    pane: view.askPane
}
