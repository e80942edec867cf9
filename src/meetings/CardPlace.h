#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the meeting card goes beside a meeting's window. Everything is in
// desktop coordinates: origin at the top left of the primary screen, y down.
namespace CardPlace {

// The card's top-left corner: its right edge 16 px inside the window's right edge
// and its top 64 px below the window's top, kept 8 px inside the visible frame
// (the screen minus its panels) that holds the window's top-right corner, or else
// the first one the card overlaps; unchanged when it overlaps none.
QPoint origin(const QRect& window, const QSize& card, const QList<QRect>& visibleFrames);
// Without a window: the top right of the visible frame, 16 px from the right and 12 px below the top.
QPoint corner(const QRect& visibleFrame, const QSize& card);

}  // namespace CardPlace
