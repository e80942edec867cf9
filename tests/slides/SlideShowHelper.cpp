// A slide show on the X display it is started on: a frameless window over the
// whole screen that shows the slide named on each line of its standard input
// (or a colour, "#rrggbb") and answers "shown <name>" once that slide is on the
// screen. `--wayland` shows it on the Wayland desktop instead, full screen;
// `--window WxH` in an ordinary window of that size titled "Orlatch test deck".

#include "SlidePictures.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

QImage slideNamed(const QString& name, QSize size)
{
    using namespace Qt::StringLiterals;
    if (name.startsWith(u'#')) {
        QImage plain(size, QImage::Format_RGB32);
        plain.fill(QColor(name));
        return plain;
    }
    if (name == u"1"_s)
        return slidePicture({u"Quarterly Results"_s, u"季度结果"_s, u"Revenue grew"_s}, size);
    // The second slide builds up line by line.
    const QStringList second = {u"Next Steps"_s, u"下一步计划"_s, u"Hire two engineers"_s};
    if (name.startsWith(u'2'))
        return slidePicture(second.mid(0, name.size() > 1 ? name.at(1).unicode() - u'a' + 1 : 3), size,
                            QColor(150, 200, 240));
    if (name == u"3"_s)
        return slidePicture({u"Questions"_s, u"问题与讨论"_s, u"Thank you all"_s}, size, QColor(100, 180, 100));
    return {};
}

class Show : public QRasterWindow {
public:
    void showSlide(const QString& name)
    {
        name_ = name;
        picture_ = slideNamed(name, size());
        pending_ = name;
        update();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // A desktop that sizes the window later (Wayland's full screen): the slide follows.
        QRasterWindow::resizeEvent(event);
        if (!name_.isEmpty())
            picture_ = slideNamed(name_, size());
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (picture_.isNull())
            p.fillRect(QRect(QPoint(0, 0), size()), Qt::black);
        else
            p.drawImage(0, 0, picture_);
        if (!pending_.isEmpty()) {
            // Told after this paint reached the server.
            const QString name = pending_;
            pending_.clear();
            QMetaObject::invokeMethod(
                this,
                [name] {
                    std::printf("shown %s\n", qPrintable(name));
                    std::fflush(stdout);
                },
                Qt::QueuedConnection);
        }
    }

private:
    QString name_;
    QImage picture_;
    QString pending_;
};

}  // namespace

int main(int argc, char** argv)
{
    QSize window;
    bool wayland = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wayland") == 0)
            wayland = true;
        else if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &window.rwidth(), &window.rheight());
    }
    qputenv("QT_QPA_PLATFORM", wayland ? "wayland" : "xcb");
    QGuiApplication app(argc, argv);
    Show show;
    if (window.isValid()) {
        show.setTitle(QStringLiteral("Orlatch test deck"));
        show.resize(window);
        show.show();
    } else if (wayland) {
        show.showFullScreen();
    } else {
        show.setFlags(Qt::FramelessWindowHint | Qt::Window);
        show.setGeometry(app.primaryScreen()->geometry());
        show.show();
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64];
        if (!std::fgets(line, sizeof line, stdin)) {
            app.quit();
            return;
        }
        show.showSlide(QString::fromLatin1(line).trimmed());
    });
    return app.exec();
}
