/*
 * Registers the functions that put a window on screen when a picker needs an answer. install()
 * sets both presenters; each calls show(), which builds the QML window over the given model and
 * ties the window's life to it.
 */
#include "ui/screen/ScreenViews.h"

#include "platform/screen/WindowSharing.h"
#include "screen/RangePicker.h"
#include "screen/ScreenPicker.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace {

// A window of `file` over `model`, closed and deleted once the model answers.
template <class Model>
void show(QQmlEngine& engine, const QString& file, Model* model)
{
    QQmlComponent component(&engine, QUrl(u"qrc:/qt/qml/Orlatch/Screen/"_s + file));
    // A file that cannot be loaded leaves only a warning: no window opens, and the model gets no
    // answer from here.
    if (!component.isReady()) {
        qWarning("screen view %s: %s", qPrintable(file), qPrintable(component.errorString()));
        return;
    }
    QObject* made = component.createWithInitialProperties({{u"vm"_s, QVariant::fromValue(model)}});
    auto* window = qobject_cast<QQuickWindow*>(made);
    if (!window) {
        delete made;
        qWarning("screen view %s: %s", qPrintable(file), qPrintable(component.errorString()));
        return;
    }
    QPointer<QQuickWindow> guarded(window);
    QObject::connect(model, &Model::answered, window, [guarded] {
        if (guarded) {
            guarded->close();
            guarded->deleteLater();
        }
    });
    // A model may also go without an answer; its window must not stay behind with nothing to show.
    QObject::connect(model, &QObject::destroyed, window, [guarded] {
        if (guarded)
            guarded->deleteLater();
    });
    WindowSharing::keepOutOfCapture(*window);
    window->show();
    window->requestActivate();
}

}  // namespace

void ScreenViews::install(QQmlEngine& engine)
{
    // The presenters can outlive the engine, so they check it at each call and do nothing once it
    // is gone.
    QPointer<QQmlEngine> guarded(&engine);
    ScreenPicker::presenter() = [guarded](ScreenPicker* picker) {
        if (guarded)
            show(*guarded, u"ScreenPickerWindow.qml"_s, picker);
    };
    RangePicker::presenter() = [guarded](RangeModel* model) {
        if (!guarded)
            return;
        show(*guarded, u"RangePanel.qml"_s, model);
    };
}
