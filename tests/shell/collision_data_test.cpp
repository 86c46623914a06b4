// Collisions in the world the quick start makes on the sample data, stepped as the flight loop
// steps it: craft made at one point part within seconds, and over five minutes of world time no
// two craft stay in contact for more than a few frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "core/frame_clock.h"
#include "regions/events.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "shell/restart.h"
#include "support/gamefix.h"
#include "support/sample_world_suite.h"
#include "world/alliance.h"
#include "world/class.h"
#include "world/dynamic.h"
#include "world/formation.h"
#include "world/info_services.h"
#include "world/region_step.h"

namespace {

bool in_region(const RegionRecord* r, const DynamicObject* o) {
    for (RegionObject* x = r->objects; x; x = x->next)
        if (x == o) return true;
    return false;
}

double apart(const DynamicObject* a, const DynamicObject* b) {
    const double dx = a->position.x - b->position.x, dy = a->position.y - b->position.y,
                 dz = a->position.z - b->position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

class WorldCollisions : public testsupport::QuickStartWorldSuite {
protected:

    // One frame of world time as the flight loop runs it: the live regions step, the drawn
    // region's wrecks age, and each new game minute fires its events (wing generators among them).
    void frame(int32_t dt) {
        Clock.frame_time = dt;
        regions_mark_for_step();
        live_regions_step(dt);
        region_objects_tick(*xc1z, false);
        game_clock_advance(Clock, [](int32_t minutes) { events_fire(event_queue, minutes); });
    }

    // A point of the start region well away from its structures and traffic.
    Vector3d open_space() const {
        Vector3d far{};
        for (RegionObject* o = xc1z->objects; o; o = o->next)
            far = {std::max(far.x, o->position.x), far.y, far.z};
        return {far.x + 200000.0, 0.0, 0.0};
    }

    // The object kind of a concrete class, as creation takes it.
    int kind_of(const char* class_name) const {
        const ClassRecord* c = class_find_by_name(class_name);
        return c ? c->concrete_id : 0;
    }
};

// Two craft of a generated wing made at the very same point are pushed out of contact by the
// collision response within seconds of world time, and stay apart.
TEST_F(WorldCollisions, TwoCraftMadeAtOnePointPartWithinSeconds) {
    const int kind = kind_of("INTERCEPTOR");  // the XC1Z wing's "interceptor"
    ASSERT_GT(kind, 0);
    // The wing generator's groups: escorts of a leader, and traders that each go their own way.
    struct Case {
        const char* what;
        int race, caste;
    } cases[] = {{"an escort and its leader", 3, kCasteMercenary}, {"two traders of a wing", 0, kCasteTrader}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector3d at = open_space();
        std::set<const RegionObject*> before;
        for (RegionObject* o = xc1z->objects; o; o = o->next) before.insert(o);
        FormationRequest r;
        r.region = xc1z;
        r.kind = kind;
        r.count = 2;
        r.position = at;
        r.facing = {at.x + 1000.0, at.y, at.z};
        r.race = c.race;
        r.caste = c.caste;
        r.escorting = true;
        DynamicObject* a = formation_create(r);
        ASSERT_NE(a, nullptr);
        DynamicObject* b = nullptr;
        for (RegionObject* o = xc1z->objects; o; o = o->next)
            if (DynamicObject* d = o->as_dynamic(); d && d != a && !before.count(o)) b = d;
        ASSERT_NE(b, nullptr);
        // The second craft, made beside the first, is put on its very point.
        b->position = b->prev_position = b->placement.position = a->position;
        ASSERT_GT(a->radius, 0.0f) << "the class's model gives the craft its size";
        ASSERT_LT(apart(a, b), 1.0);
        // A contact of the pair is a "collided" line naming both.
        const std::string pair = std::string(object_name_long(a)) + " and " + object_name_long(b) + " collided";
        testsupport::CapturedLog log(1);
        long read = 0;
        auto contact = [&] { return log.text_since(read).find(pair) != std::string::npos; };
        auto both = [&] { return in_region(xc1z, a) && in_region(xc1z, b); };
        int contacts = 0, last_contact = -1;
        // A pair that has just bounced is not tested again for two seconds, and craft that stand
        // still creep apart one bounce at a time: out of contact within 15 s.
        for (int f = 0; f < 15 * 20 && both(); ++f) {
            frame(50);
            if (contact()) ++contacts, last_contact = f;
        }
        ASSERT_TRUE(both()) << "a craft of the pair is gone:\n" << log.text().substr(0, 6000);
        EXPECT_GT(contacts, 0) << "two craft at one point are in contact";
        // Parted for good: half a minute more without a contact, and apart.
        int later = 0;
        for (int f = 0; f < 30 * 20 && both(); ++f) {
            frame(50);
            if (contact()) ++later;
        }
        ASSERT_TRUE(both()) << "a craft of the pair is gone:\n" << log.text().substr(0, 6000);
        EXPECT_EQ(later, 0) << "still in contact after 15 s (last contact in frame " << last_contact << ", "
                            << apart(a, b) << " apart)\n" << log.text().substr(0, 4000);
        EXPECT_GT(apart(a, b), 1.0);
    }
}

// Five minutes of the quick start's world time in 50 ms frames: no pair of craft logs a collision
// in more than a few consecutive frames (a pair stuck inside each other logs one every frame).
TEST_F(WorldCollisions, NoPairOfCraftStaysInContactOverFiveMinutes) {
    testsupport::CapturedLog log(1);
    long read = 0;
    std::map<std::string, int> run, longest;
    int collisions = 0;
    for (int f = 0; f < 5 * 60 * 20; ++f) {
        frame(50);
        const std::string text = log.text_since(read);
        std::map<std::string, int> now;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.find(" collided (dmg:") == std::string::npos) continue;
            ++collisions;
            now[line.substr(0, line.find(" collided (dmg:"))] = 1;
        }
        for (auto& [pair, n] : run) if (!now.count(pair)) n = 0;
        for (const auto& [pair, one] : now) {
            const int n = ++run[pair];
            if (n > longest[pair]) longest[pair] = n;
        }
    }
    std::string worst;
    int worst_run = 0;
    for (const auto& [pair, n] : longest)
        if (n > worst_run) worst_run = n, worst = pair;
    EXPECT_LE(worst_run, 5) << worst << " collided in " << worst_run << " frames running (" << collisions
                            << " collision lines in all)";
}

}  // namespace
