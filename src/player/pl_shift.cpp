/*
 * Sorts crew by duty and fitness, then hands duties from class to class. Relieve, SendAll and
 * FillFrom choose the members and pass each through Give, which keeps cls and count in step.
 * Classify has to run first, since the rest work from those two arrays.
 */
#include "player/pl_shift.h"

#include "core/random.h"
#include "player/crew_member.h"
#include "player/player.h"

int shift_class(const CrewMember* m, bool at_work, bool on_station, bool off_duty) {
    if (!m) return kShiftNone;
    const bool tired = m->GetFatigue() > 25 || m->GetCondition() < 75;
    if (at_work) return tired ? kShiftWorkTired : kShiftWorkFit;
    if (on_station) return tired ? kShiftStationTired : kShiftStationFit;
    // Off duty has stricter limits: fatigue 20 with condition 90 is fit for work but still resting
    // here.
    if (off_duty) return m->GetFatigue() <= 15 && m->GetCondition() >= 85 ? kShiftOffRested : kShiftOffResting;
    return kShiftNone;
}

ShiftTeam::ShiftTeam(PlayerRecord& record, int first, int size)
    : record_(record), first_(first), size_(size < 0 ? 0 : size > 40 ? 40 : size) {}

CrewMember* ShiftTeam::Member(int n) const { return record_.GetCrewMember(first_ + n); }

int ShiftTeam::Draw(int wanted) const {
    if (wanted == kShiftNone || count[static_cast<size_t>(wanted)] <= 0) return -1;
    for (;;) {
        const int n = kvl::rand_below(size_);
        if (cls[static_cast<size_t>(n)] == wanted) return n;
    }
}

void ShiftTeam::Give(int n, int duty, int to) {
    CrewMember* m = n >= 0 ? Member(n) : nullptr;
    if (!m) return;
    m->AssignDuty(duty);
    // The old class is read from cls, so this must come before cls is overwritten.
    --count[static_cast<size_t>(cls[static_cast<size_t>(n)])];
    cls[static_cast<size_t>(n)] = to;
    ++count[static_cast<size_t>(to)];
}

void ShiftTeam::Relieve(int tired, int fresh, int working, int resting, int duty) {
    while (count[static_cast<size_t>(tired)] > 0 && count[static_cast<size_t>(fresh)] > 0) {
        const int i = Draw(tired);
        const int j = Draw(fresh);
        // The fresh member goes first, while the tired one still holds the duty to be copied.
        Give(j, duty == kShiftTakeOver ? Member(i)->GetDuty() : duty, working);
        Give(i, DUTY_NONE, resting);
    }
}

void ShiftTeam::SendAll(int from, int duty, int to) {
    for (int n = 0; n < size_; ++n)
        if (cls[static_cast<size_t>(n)] == from) Give(n, duty, to);
}

void ShiftTeam::FillFrom(int from, int duty, int to, int limit, int also) {
    // Evaluated again before each move, because Give changes the counts.
    auto held = [&] { return count[static_cast<size_t>(to)] + (also == kShiftNone ? 0 : count[static_cast<size_t>(also)]); };
    while (held() < limit && count[static_cast<size_t>(from)] > 0) Give(Draw(from), duty, to);
}
