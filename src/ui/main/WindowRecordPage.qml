import Orlatch.Record

// The record page inside the main window.
RecordPane {
    required property var view
    model: view.recordPane
    live: view.liveRecording
}
