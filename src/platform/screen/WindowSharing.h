#pragma once

#include <QtGlobal>

#include <vector>

class QWindow;

// Windows whose sharing type is "none": our own panels (captions, the meeting
// card, the mark-note panel, the range panel), which our own screen recordings
// leave out. X11 lets any client read any window, so other programs still see
// them; this list only tells our capture what to compose the screen without.
namespace WindowSharing {

// From now until the window goes, it is left out of our screen recordings. Main thread.
void keepOutOfCapture(QWindow& window);
// The same for a bare X window id; `keep` false puts it back. Any thread.
void setLeftOut(quint32 window, bool keep);

// Any thread: the X ids of the windows left out, and a number that changes with the list.
std::vector<quint32> leftOut();
quint64 generation();

}  // namespace WindowSharing
