import QtQuick
import Orlatch.Session
import Orlatch.Session.Transcript

// A recording's page inside the main window.
SessionPane {
    id: session
    required property var view
    page: view.sessionPane
    transcriptTab: Component { TranscriptTabView { tab: session.view.sessionPane.transcript } }
}
