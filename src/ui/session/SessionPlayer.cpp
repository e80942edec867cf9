/*
 * Answers as a player with nothing loaded: the queries return false or 0, play and unload do
 * nothing, and load completes without suspending or touching its arguments. No signal is emitted
 * here.
 */
#include "ui/session/SessionPlayer.h"

SessionPlayer::SessionPlayer(QObject* parent) : QObject(parent) {}
SessionPlayer::~SessionPlayer() = default;

bool SessionPlayer::available() const { return false; }
bool SessionPlayer::hasVideo() const { return false; }
bool SessionPlayer::playing() const { return false; }
double SessionPlayer::duration() const { return 0; }
double SessionPlayer::time() const { return 0; }
void SessionPlayer::play(std::optional<double>) {}

QCoro::Task<> SessionPlayer::load(QString, std::optional<QString>, double) { co_return; }

void SessionPlayer::unload() {}
