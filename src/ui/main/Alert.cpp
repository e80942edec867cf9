/*
 * Keeps questions in a first-in, first-out queue whose front is the one on screen. Both kinds of
 * question wrap the caller's callback into one common form and are pushed; the view's answer pops
 * the front, announces the next one and then runs the callback.
 */
#include "ui/main/Alert.h"

#include <QCoreApplication>

Alert& Alert::shared()
{
    static Alert* alert = new Alert(QCoreApplication::instance());
    return *alert;
}

void Alert::ask(const QString& message, const QString& informative, const QStringList& buttons,
                std::function<void(int)> answered)
{
    push({message, informative, buttons, false, {}, {},
          [answered = std::move(answered)](int index, const QString&) {
              if (answered)
                  answered(index);
          }});
}

void Alert::prompt(const QString& message, const QString& informative, const QString& initial,
                   const QString& placeholder, const QStringList& buttons, std::function<void(QString)> done)
{
    push({message, informative, buttons, true, initial, placeholder,
          [done = std::move(done)](int index, const QString& text) {
              if (index == 0 && done)
                  done(text);
          }});
}

void Alert::push(Request request)
{
    queue_.push_back(std::move(request));
    // Only a push into an empty queue changes what is shown; a later question stays unseen until
    // it reaches the front.
    if (queue_.size() == 1)
        emit changed();
}

void Alert::answer(int index, const QString& text)
{
    if (queue_.empty())
        return;
    // Off the queue first: a callback may ask the next question.
    Request request = std::move(queue_.front());
    queue_.pop_front();
    emit changed();
    // An index outside the list, such as 2 with two buttons, reaches the callback as -1.
    request.answered(index >= 0 && index < request.buttons.size() ? index : -1, text);
}
