import QtQuick
import QtMultimedia
import Orlatch.Player

// The player's picture, the whole of it letter-boxed; what lies around it is the caller's.
VideoOutput {
    id: output
    required property MediaPlayer player
    property MediaPlayer attachedTo: null
    fillMode: VideoOutput.PreserveAspectFit

    // The sink goes to the player shown; a player that goes away drops it by itself.
    function follow() {
        if (attachedTo === player)
            return
        if (attachedTo)
            attachedTo.detachVideoSink(output.videoSink)
        attachedTo = player
        if (player)
            player.attachVideoSink(output.videoSink)
    }
    onPlayerChanged: follow()
    Component.onCompleted: follow()
    Component.onDestruction: if (attachedTo) attachedTo.detachVideoSink(output.videoSink)
}
