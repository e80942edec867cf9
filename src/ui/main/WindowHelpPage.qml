import Orlatch.Help

// The help page inside the main window.
HelpPage {
    required property var view
    pane: view.helpPane
}
