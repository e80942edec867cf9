import QtQuick
import QtWebEngine
import Qt5Compat.GraphicalEffects
import Orlatch.Kit
import Orlatch.ReportWeb

// The recording's web report page on the page's own ground. Every navigation is
// decided by the view model: time links play the recording, web and mail links the
// user clicks go to the desktop, and the view stays on this recording's files.
Item {
    id: holder
    required property var view  // the page's ReportWebView

    objectName: "session.reportWeb"
    // Clipped to the large rounded corners of the kit.
    layer.enabled: true
    layer.effect: OpacityMask {
        maskSource: Rectangle { width: holder.width; height: holder.height; radius: Theme.radius.large }
    }

    // The page follows the window's appearance: its own dark colours (its style's
    // dark media rules) are laid over it while the app is dark, whatever the engine
    // reports to the page. The view shows once the page has its colours.
    property bool themed: false
    function applyTheme() {
        web.runJavaScript(
            "(function(dark){let s=document.getElementById('orlatch-appearance');" +
            "if(!s){s=document.createElement('style');s.id='orlatch-appearance';document.head.appendChild(s);}" +
            "let css='';if(dark){for(const sheet of document.styleSheets){let rules;try{rules=sheet.cssRules;}catch(e){continue;}" +
            "for(const r of rules){if(r.media&&r.media.mediaText.indexOf('prefers-color-scheme')>=0&&r.media.mediaText.indexOf('dark')>=0)" +
            "for(const inner of r.cssRules)css+=inner.cssText;}}}s.textContent=css;return true;})(" + Theme.dark + ")",
            function() { holder.themed = true })
    }
    Connections {
        target: Theme
        function onAppearanceChanged() { if (!web.loading) holder.applyTheme() }
    }

    WebEngineView {
        id: web
        opacity: holder.themed ? 1 : 0
        objectName: "session.reportWeb.view"
        anchors.fill: parent
        profile: ReportWebProfiles.profile(holder.view.folder, holder)
        backgroundColor: "transparent"
        settings.localContentCanAccessRemoteUrls: false
        settings.localContentCanAccessFileUrls: true
        settings.javascriptCanOpenWindows: false
        settings.javascriptCanAccessClipboard: false
        settings.pluginsEnabled: false
        settings.errorPageEnabled: false
        settings.focusOnNavigationEnabled: false
        Accessible.name: qsTr("网页报告")

        onNavigationRequested: (request) => {
            if (!holder.view.accepts(request.url, request.navigationType, request.isMainFrame))
                request.reject()
        }
        onNewWindowRequested: (request) => holder.view.openInNewWindow(request.requestedUrl)
        onContextMenuRequested: (request) => request.accepted = true
        onLoadingChanged: (info) => {
            if (info.status === WebEngineView.LoadFailedStatus)
                holder.view.loadFailed(info.errorString)
            else if (info.status === WebEngineView.LoadSucceededStatus)
                holder.applyTheme()
        }
    }

    Connections {
        target: holder.view
        function onLoad(url) {
            if (web.url === url)
                web.reload()
            else
                web.url = url
        }
    }
    Component.onCompleted: holder.view.attach(web)
}
