#pragma once

#include <QString>

// How much recording the free disk room allows, for the record setup, and
// byte counts as short texts.
struct DiskRoom {
    enum class Case {
        plenty,       // ten or more hours with screen video fit (bytes)
        hours,        // 3 to 9 whole hours fit (bytes, hours)
        shortRoom,    // 1 or 2 whole hours fit (hours)
        lowForSound,  // a sound-only recording may not fit (bytes)
        hidden,       // a sound-only recording with enough room: nothing to show
        soundOnly     // too little room for screen video
    };

    Case which = Case::hidden;
    qint64 bytes = 0;  // plenty, hours, lowForSound
    int hours = 0;     // hours, shortRoom

    bool operator==(const DiskRoom&) const = default;

    static DiskRoom plenty(qint64 bytes) { return {Case::plenty, bytes, 0}; }
    static DiskRoom inHours(qint64 bytes, int hours) { return {Case::hours, bytes, hours}; }
    static DiskRoom shortOf(int hours) { return {Case::shortRoom, 0, hours}; }
    static DiskRoom lowForSound(qint64 bytes) { return {Case::lowForSound, bytes, 0}; }
    static DiskRoom hiddenRoom() { return {}; }
    static DiskRoom soundOnlyRoom() { return {Case::soundOnly, 0, 0}; }

    // The record setup shows its disk text only then.
    bool needsAttention() const;

    static constexpr qint64 reserve = 800'000'000;
    // An hour with screen video: its video stream counted twice, plus 150 MB.
    static qint64 hourCost();

    static DiskRoom classify(qint64 freeBytes, bool withScreen);
};
