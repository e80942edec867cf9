import Orlatch.ReportWeb

// The report's web view, read from its own module (and Qt WebEngine with it) when the
// first report shows.
ReportWebView {}
