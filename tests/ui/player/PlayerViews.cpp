/*
 * Gives the player view tests their media files, a way to find items by object name, and a window
 * that holds one QML view and takes synthetic keys and clicks. Lookups skip hidden items, so a
 * null answer can mean either absent or not visible. Clicks go through `at`, which turns a point
 * in an item into a whole point in the scene. A view that fails to load leaves ViewWindow with
 * neither item nor window, so ready() has to be checked before its other methods are used.
 */
#include "PlayerViews.h"

#include "ui/kit/Theme.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace PlayerViews {

// Both statics are set up on the first call and kept. A failed attempt is kept too, so later calls
// return null at once instead of running FFmpeg again.
const Media* media()
{
    static QTemporaryDir folder;
    static const std::optional<Media> made = []() -> std::optional<Media> {
        if (!PlayerMedia::ffmpegAvailable() || !folder.isValid())
            return std::nullopt;
        const QString f = folder.path();
        Media m{PlayerMedia::toneAudio(f, u"audio12.m4a"_s, 12),
                PlayerMedia::toneAudio(f, u"audio65.m4a"_s, 65),
                PlayerMedia::toneAudio(f, u"audio130.m4a"_s, 130),
                PlayerMedia::countingVideo(f, u"counting.mp4"_s, 8, false),
                PlayerMedia::sampleVideo(f, u"wide.mp4"_s, 20, QSize(1280, 720)),
                PlayerMedia::sampleVideo(f, u"tall.mp4"_s, 20, QSize(720, 1280))};
        // One file that could not be made discards the whole set, so a caller holding a Media can
        // use each path without checking it.
        for (const QString& path : {m.audio12, m.audio65, m.audio130, m.counting, m.wide, m.tall})
            if (path.isEmpty())
                return std::nullopt;
        return m;
    }();
    return made ? &*made : nullptr;
}

void load(MediaPlayer& player, const QString& audio, std::optional<QString> video, double offset)
{
    await(player.load(audio, std::move(video), offset), std::chrono::seconds(30));
}

// Goes depth first, testing an item before its children and siblings in child order. A hidden item
// ends the search of its whole branch.
QQuickItem* find(QQuickItem* root, const QString& name)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = find(child, name))
            return found;
    return nullptr;
}

QString accessibleName(QQuickItem* item)
{
    QAccessibleInterface* a = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return a ? a->text(QAccessible::Name) : QString();
}

int accessibleRole(QQuickItem* item)
{
    QAccessibleInterface* a = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return a ? int(a->role()) : -1;
}

QPoint centre(QQuickItem* item) { return at(item, QPointF(item->width() / 2, item->height() / 2)); }

// The connection is made before the update is asked for, so the swap cannot slip by in between. It
// is undone before returning because the lambda writes to a local variable. False means no frame
// came within 5 s.
bool nextFrame(QQuickWindow& window)
{
    bool swapped = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    window.update();
    const bool done = waitUntil([&] { return swapped; }, std::chrono::seconds(5));
    QObject::disconnect(connection);
    return done;
}

QPoint at(QQuickItem* item, QPointF local) { return item->mapToScene(local).toPoint(); }

// `view` is either QML source, recognised by its leading "import", or a file name within the
// Orlatch.Player module. Without `itemSize` the item fills the window.
ViewWindow::ViewWindow(QQmlEngine& engine, const QString& view, const QVariantMap& properties, QSize size,
                       std::optional<QSizeF> itemSize, QPointF itemAt)
{
    QQmlComponent component(&engine);
    if (view.startsWith(u"import"_s))
        component.setData(view.toUtf8(), QUrl(u"qrc:/player-test.qml"_s));
    else
        component.loadUrl(QUrl(u"qrc:/qt-project.org/imports/Orlatch/Player/"_s + view));
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    if (!component.isReady())
        return;
    // Initial properties are set during creation, which QML needs for properties declared as
    // required.
    item_.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
    EXPECT_TRUE(item_) << component.errorString().toStdString();
    if (!item_)
        return;
    window_ = std::make_unique<QQuickWindow>();
    window_->resize(size);
    window_->setColor(Theme::instance()->background());
    item_->setParentItem(window_->contentItem());
    item_->setPosition(itemAt);
    if (itemSize)
        item_->setSize(*itemSize);
    else
        item_->setSize(size);
    window_->show();
    window_->requestActivate();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get(), 30'000));
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get(), 30'000));
}

ViewWindow::~ViewWindow()
{
    // The item goes while the window whose content it hangs from still exists.
    item_.reset();
    window_.reset();
}

QString ViewWindow::focused() const
{
    const QQuickItem* item = window_->activeFocusItem();
    return item ? item->objectName() : QString();
}

// The focus is looked at before each Tab and once more after the thirtieth, so an item already
// focused costs no key press and a missing one cannot loop for good.
bool ViewWindow::tabTo(const QString& name)
{
    for (int i = 0; i < 30; ++i) {
        if (focused() == name)
            return true;
        key(Qt::Key_Tab);
    }
    return focused() == name;
}

void ViewWindow::key(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window_.get(), Qt::Key(key), modifiers);
}

void ViewWindow::click(QQuickItem* item, std::optional<QPointF> local)
{
    EXPECT_TRUE(item);
    if (!item)
        return;
    const QPoint point = local ? at(item, *local) : centre(item);
    // The pointer arrives before the press, so hover handling sees it as with a real mouse.
    QTest::mouseMove(window_.get(), point);
    QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, point);
}

void ViewWindow::move(QPoint point) { QTest::mouseMove(window_.get(), point); }

}  // namespace PlayerViews
