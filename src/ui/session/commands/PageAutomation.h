#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

class AutomationSwitches;
class SessionPane;
class PlayerHookup;

// What the recording page does when it comes on screen, for the user and for the
// automation switches ("KestShare", "KestOpenSlide", …, from the command line or the
// environment only): the share-state task (a switched share action, then the view
// count brought up to date), the start-up step (a slide, the answer panel, the quick
// questions, a hovered or edited paragraph, a translation, the pending seek), the find
// request step, and, once the media are loaded, the playback switches.
class PageAutomation : public QObject {
    Q_OBJECT

public:
    PageAutomation(SessionPane& page, PlayerHookup& player, const AutomationSwitches& switches,
                   QObject* parent = nullptr);

    // The start-up step (the page then takes its pending seek and loads its media); the
    // share-state task starts from here.
    void appear();
    // The find request step: "KestFind", else "KestOnlyMarks" and the model's pending find.
    void applyFindRequest();
    QCoro::Task<> shareTask();

private:
    void afterStartUp();

    SessionPane& page_;
    PlayerHookup& player_;
    const AutomationSwitches& switches_;
};
