import QtQuick
import QtMultimedia
import Orlatch.Player

// The player's picture, the whole of it letter-boxed; what lies around it is the caller's.
VideoOutput {
    id: output
    required property MediaPlayer player
    fillMode: VideoOutput.PreserveAspectFit
    Component.onCompleted: output.player.attachVideoSink(output.videoSink)
    Component.onDestruction: output.player.detachVideoSink(output.videoSink)
}
