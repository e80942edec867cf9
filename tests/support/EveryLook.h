#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

// The pictures of a program's views in both languages and appearances: the program itself runs once
// for each of the four looks, side by side, each under an X server of its own, in `environment`
// with ORLATCH_SHOT_LANGUAGE and ORLATCH_SHOT_APPEARANCE naming its look and `arguments` of its
// own. One after another the looks took over ten minutes on a machine loaded to four times its
// cores. Each run's words go to a file in `folder`, so that none waits on a full pipe while
// another is waited for. Returns what went wrong, each run that did not end well named with the
// end of its words; nothing when all four did.
std::string drawEveryLook(const QProcessEnvironment& environment, const QString& folder,
                          const std::function<QStringList(const QString& language, const QString& appearance)>& arguments);

// The arguments that run `everything` in the first look (Chinese, light), so that the views are
// driven under an X server too and not only offscreen, and `shots` alone in the other three.
std::function<QStringList(const QString& language, const QString& appearance)> firstLookRunsAll(const QString& everything,
                                                                                                const QString& shots);
