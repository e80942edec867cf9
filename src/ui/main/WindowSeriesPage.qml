
// A series' page inside the main window.
SeriesPane {
    required property var view
    model: view.seriesPane
}
