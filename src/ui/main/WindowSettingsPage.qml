import Orlatch.Settings

// The settings page inside the main window.
SettingsHost {
    required property var view
    objectName: "main.settings"
}
