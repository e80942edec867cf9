import QtQuick
import Orlatch.Kit
import Orlatch.Onboarding

// Step 2: the permission list with the speech model.
Column {
    id: permissionStep
    required property var guide
    objectName: "guide.permissions"
    spacing: 0

    PageTitle {
        width: permissionStep.width
        title: qsTr("打开权限，备好语音模型")
        lede: qsTr("第一次录音之前设好，免得录完才发现没有声音。")
    }
    Item { width: 1; height: 22 }
    PermissionListView {
        width: permissionStep.width
        visible: permissionStep.guide.permissions !== null
        list: permissionStep.guide.permissions
    }
}
