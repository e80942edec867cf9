/*
 * Asks the page's questions through the callbacks it was given and answers each save request with
 * a path or nullopt. A save goes to the portal function first; if that reports itself unavailable,
 * or none is set, the request is held in pending_ for the view's own dialog. The view reads title,
 * folder and filter from that pending request and ends it through finishSave() or cancelSave(),
 * both of which empty pending_ before answering.
 */
#include "ui/session/commands/WindowDialogs.h"

#include "base/Paths.h"
#include "platform/desktop/FileChooserPortal.h"
#include "ui/kit/Links.h"

#include <QDir>
#include <QPointer>

using namespace Qt::StringLiterals;

WindowDialogs::WindowDialogs(Asker asker, QObject* parent)
    : QObject(parent),
      asker_(std::move(asker)),
      portal_(sessionPortal())
{
}

void WindowDialogs::ask(const QString& message, const QString& informative, const QStringList& buttons,
                        std::function<void(int)> answered)
{
    // With no asker the callback still runs, at once, with -1, which cannot be the position of a
    // button.
    if (asker_)
        asker_(message, informative, buttons, std::move(answered));
    else if (answered)
        answered(-1);
}

QString WindowDialogs::typeName(const QString& extension)
{
    if (extension == u"md"_s)
        return u"Markdown"_s;
    if (extension == u"txt"_s)
        return tr("纯文本");
    if (extension == u"srt"_s || extension == u"vtt"_s)
        return tr("字幕") + u' ' + extension.toUpper();
    return extension.toUpper();
}

WindowDialogs::Portal WindowDialogs::sessionPortal(std::function<QString()> parentWindow)
{
    return [parentWindow](const SaveRequest& request, std::function<void(std::optional<QString>)> chosen,
                          std::function<void()> unavailable) {
        FileChooserPortal::SaveOptions options;
        options.title = request.message.isEmpty() ? tr("保存") : request.message;
        options.currentName = request.name;
        options.currentFolder = Paths::saveFolder();
        options.filterName = typeName(request.extension);
        options.extension = request.extension;
        // Read at each save, not when the portal function is made, so the handle belongs to the
        // window as it is then.
        options.parentWindow = parentWindow ? parentWindow() : QString();
        FileChooserPortal::saveFile(options, std::move(chosen), std::move(unavailable));
    };
}

void WindowDialogs::chooseSaveFile(const SaveRequest& request, std::function<void(std::optional<QString>)> chosen)
{
    if (!portal_) {
        showOwnDialog(request, std::move(chosen));
        return;
    }
    // The portal answers first, then the user; without a portal the view's dialog asks.
    auto shared = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(chosen));
    // The portal may answer after this object is destroyed; the guarded pointer then makes the
    // fallback do nothing, and the callback is not run.
    QPointer<WindowDialogs> self(this);
    portal_(
        request, [shared](std::optional<QString> file) { (*shared)(std::move(file)); },
        [self, request, shared] {
            if (self)
                self->showOwnDialog(request, *shared);
        });
}

void WindowDialogs::showOwnDialog(const SaveRequest& request, std::function<void(std::optional<QString>)> chosen)
{
    // A second save while one is open: the first one ends unanswered.
    if (pending_) {
        auto earlier = std::move(pending_->chosen);
        pending_.reset();
        if (earlier)
            earlier(std::nullopt);
    }
    pending_ = Pending{request, std::move(chosen)};
    // Emitted even when a save was already open: title, filter and suggested file notify through
    // this signal too and now describe another request.
    emit savingChanged();
}

QUrl WindowDialogs::suggestedFile() const
{
    if (!pending_)
        return {};
    return QUrl::fromLocalFile(QDir(Paths::saveFolder()).filePath(pending_->request.name));
}

QString WindowDialogs::saveTitle() const
{
    return pending_ ? tr("保存 %1").arg(typeName(pending_->request.extension)) : QString();
}

QStringList WindowDialogs::nameFilters() const
{
    if (!pending_)
        return {};
    // For the extension "md" this gives "Markdown (*.md)".
    return {typeName(pending_->request.extension) + u" (*."_s + pending_->request.extension + u')'};
}

void WindowDialogs::finishSave(const QUrl& file)
{
    if (!pending_)
        return;
    // The callback is taken out and pending_ emptied first, so a callback that starts another save
    // does not have its new request wiped here.
    auto chosen = std::move(pending_->chosen);
    pending_.reset();
    emit savingChanged();
    // A URL that is not a local file counts as no choice.
    if (chosen)
        chosen(file.isLocalFile() ? std::optional(file.toLocalFile()) : std::nullopt);
}

void WindowDialogs::cancelSave()
{
    if (!pending_)
        return;
    auto chosen = std::move(pending_->chosen);
    pending_.reset();
    emit savingChanged();
    if (chosen)
        chosen(std::nullopt);
}

void WindowDialogs::openAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    // An address with another scheme, or one that does not parse strictly, is dropped without a
    // message.
    if (url.scheme() == u"https"_s || url.scheme() == u"http"_s)
        Links::instance()->open(address);
}
