// Shift rotations of a crew group (the marines' watch, the medics' and the system engineers'
// shifts): each member of a run of consecutive crew indexes gets a shift class, random draws find
// a member of a wanted class, and every new duty moves the member's class and the counts along,
// so that a draw is only made while its class has members and always ends.
#pragma once

#include <array>
#include <cstddef>

class CrewMember;
class PlayerRecord;

// Shift classes: away at work (searching, repairing), on station, off duty.
enum ShiftClass : int {
    kShiftNone = 0,
    kShiftWorkTired = 1,
    kShiftWorkFit = 2,
    kShiftStationTired = 3,
    kShiftStationFit = 4,
    kShiftOffResting = 5,
    kShiftOffRested = 6,
};
inline constexpr int kShiftClassCount = 7;
// Relieve's duty for a fresh member who takes over the tired one's own duty.
inline constexpr int kShiftTakeOver = -1;

// The class of a member by what its duty is (at work, on station, off duty, or neither): tired
// means fatigue above 25 or condition below 75, rested fatigue at most 15 and condition at least
// 85. Nobody has no class.
int shift_class(const CrewMember* m, bool at_work, bool on_station, bool off_duty);

class ShiftTeam {
public:
    // Members first .. first + size - 1 (size at most 40), not yet classified.
    ShiftTeam(PlayerRecord& record, int first, int size);
    // Classifies every member with classify(member) (a ShiftClass).
    template <class F>
    void Classify(F classify) {
        count.fill(0);
        for (int n = 0; n < size_; ++n) ++count[static_cast<size_t>(cls[static_cast<size_t>(n)] = classify(Member(n)))];
    }
    CrewMember* Member(int n) const;
    // A random member of the class: draws rand x size / 32768 until one is of that class; -1 when
    // the class is empty (then nothing is drawn).
    int Draw(int wanted) const;
    // Member n takes the duty (AssignDuty) and moves into class to.
    void Give(int n, int duty, int to);
    // While both classes have members: a random tired one and a random fresh one; the fresh one
    // takes the duty (kShiftTakeOver: the tired one's) into class working, the tired one goes off
    // duty into class resting.
    void Relieve(int tired, int fresh, int working, int resting, int duty);
    // Every member of class from, in index order, takes the duty into class to.
    void SendAll(int from, int duty, int to);
    // While class to holds fewer than `limit` together with class also (kShiftNone: none) and
    // class from has members, a random member of from takes the duty into class to.
    void FillFrom(int from, int duty, int to, int limit, int also = kShiftNone);

    std::array<int, kShiftClassCount> count{};
    std::array<int, 40> cls{};

private:
    PlayerRecord& record_;
    int first_;
    int size_;
};
