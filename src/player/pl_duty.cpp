// Duties and the duty tick: the minute routine every crew member runs (gauges, training, the
// compartment's effects, going to rest, to a meal or to the medibay and coming back), the
// officers', system engineers' and medics' own parts of it, and the duty texts of the roster.
#include <cstdio>
#include <string>

#include "core/random.h"
#include "player/compartment.h"
#include "player/crew_classes.h"
#include "player/player.h"
#include "regions/region.h"

namespace {

// HungerAccumulator gains a small random amount a minute, so this is the total at which a member
// starts to weaken and looks for a meal.
constexpr int kHungry = 480;
constexpr int kCombatOfficer = 5;
// Medics treat no wounded in this compartment, nor on the planet.
constexpr int kCompartmentSpace = 108;
// Duties from here on are neither a system's repair nor a deck's decontamination.
constexpr int kDutyFirstNonRepair = 743;

// Narrows to the stored type without clamping. Condition may therefore stand above 100 or below 0
// for a while inside the tick; step 12 bounds it or lets the member die.
int8_t gauge(int value) { return static_cast<int8_t>(value); }

// The name of a static structure by its id, searched through every region's table.
const char* structure_name(int id) {
    // A structure that matches but has no name is passed over, so the result is either a usable
    // name or null.
    for (RegionRecord& r : region_array())
        if (const StaticStructure* s = r.structure_by_id(id); s && s->name) return s->name;
    return nullptr;
}

}  // namespace

// ---- the base routine ----

void CrewMember::DutyTick() {
    // 1. Nobody there.
    if (Flags & (CREW_VACANT | CREW_DEAD)) return;
    // 2. Recovery points from treatment, five a minute.
    if (RecoveryPoints > 0) {
        // The last points are paid out exactly. With 12 left, 5 go to Condition and 7 remain; with
        // 3 left, the counter falls to -2, Condition gains the 3 that were there, and the counter
        // is set back to 0.
        const int before = RecoveryPoints;
        RecoveryPoints = static_cast<int16_t>(before - 5);
        int condition = Condition + (RecoveryPoints > 0 ? 5 : before);
        if (condition > 100) {
            // Points that would lift Condition past 100 are dropped, not kept for later.
            condition = 100;
            RecoveryPoints = 0;
        }
        if (RecoveryPoints < 0) RecoveryPoints = 0;
        Condition = gauge(condition);
    }
    // 3. The planet below.
    if (CompartmentId == kCompartmentPlanet) {
        // Two chances in 100 a minute. The flag is set before the infection roll, so radiation
        // caught this minute already doubles that roll from 2 to 4.
        if (kvl::rand() % 100 < 2) SetFlag(CREW_RADIATED);
        if (kvl::rand() % 100 < ((Flags & CREW_RADIATED) ? 4 : 2)) SetFlag(CREW_INFECTED);
    }
    // 4. The accumulators grow.
    HealAccumulator = static_cast<uint8_t>(HealAccumulator + kvl::rand_below(3));
    // These counters are stores of points: later steps subtract what they use instead of clearing
    // them, so the remainder carries over to the next minute.
    RestAccumulator = static_cast<uint8_t>(RestAccumulator + kvl::rand_below(3));
    HungerAccumulator = static_cast<uint16_t>(HungerAccumulator + kvl::rand_below(3));
    // 5. Training on duty.
    if (Duty != DUTY_NONE && Duty != DUTY_MEDIBAY && Skill < 100) {
        // 120 points make one point of Skill, and the excess stays: 121 leaves 1. Points gathered
        // in a training room at step 9.3 go into the same store but turn into Skill here, on a
        // later minute with a duty other than none or medibay.
        TrainingAccumulator = static_cast<int16_t>(TrainingAccumulator + kvl::rand_below(3));
        if (TrainingAccumulator >= 120) {
            ++Skill;
            TrainingAccumulator = static_cast<int16_t>(TrainingAccumulator - 120);
        }
    }
    // Sickness and hunger work on these copies, so both effects add up before the gauges are
    // written back below.
    int condition = Condition, fatigue = Fatigue;
    // 6. Sickness.
    if (Flags & (CREW_INFECTED | CREW_RADIATED)) {
        // The two rolls are independent, so a sick member may lose condition, grow tired, both or
        // neither in the same minute.
        if (kvl::rand_below(15) == 0) --condition;
        if (kvl::rand_below(15) == 0) ++fatigue;
    }
    // 7. Hunger.
    if (HungerAccumulator >= kHungry) {
        // One roll serves both effects: 0 costs condition and adds fatigue, 1 and 2 add fatigue
        // alone. Fatigue thus grows three times as often as condition falls.
        const int r = kvl::rand_below(30);
        if (r == 0) --condition;
        if (r < 3) ++fatigue;
    }
    // Must be written back before the steps below, which read and change the members directly.
    Condition = gauge(condition);
    Fatigue = gauge(fatigue);
    auto tire = [this](int divisor) {
        // The more tired the member, the fewer rest points the next point of fatigue takes. At
        // Fatigue 0 the threshold is 20 to 29; at 80 with divisor 5 it is 4 to 13, and with
        // divisor 4 it is 0 to 9.
        const int threshold = 20 - Fatigue / divisor + kvl::rand_below(10);
        if (RestAccumulator >= threshold) {
            Fatigue = gauge(Fatigue + 1);
            RestAccumulator = static_cast<uint8_t>(RestAccumulator - threshold);
        }
    };
    if (!CompartmentPtr) {
        // 8. Nowhere: the member only tires.
        tire(4);
    } else {
        // 9. In a compartment.
        Compartment* c = CompartmentPtr;
        // Tests the compartment the member stands in.
        auto here = [c](int bits) { return (c->Status() & bits) != 0; };
        // Tests the compartment the member is heading for, and is false without a target. The
        // choices in 9.7 use it so that someone already on the way is not ordered there again.
        auto there = [this](int bits) { return TargetCompartmentPtr && (TargetCompartmentPtr->Status() & bits) != 0; };
        // 9.1 Radiation; 9.2 the service room renews worn equipment.
        if (here(COMP_RADIATION) && kvl::rand_below(5) == 0) SetFlag(CREW_RADIATED);
        // One worn piece is enough to renew both.
        if ((EquipmentA < 75 || EquipmentB < 75) && here(COMP_SERVICE)) EquipmentA = EquipmentB = 100;
        // 9.3 Training rooms; an uninhabitable place wears the member out.
        if (here(COMP_TRAINING)) {
            HealAccumulator = static_cast<uint8_t>(HealAccumulator + kvl::rand_below(10));
            if (kvl::rand_below(5) == 0) Fatigue = gauge(Fatigue - 1);
            // Added to the gain of step 5 and not tied to a duty, so members off duty collect
            // training points too.
            TrainingAccumulator = static_cast<int16_t>(TrainingAccumulator + kvl::rand_below(6));
        } else if (!here(COMP_HABITABLE) && Duty >= kDutyFirstNonRepair) {
            // Costs 1 to 3 points of each gauge a minute. Repair and decontamination duties lie
            // below kDutyFirstNonRepair and are exempt, since their crews have to work in such
            // places.
            Condition = gauge(Condition - (1 + kvl::rand_below(3)));
            Fatigue = gauge(Fatigue + (1 + kvl::rand_below(3)));
            // Those off duty leave at once, others hold their post until Condition drops below 25.
            // If no habitable compartment is found, the member stays.
            if (Duty == DUTY_NONE || Condition < 25)
                if (Compartment* safe = FindCompartment(COMP_HABITABLE)) SetDuty(DUTY_NONE, safe->GetId());
        }
        // 9.4 Treatment in the medibay.
        if (here(COMP_MEDICAL) && Duty == DUTY_MEDIBAY) {
            // Treatment turns 5 points into one of Condition, against the 10 to 19 that step 11
            // asks, so a patient recovers faster than ordinary healing allows.
            if (Condition < 100 && HealAccumulator >= 5) {
                Condition = gauge(Condition + 1);
                HealAccumulator = static_cast<uint8_t>(HealAccumulator - 5);
            }
            if (RestAccumulator >= 5) {
                RestAccumulator = static_cast<uint8_t>(RestAccumulator - 5);
                if (Fatigue > 0) Fatigue = gauge(Fatigue - 1);
            }
        }
        // 9.5 Rest off duty in a rest room; tiring anywhere else.
        if (here(COMP_REST) && Duty == DUTY_NONE) {
            // A rest room asks 3 points where the medibay asks 5, so rest off duty restores both
            // gauges faster than the medibay does.
            if (RestAccumulator >= 3) {
                RestAccumulator = static_cast<uint8_t>(RestAccumulator - 3);
                if (Fatigue > 0) Fatigue = gauge(Fatigue - 1);
            }
            if (HealAccumulator >= 3) {
                HealAccumulator = static_cast<uint8_t>(HealAccumulator - 3);
                // May pass 100 here; step 12 brings it back.
                Condition = gauge(Condition + 1);
            }
        } else {
            // Medibay patients come through here as well, after the medibay has taken its share of
            // RestAccumulator.
            tire(5);
        }
        // 9.6 A meal.
        if (HungerAccumulator >= kHungry && (Duty == DUTY_NONE || Duty == DUTY_MEDIBAY) && here(COMP_MEALS) &&
            kvl::rand_below(5) == 0) {
            c->Use(1);
            // Subtracting instead of clearing keeps the hunger beyond one meal: 500 becomes 20.
            HungerAccumulator = static_cast<uint16_t>(HungerAccumulator - kHungry);
        }
        // 9.7 What the member does next: the first need that applies.
        auto rest = [&] {
            // A member off duty and already bound for a rest room is left alone. Otherwise the
            // member goes off duty, but only if the rest room found is habitable; without one the
            // present duty goes on.
            if (there(COMP_REST) && Duty == DUTY_NONE) return;
            if (Compartment* home = FindCompartment(COMP_REST); home && (home->Status() & COMP_HABITABLE))
                SetDuty(DUTY_NONE, home->GetId());
        };
        // The order of these branches is the order of needs: sickness, hunger, poor condition,
        // exhaustion, then return to work. One branch is taken a minute, so a sick member is not
        // sent to eat.
        if (Flags & (CREW_INFECTED | CREW_RADIATED)) {
            if (here(COMP_MEDICAL)) {
                // Being in a medical compartment is enough for the cure, whatever the duty. Both
                // flags go together on a one in five roll each minute.
                if (kvl::rand_below(5) == 0) ClearFlag(CREW_INFECTED | CREW_RADIATED);
            } else if (!(there(COMP_MEDICAL) && Duty == DUTY_MEDIBAY)) {
                if (Compartment* bay = FindCompartment(COMP_MEDICAL)) SetDuty(DUTY_MEDIBAY, bay->GetId());
            }
        } else if (HungerAccumulator >= kHungry && !here(COMP_MEALS)) {
            // A hungry member in fair shape stays at work: the post is left for a meal at
            // Condition below 50 or Fatigue above 50. Members off duty go at once, and medibay
            // patients are not moved.
            if ((Condition < 50 || Fatigue > 50 || Duty == DUTY_NONE) && !(there(COMP_MEALS) && Duty == DUTY_NONE) &&
                Duty != DUTY_MEDIBAY)
                if (Compartment* galley = FindCompartment(COMP_MEALS)) SetDuty(DUTY_NONE, galley->GetId());
        } else if (Condition < 15 && Duty != DUTY_MEDIBAY) {
            if (!there(COMP_MEDICAL)) {
                // An uninhabitable medibay is not used here, as it would wear down a member who is
                // already close to death.
                if (Compartment* bay = FindCompartment(COMP_MEDICAL); bay && (bay->Status() & COMP_HABITABLE))
                    SetDuty(DUTY_MEDIBAY, bay->GetId());
            } else {
                rest();
            }
        } else if (Fatigue > 85) {
            rest();
        } else if (CompartmentId == TargetCompartmentId && PreviousDuty != -1 && !(Flags & CREW_TEMPORARY_DUTY) &&
                   Duty != kDutyPrepForCombat) {
            // Rest starts above Fatigue 85 but work resumes at 10 or less with Condition 90 or
            // more. The wide gap keeps members from going back and forth between post and bunk.
            if (Condition >= 90 && Fatigue <= 10) ResumePreviousDuty();
            else if (Duty == DUTY_NONE && !there(COMP_REST)) AssignDuty(DUTY_NONE);
        }
    }
    // 10. Exhaustion.
    if (Fatigue >= 100) {
        Fatigue = 100;
        // An exhausted member pays 10 healing points to lose one of Condition. This comes before
        // step 11, so the same points cannot heal as well.
        if (HealAccumulator >= 10) {
            Condition = gauge(Condition - 1);
            HealAccumulator = static_cast<uint8_t>(HealAccumulator - 10);
        }
    }
    // 11. Healing.
    const int threshold = 10 + kvl::rand_below(10);
    // Healing costs 10 to 19 points, drawn anew each minute, and the rest of the store is kept.
    if (HealAccumulator >= threshold) {
        Condition = gauge(Condition + 1);
        HealAccumulator = static_cast<uint8_t>(HealAccumulator - threshold);
    }
    // 12. The condition's bounds; a member at 0 dies (and has no duty left to change).
    if (Condition > 100) Condition = 100;
    if (Condition <= 0) {
        Die();
        return;
    }
    // 13. RED alert calls everyone not repairing or searching to station. A deck's
    // decontamination is a repair too: radiation on a deck itself makes the alert RED, and
    // recalling its crew would leave the deck contaminated for good.
    if (gamer && gamer->ShipCondition == SHIP_RED && Duty >= kDutyFirstNonRepair && Duty != DUTY_SEARCHING)
        AssignDuty(DUTY_ON_STATION);
}

// ---- the classes' routines ----

void OfficerMember::DutyTick() {
    // The base routine makes a similar check, but only after the assignment below would have given
    // a vacant or dead officer a duty.
    if (Flags & (CREW_VACANT | CREW_DEAD)) return;
    // A fully recovered officer returns to station without needing a previous duty to resume.
    // Doing it first makes this minute count as time on duty.
    if (Duty == DUTY_NONE && Condition == 100 && Fatigue == 0 && !(Flags & CREW_TEMPORARY_DUTY))
        AssignDuty(DUTY_ON_STATION);
    CrewMember::DutyTick();
}

void CommanderMember::DutyTick() {
    OfficerMember::DutyTick();
    // Resetting both after the base routine means a present commander starts each following minute
    // at zero, far below the limits that send others to rest or to a meal.
    if (!(Flags & CREW_PRESENT)) return;
    Fatigue = 0;
    HungerAccumulator = 0;
}

void SystemEngineer::DutyTick() {
    // Members being cloned pass this gate though dead; the base routine still stops at their
    // CREW_DEAD flag.
    if ((Flags & CREW_VACANT) || ((Flags & CREW_DEAD) && !(Flags & CREW_CLONING))) return;
    const bool arrived = CompartmentPtr && CompartmentId == TargetCompartmentId;
    // Duty is itself the repair code handed to the compartment, and work starts only once the
    // engineer has reached the target. RepairTick returning true means the work is finished.
    if (arrived && Duty >= 0 && Duty <= kDutyLastRepair) {
        if (CompartmentPtr->RepairTick(Duty)) {
            // The work is done: the whole team leaves it, those still on their way included.
            const int code = Duty;
            if (gamer) gamer->ReleaseWorkers(code);
            // Covers an engineer whom the release did not reach, or a run without gamer. If the
            // release already gave another duty, that one stands.
            if (Duty == code) AssignDuty(DUTY_ON_STATION);
        }
    } else if (arrived && Duty >= kDutyDeconDeck1 && Duty <= 742) {
        // One minute clears one compartment. It happens before the base routine, so the radiation
        // roll there sees the compartment already cleared. The engineer then moves on to the next
        // contaminated one and keeps the duty if none is found.
        CompartmentPtr->ClearStatus(COMP_RADIATION);
        if (Compartment* next = CompartmentPtr->FindByStatus(COMP_RADIATION, CompartmentId)) SetTarget(next->GetId());
    }
    CrewMember::DutyTick();
}

void Medic::DutyTick() {
    if ((Flags & CREW_VACANT) || ((Flags & CREW_DEAD) && !(Flags & CREW_CLONING))) return;
    // Treatment depends on where the medic stands, not on the duty, so wounded met on the way are
    // treated too.
    if (CompartmentPtr && (CompartmentPtr->Status() & COMP_WOUNDED) && CompartmentId != kCompartmentPlanet &&
        CompartmentId != kCompartmentSpace) {
        TreatPatient();
    } else if (Duty == DUTY_SEARCHING && CompartmentPtr && CompartmentId == TargetCompartmentId) {
        // With no wounded to be found the search wanders to a random neighbour, so a searching
        // medic keeps moving.
        Compartment* next = CompartmentPtr->FindByStatus(COMP_WOUNDED, CompartmentId);
        if (!next) next = CompartmentPtr->RandomNeighbour();
        if (next) SetTarget(next->GetId());
    }
    CrewMember::DutyTick();
}

// ---- duty texts ----

const char* PlayerRecord::CrewDutyText(int index) const {
    // Shared by all calls: a formatted text lasts until the next one is built, so a caller that
    // needs two must copy the first. Longer names are cut to 71 characters.
    static char buffer[72];
    CrewMember* m = GetCrewMember(index);
    if (!m) return "";
    const int flags = m->GetFlags();
    // The dead show dashes unless a clone is under way or suspended; those go on to the medibay
    // texts below.
    if ((flags & CREW_VACANT) || ((flags & CREW_DEAD) && !(flags & (CREW_CLONING | CREW_CLONE_SUSPENDED))))
        return "- - - - -";
    const int d = m->GetDuty();
    auto numbered = [&](const char* format, int n) {
        std::snprintf(buffer, sizeof buffer, format, n);
        return static_cast<const char*>(buffer);
    };
    auto named = [&](const std::string& name) {
        std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
        return static_cast<const char*>(buffer);
    };
    static const char* const kDecks[] = {"REPAIRS ON DECK1", "REPAIRS ON DECK2", "REPAIRS ON DECK3", "REPAIRS ON SDECK"};
    // Ship systems by code: 0 to 11 deck 1, 12 to 23 deck 2, 24 to 55 deck 3, 56 to 64 the last
    // text.
    if (d >= 0 && d <= 64) return kDecks[d <= 11 ? 0 : d <= 23 ? 1 : d <= 55 ? 2 : 3];
    // Sixteen codes for each craft: 65 to 80 give IC1, 81 starts IC2 and 320 gives IC16.
    if (d >= 65 && d <= 320) return numbered("REPAIRS ON IC%d", (d - 65) / 16 + 1);
    // Twelve codes for each craft, so 321 to 332 give SH1 and 512 gives SH16.
    if (d >= 321 && d <= 512) return numbered("REPAIRS ON SH%d", (d - 321) / 12 + 1);
    // Fourteen codes for each craft, so 513 to 526 give OC1 and 736 gives OC16.
    if (d >= 513 && d <= 736) return numbered("REPAIRS ON OC%d", (d - 513) / 14 + 1);
    // Decontamination shows the same deck texts as repairs.
    if (d >= kDutyDeconDeck1 && d <= 741) return kDecks[d - kDutyDeconDeck1];
    if (d == DUTY_ON_STATION) return "ON-STATION";
    if (d >= 745 && d <= 760) return numbered("FC%d PILOT", d - 744);
    if (d >= 761 && d <= 776) return numbered("FC%d COPILOT", d - 760);
    if (d >= DUTY_ESCAPE_POD && d <= DUTY_ESCAPE_POD + 15) return numbered("FC%d EVAC POD", d - DUTY_ESCAPE_POD + 1);
    if (d >= 793 && d <= 808) return numbered("READYING FC%d", d - 792);
    if (d == DUTY_TRANSPORTER) return "TRANSPORTER";
    if (d >= 842 && d <= 857) return numbered("SHUTTLE %d", d - 841);
    if (d == DUTY_SEARCHING) return "SEARCHING";
    if (d == DUTY_AT_BASE) {
        const char* name = structure_name(m->StructureId);
        return name ? named(name) : "UNKNOWN";
    }
    if (d == DUTY_MEDIBAY) {
        // Suspension is tested first because it must win when both clone flags are set. While
        // cloning runs, Condition serves as the percentage of completion.
        if (flags & CREW_CLONE_SUSPENDED) return "SUSPENDED";
        if (flags & CREW_CLONING) return numbered("%d%% COMPLETE", m->GetCondition());
        return "MEDIBAY";
    }
    if (d == DUTY_DETENTION) return "DETENTION HOLD";
    if (d == DUTY_AT_LARGE) return "ESCAPED";
    if (d >= kDutyHijackedShuttle && d <= 878) return numbered("HIJACKED SC%d", d - 862);
    if (d == kDutyPrepForCombat) {
        // The marine's preparation countdown, counted in fifths of a minute while the combat
        // officer drives the preparation.
        const int countdown = m->OnEvent(1);
        if (countdown <= 0) return "PREP FOR COMBAT";
        // With the combat officer on station five counts pass in a minute, rounded up: 11 shows 3
        // minutes. Without him each count is a minute and 11 shows 11.
        const int minutes = GetCrewDuty(kCombatOfficer) == DUTY_ON_STATION ? (countdown + 4) / 5 : countdown;
        std::snprintf(buffer, sizeof buffer, "READY IN %d MIN%s", minutes, minutes > 1 ? "S" : "");
        return buffer;
    }
    if (d == kDutyReadyToDeploy) return "READY TO DEPLOY";
    if (d == 882) return "EXTRACT";
    if (d >= 883 && d <= 898) return numbered("ATV %d", d - 882);
    if (d == DUTY_NONE) {
        // Off duty, the roster shows where the member is, or nothing when in no compartment.
        const Compartment* c = m->GetCompartment();
        return c ? named(c->GetName()) : "";
    }
    return "UNKNOWN";
}
