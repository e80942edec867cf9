import Orlatch.Record.Live

// The record page's live view, read when a recording first starts.
LiveRecording {}
