import QtQuick
import Orlatch.Session
import Orlatch.Session.Transcript

// A recording's page inside the main window; the window hands it the page it is made for.
SessionPane {
    id: session
    required property var view
    transcriptTab: Component { TranscriptTabView { tab: session.page.transcript } }
}
