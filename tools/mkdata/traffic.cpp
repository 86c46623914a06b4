// The traffic table: data/world/traffic.txt lists computer-controlled craft placed in their
// regions when a game starts, with their standing orders. The step checks every line against
// the galaxy and the object kinds and copies the table into the main library as "traffic.txt".
#include <cctype>
#include <set>
#include <sstream>
#include <stdexcept>

#include "mkdata.h"
#include "world/traffic.h"

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// The first field after "prefix" on each line that starts with it, upper-cased.
std::set<std::string> names_after(const std::string& text, const std::string& prefix) {
    std::set<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line.substr(0, line.find(';')));
        if (line.rfind(prefix, 0) != 0) continue;
        out.insert(upper(trim(line.substr(prefix.size()).substr(0, line.substr(prefix.size()).find('|')))));
    }
    return out;
}

void make_traffic(Mkdata& m) {
    const std::string text = m.read_source("world/traffic.txt");
    std::vector<TrafficCraft> craft;
    std::string error;
    if (!traffic_parse(text, "data/world/traffic.txt", craft, &error)) throw std::runtime_error(error);
    const auto regions = names_after(m.read_source("world/galaxy.txt"), "region =");
    const auto models = names_after(m.read_source("world/objects.txt"), "kind ");
    for (const TrafficCraft& c : craft) {
        const std::string at = "data/world/traffic.txt:" + std::to_string(c.line) + ": ";
        if (!regions.count(upper(c.region))) throw std::runtime_error(at + "unknown region " + c.region);
        if (!models.count(upper(c.model))) throw std::runtime_error(at + "no object kind has the model " + c.model);
    }
    m.add("RESLIB1A.RES", "traffic.txt", text);
}

}  // namespace

MKDATA_STEP(210, "traffic", make_traffic);
