// The officers' advisories: once a game minute each of the eight officers announces taking or
// leaving his station and, while on it, reports on supplies, lost contact with deployed craft,
// radiation on the decks and research samples. The check list keeps every report from being
// spoken twice while its condition lasts. The medical officer and the chief engineer keep their
// teams in shifts.
#include <algorithm>

#include "player/assetmgr.h"
#include "player/crew_classes.h"
#include "player/crew_member.h"
#include "player/pl_shift.h"
#include "player/pl_system.h"
#include "player/player.h"

namespace {

constexpr int kFirstMedic = 57, kFirstEngineer = 17, kTeamSize = 20;
constexpr int kFirstMarine = 77, kLastMarine = 116;
constexpr int kCloakingSystem = 20;
constexpr int kHurryPreparation = 7;

// An officer: crew index, station compartment, the messages on taking and leaving the station.
struct Officer {
    int index, station, on, off;
};
constexpr Officer kFirstOfficer{2, 3, 164, 163};
constexpr Officer kNavigationOfficer{4, 3, 183, 182};
constexpr Officer kCommsOfficer{3, 3, 200, 199};
constexpr Officer kTacticalOfficer{8, 3, 273, 272};
constexpr Officer kCombatOfficer{5, 6, 310, 309};
constexpr Officer kMedicalOfficer{6, 17, 355, 354};
constexpr Officer kChiefEngineer{1, 30, 444, 443};
constexpr Officer kResearchOfficer{7, 18, 479, 478};

// A stock level reported in three steps: none, below low, below fair.
struct Level {
    int item, low, fair, none_message, low_message, fair_message;
};

// Craft of one kind the class carries (at most 16; none without a class).
int carried(const AssetClass* cls, int (*count)(const AssetClass&)) { return cls ? std::min(count(*cls), kCraftSlots) : 0; }

}  // namespace

void PlayerRecord::ReportOnce(int speaker, int message) {
    if (HasCheck(message, 0, 0)) return;
    PostCommand(speaker, message);
    AddCheck(message, 0, 0);
}

void PlayerRecord::ClearReport(int message) {
    if (HasCheck(message, 0, 0)) RemoveCheck(message, 0, 0);
}

namespace {

// The officer's check: off duty he announces leaving once; on duty at his station his work runs
// (which places the station message itself); anywhere else, or on any other duty, nothing.
template <class Work>
void officer_check(PlayerRecord& r, const Officer& o, Work work) {
    const CrewMember* m = r.GetCrewMember(o.index);
    if (!m || !m->IsPresent()) return;
    if (m->GetDuty() == DUTY_ON_STATION) {
        if (m->GetCompartmentId() == o.station) work(*m);
    } else if (m->GetDuty() == DUTY_NONE) {
        if (r.HasCheck(o.off, 0, 0)) r.ClearReport(o.on);
        else r.ReportOnce(o.index, o.off);
    }
}

void station_message(PlayerRecord& r, const Officer& o) {
    if (r.HasCheck(o.on, 0, 0)) r.ClearReport(o.off);
    else r.ReportOnce(o.index, o.on);
}

void level_report(PlayerRecord& r, int speaker, const Level& l) {
    const int stock = r.GetItemStock(l.item);
    if (stock == 0) {
        r.ReportOnce(speaker, l.none_message);
        return;
    }
    r.ClearReport(l.none_message);
    if (stock < l.low) {
        r.ReportOnce(speaker, l.low_message);
        return;
    }
    r.ClearReport(l.low_message);
    if (stock < l.fair) r.ReportOnce(speaker, l.fair_message);
    else r.ClearReport(l.fair_message);
}

// Lost contact: one check for every craft of a kind, which each deployed craft without working
// communications raises and every other craft clears, in turn.
template <class Records>
void contact_reports(PlayerRecord& r, const Records& craft, int count, int comms_system, int message) {
    for (int n = 0; n < count; ++n) {
        const auto& c = craft[static_cast<size_t>(n)];
        if (c.Status == CRAFT_DEPLOYED && c.Systems[static_cast<size_t>(comms_system)].IsDestroyed())
            r.ReportOnce(kCommsOfficer.index, message);
        else
            r.ClearReport(message);
    }
}

}  // namespace

void PlayerRecord::CrewAdvisories() {
    AdviseFirstOfficer();
    AdviseNavigationOfficer();
    AdviseCommsOfficer();
    AdviseTacticalOfficer();
    AdviseCombatOfficer();
    AdviseMedicalOfficer();
    AdviseChiefEngineer();
    AdviseResearchOfficer();
}

void PlayerRecord::AdviseFirstOfficer() {
    officer_check(*this, kFirstOfficer, [this](const CrewMember&) { station_message(*this, kFirstOfficer); });
}

void PlayerRecord::AdviseNavigationOfficer() {
    officer_check(*this, kNavigationOfficer, [this](const CrewMember&) { station_message(*this, kNavigationOfficer); });
}

void PlayerRecord::AdviseTacticalOfficer() {
    officer_check(*this, kTacticalOfficer, [this](const CrewMember&) { station_message(*this, kTacticalOfficer); });
}

void PlayerRecord::AdviseCommsOfficer() {
    officer_check(*this, kCommsOfficer, [this](const CrewMember&) {
        station_message(*this, kCommsOfficer);
        const ::AssetClass* cls = GetAssetClass();
        contact_reports(*this, FlightCraft, carried(cls, asset_fighter_count), 4, 196);
        contact_reports(*this, Shuttles, carried(cls, asset_shuttle_count), 2, 197);
        contact_reports(*this, GroundVehicles, carried(cls, asset_other_craft_count), 3, 198);
    });
}

void PlayerRecord::AdviseCombatOfficer() {
    officer_check(*this, kCombatOfficer, [this](const CrewMember&) {
        const int speaker = kCombatOfficer.index;
        if (GetItemStock(6) == 0) {
            ReportOnce(speaker, 298);
        } else {
            ClearReport(298);
            if (GetItemStock(6) < 10) ReportOnce(speaker, 297);
            else ClearReport(297);
        }
        station_message(*this, kCombatOfficer);
        for (int i = kFirstMarine; i <= kLastMarine; ++i)
            if (auto* marine = dynamic_cast<MarineMember*>(GetCrewMember(i)); marine && marine->IsPreparing())
                marine->OnEvent(kHurryPreparation);
        MarineWatchRotation();
    });
}

void PlayerRecord::AdviseMedicalOfficer() {
    officer_check(*this, kMedicalOfficer, [this](const CrewMember& officer) {
        const int speaker = kMedicalOfficer.index;
        if (officer.GetSkill() >= 25)
            for (const Level& l : {Level{26, 25, 100, 324, 323, 322}, Level{25, 3, 6, 327, 326, 325},
                                   Level{38, 3, 6, 330, 329, 328}})
                level_report(*this, speaker, l);
        if (officer.GetSkill() >= 65)
            for (int deck = 0; deck < 4; ++deck) {
                if (IsDeckContaminated(deck)) ReportOnce(speaker, 312 + deck);
                else ClearReport(312 + deck);
            }
        station_message(*this, kMedicalOfficer);
        MedicRotation();
    });
}

void PlayerRecord::AdviseChiefEngineer() {
    officer_check(*this, kChiefEngineer, [this](const CrewMember&) {
        const int speaker = kChiefEngineer.index;
        level_report(*this, speaker, {71, 25, 50, 432, 429, 426});
        level_report(*this, speaker, {67, 25, 50, 433, 430, 427});
        if (const ::AssetClass* cls = GetAssetClass(); cls && cls->HasSystem(kCloakingSystem))
            level_report(*this, speaker, {58, 25, 50, 434, 431, 428});
        station_message(*this, kChiefEngineer);
        EngineerRotation();
        ManageFlightEngineers();
    });
}

void PlayerRecord::AdviseResearchOfficer() {
    officer_check(*this, kResearchOfficer, [this](const CrewMember&) {
        station_message(*this, kResearchOfficer);
        // Samples to study are announced once for the career: their checks are never cleared.
        static constexpr int kSamples[] = {376, 377, 378, 379, 381, 382, 383, 384, 385};
        for (int n = 0; n < 9; ++n)
            if (GetItemStock(kSamples[n]) != 0) ReportOnce(kResearchOfficer.index, 459 + n);
    });
}

// ---- shifts ----

void PlayerRecord::MedicRotation() {
    ShiftTeam team(*this, kFirstMedic, kTeamSize);
    team.Classify([](const CrewMember* m) {
        const int duty = m ? m->GetDuty() : DUTY_NONE;
        return shift_class(m, duty == DUTY_SEARCHING, duty == DUTY_ON_STATION, duty == DUTY_NONE);
    });
    if (team.count[kShiftWorkTired] > 0) {
        team.Relieve(kShiftWorkTired, kShiftStationFit, kShiftWorkFit, kShiftOffResting, DUTY_SEARCHING);
        team.Relieve(kShiftWorkTired, kShiftOffRested, kShiftWorkFit, kShiftOffResting, DUTY_SEARCHING);
        team.SendAll(kShiftWorkTired, DUTY_NONE, kShiftOffResting);
    }
    team.FillFrom(kShiftStationFit, DUTY_SEARCHING, kShiftWorkFit, 5);
    team.FillFrom(kShiftOffRested, DUTY_SEARCHING, kShiftWorkFit, 5);
    team.SendAll(kShiftStationTired, DUTY_NONE, kShiftOffResting);
    team.FillFrom(kShiftOffRested, DUTY_ON_STATION, kShiftStationFit, 10, kShiftWorkFit);
}

void PlayerRecord::EngineerRotation() {
    ShiftTeam team(*this, kFirstEngineer, kTeamSize);
    team.Classify([](const CrewMember* m) {
        const int duty = m ? m->GetDuty() : DUTY_NONE;
        const bool at_work = (duty >= 0 && duty < kShipSystemCount) || (duty >= kDutyDeconDeck1 && duty < kDutyDeconDeck1 + 4);
        return shift_class(m, at_work, duty == DUTY_ON_STATION, duty == DUTY_NONE);
    });
    // A tired engineer with nobody to take over keeps working.
    if (team.count[kShiftWorkTired] > 0) {
        team.Relieve(kShiftWorkTired, kShiftStationFit, kShiftWorkFit, kShiftOffResting, kShiftTakeOver);
        team.Relieve(kShiftWorkTired, kShiftOffRested, kShiftWorkFit, kShiftOffResting, kShiftTakeOver);
    }
    team.SendAll(kShiftStationTired, DUTY_NONE, kShiftOffResting);
    if (team.count[kShiftStationFit] + team.count[kShiftWorkFit] + team.count[kShiftWorkTired] < 10)
        team.FillFrom(kShiftOffRested, DUTY_ON_STATION, kShiftStationFit, 10, kShiftWorkFit);
}
