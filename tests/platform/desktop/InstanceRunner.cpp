// A running instance in a process of its own, for tests that stop it.
//   orlatch_instance_runner <name>   listens; prints "listening", then "received <request>" for each
//                                    request (its items joined by spaces)

#include "platform/desktop/SingleInstance.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    if (!instance.listen()) {
        say(QStringLiteral("refused ") + instance.errorString());
        return 1;
    }
    QObject::connect(&instance, &SingleInstance::received,
                     [](const QStringList& request) { say(QStringLiteral("received ") + request.join(u' ')); });
    say(QStringLiteral("listening"));
    return app.exec();
}
