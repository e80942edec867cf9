/*
 * Runs the outside tools the screen tests lean on: a private X server, windows whose content the
 * test sets, and ffprobe and ffmpeg to read recorded files back. A VirtualDisplay comes first,
 * since a PaintedWindow is made with its display name and opens a fresh connection to it for each
 * change of content. The file readers share no state: each starts a process of its own and gives
 * an empty result when that does not finish in time. picturesInOrder() and near() then judge the
 * times and colours read.
 */
#include "ScreenFixture.h"

#include "TestWindow.h"
#include "platform/screen/X11Screen.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>

using namespace Qt::StringLiterals;

VirtualDisplay::VirtualDisplay(const QString& screen, bool withManager)
{
    // With -displayfd 1 the server picks a free display itself and writes its number to standard
    // output, so tests running side by side do not collide. With -noreset it keeps its state when
    // the last client leaves.
    server_.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-noreset"_s, u"-nolisten"_s, u"tcp"_s, u"+extension"_s,
                              u"Composite"_s, u"-screen"_s, u"0"_s, screen});
    if (!server_.waitForStarted(10'000)) {
        ADD_FAILURE() << "Xvfb did not start";
        return;
    }
    QByteArray out;
    QDeadlineTimer deadline(20'000);
    // The number may come in pieces, so only the newline ends it: "1" followed by "2\n" is display
    // 12, not 1. A server that exits ends the wait early.
    while (!out.contains('\n') && !deadline.hasExpired() && server_.state() == QProcess::Running) {
        server_.waitForReadyRead(int(deadline.remainingTime()));
        out += server_.readAllStandardOutput();
    }
    const QByteArray number = out.trimmed();
    if (number.isEmpty()) {
        ADD_FAILURE() << "Xvfb gave no display number";
        return;
    }
    // "99\n" becomes ":99". isRunning() goes by this name alone, so the returns above leave it
    // false.
    display_ = ':' + number;
    if (withManager)
        manager_ = std::make_unique<WindowManager>(display_);
}

VirtualDisplay::~VirtualDisplay()
{
    // The manager goes while its server still runs; as a plain member it would outlive the body
    // below, which ends the server.
    manager_.reset();
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(10'000)) {
            server_.kill();
            server_.waitForFinished(5'000);
        }
    }
}

PaintedWindow::PaintedWindow(const QByteArray& display, const QString& title, const QRect& geometry, qint64 pid)
    : display_(display)
{
    TestWindow::Options options;
    options.title = title;
    options.geometry = geometry;
    options.pid = pid;
    window_ = std::make_unique<TestWindow>(display, options);
    framed_ = window_->mapFramed();
}

// Defined here, where TestWindow is complete: unique_ptr cannot delete the type the header only
// declares.
PaintedWindow::~PaintedWindow() = default;

quint32 PaintedWindow::id() const { return window_->id(); }

// Returns only after the server has handled the requests, so a time read right after the call, as
// the recorder tests do, is no earlier than the change.
void PaintedWindow::paint(const QColor& colour)
{
    // Any client may set a window's background and have the server repaint it.
    xcb_connection_t* c = xcb_connect(display_.constData(), nullptr);
    if (!xcb_connection_has_error(c)) {
        // rgb() carries alpha in its top byte, and the mask drops it: QColor(220, 30, 30) gives
        // 0xFFDC1E1E, then 0xDC1E1E.
        const uint32_t pixel = uint32_t(colour.rgb() & 0xFFFFFF);
        xcb_change_window_attributes(c, window_->id(), XCB_CW_BACK_PIXEL, &pixel);
        // A new background is not drawn by itself; clearing draws it. Width and height 0 mean up
        // to the window's far edges.
        xcb_clear_area(c, 0, window_->id(), 0, 0, 0, 0);
        xcb_flush(c);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // the server has done it
    }
    // Outside the condition, because a connection that failed must be released as well.
    xcb_disconnect(c);
}

void PaintedWindow::show(const QImage& picture)
{
    xcb_connection_t* c = xcb_connect(display_.constData(), nullptr);
    if (!xcb_connection_has_error(c)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const QImage image = picture.convertToFormat(QImage::Format_RGB32);
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        xcb_create_pixmap(c, screen->root_depth, pixmap, window_->id(), quint16(image.width()), quint16(image.height()));
        const xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, pixmap, 0, nullptr);
        // In strips that each fit one request.
        const qsizetype row = image.bytesPerLine();
        // The limit counts units of four bytes, and 64 bytes are kept for the request's header.
        // With a limit of 65535 units, 262076 bytes remain; a row 640 pixels wide takes 2560, so
        // 102 rows fit and 480 rows go in five strips. At least 1, or the loop would not advance.
        const int rows = std::max(1, int((qsizetype(xcb_get_maximum_request_length(c)) * 4 - 64) / row));
        for (int y = 0; y < image.height(); y += rows) {
            const int n = std::min(rows, image.height() - y);
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, quint16(image.width()), quint16(n), 0, qint16(y), 0,
                          screen->root_depth, uint32_t(row * n), image.constScanLine(y));
        }
        // The server tiles a background pixmap, so a picture smaller than the window repeats.
        xcb_change_window_attributes(c, window_->id(), XCB_CW_BACK_PIXMAP, &pixmap);
        xcb_clear_area(c, 0, window_->id(), 0, 0, 0, 0);
        xcb_free_gc(c, gc);
        xcb_free_pixmap(c, pixmap);  // the window keeps its background
        xcb_flush(c);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // the server has done it
    }
    xcb_disconnect(c);
}

std::optional<QRect> PaintedWindow::clientRect() const { return X11Screen::windowRect(window_->id(), display_); }

QJsonObject probeVideo(const QString& file)
{
    QProcess p;
    p.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s,
                           u"stream=codec_type,codec_name,avg_frame_rate,duration:format=duration"_s, u"-of"_s,
                           u"json"_s, file});
    // An empty object also results from output that is not JSON, so callers then read missing
    // values, such as a duration of 0.
    if (!p.waitForFinished(30'000))
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QImage frameAt(const QString& file, double seconds)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(u"frame.png"_s);
    QProcess p;
    // The screen video has a picture only where the screen changed: seeking would find the next
    // one. A steady 30 a second from the start holds each picture until the next, as a player does.
    p.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-i"_s, file, u"-vf"_s,
                          u"fps=fps=30:round=down,select='gte(t\\,%1)'"_s.arg(seconds, 0, 'f', 3), u"-frames:v"_s,
                          u"1"_s, u"-y"_s, png});
    // The image is null too when no picture reaches `seconds`, as ffmpeg then leaves no file to
    // load. The pixels are read before `dir` removes the file.
    if (!p.waitForFinished(30'000) || p.exitCode() != 0)
        return {};
    return QImage(png);
}

std::vector<double> frameTimes(const QString& file)
{
    QProcess p;
    p.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-select_streams"_s, u"v:0"_s, u"-show_entries"_s,
                           u"packet=pts_time"_s, u"-of"_s, u"csv=p=0"_s, file});
    std::vector<double> times;
    if (!p.waitForFinished(60'000))
        return times;
    // Blank lines and times that are not numbers are passed over, so there may be fewer times than
    // packets.
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (bool ok = false; !line.trimmed().isEmpty()) {
            const double t = line.trimmed().toDouble(&ok);
            if (ok)
                times.push_back(t);
        }
    return times;
}

int longestKeyFrameRun(const QString& file)
{
    QProcess p;
    p.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-select_streams"_s, u"v:0"_s, u"-show_entries"_s,
                           u"packet=flags"_s, u"-of"_s, u"csv=p=0"_s, file});
    if (!p.waitForFinished(60'000))
        return 0;
    int longest = 0;
    int run = 0;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        // Flags K, _, _, K, _ count 1, 2, 3, 1, 2, which gives 3. The last run counts although no
        // key frame closes it.
        run = line.startsWith('K') ? 1 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

::testing::AssertionResult picturesInOrder(const std::vector<double>& times, double rate)
{
    if (times.empty())
        return ::testing::AssertionFailure() << "no pictures";
    for (size_t i = 1; i < times.size(); ++i) {
        if (times[i] <= times[i - 1])
            return ::testing::AssertionFailure() << "picture " << i << " at " << times[i] << " s after " << times[i - 1];
        // The capture looks on the beat, and never sooner than 9/10 of one after a late look.
        if (times[i] - times[i - 1] < 0.9 / rate - 0.001)
            return ::testing::AssertionFailure()
                   << "pictures " << i - 1 << " and " << i << " only " << times[i] - times[i - 1] << " s apart";
    }
    return ::testing::AssertionSuccess();
}

bool near(const QColor& got, const QColor& expected, int tolerance)
{
    // The limit is inclusive and alpha is ignored: at 48, a red of 172 still passes for 220 and
    // 171 does not. Any two of the recorder tests' colours differ by at least 180 in some channel,
    // so none passes for another.
    return std::abs(got.red() - expected.red()) <= tolerance && std::abs(got.green() - expected.green()) <= tolerance
           && std::abs(got.blue() - expected.blue()) <= tolerance;
}
