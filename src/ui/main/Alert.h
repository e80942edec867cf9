#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

// Questions asked inside the main window: a message with buttons, or a message
// with a one-line field. Each answers through its callback once the user has
// chosen; nothing waits for it, so the recorder's tick and the jobs go on. A
// second question waits behind the one shown.
class Alert : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showing READ showing NOTIFY changed)
    Q_PROPERTY(bool hasField READ hasField NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString informative READ informative NOTIFY changed)
    Q_PROPERTY(QStringList buttons READ buttons NOTIFY changed)
    Q_PROPERTY(QString fieldText READ fieldText NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)

public:
    static Alert& shared();
    explicit Alert(QObject* parent = nullptr) : QObject(parent) {}

    // `answered` gets the index of the button chosen, -1 when the popup is closed without one.
    // The first button is the default.
    void ask(const QString& message, const QString& informative, const QStringList& buttons,
             std::function<void(int)> answered);
    // `done` gets the field's text when the first button is chosen; any other ending calls nothing.
    void prompt(const QString& message, const QString& informative, const QString& initial,
                const QString& placeholder, const QStringList& buttons, std::function<void(QString)> done);

    bool showing() const { return !queue_.empty(); }
    bool hasField() const { return showing() && queue_.front().field; }
    QString message() const { return showing() ? queue_.front().message : QString(); }
    QString informative() const { return showing() ? queue_.front().informative : QString(); }
    QStringList buttons() const { return showing() ? queue_.front().buttons : QStringList(); }
    QString fieldText() const { return showing() ? queue_.front().initial : QString(); }
    QString placeholder() const { return showing() ? queue_.front().placeholder : QString(); }

    // The view's one call: the button chosen (-1: closed) and the field's text.
    Q_INVOKABLE void answer(int index, const QString& text = {});

signals:
    void changed();

private:
    struct Request {
        QString message;
        QString informative;
        QStringList buttons;
        bool field = false;
        QString initial;
        QString placeholder;
        std::function<void(int, QString)> answered;
    };
    void push(Request request);

    std::deque<Request> queue_;
};
