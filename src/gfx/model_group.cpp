// Model groups: the group file reader and writer, the two loaders, and the folder listing by
// extension.
#include "gfx/model_group.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "gfx/gfxdebug.h"
#include "gfx/zqModel.h"
#include "platform/fs.h"
#include "platform/text_lines.h"

namespace {

// A cursor over whitespace-separated text.
class GroupText {
public:
    explicit GroupText(std::string_view text) : text_(text) {}

    void skip_space() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    bool at_end() {
        skip_space();
        return at_ >= text_.size();
    }
    // Skips everything up to and including c; false when c does not come.
    bool skip_past(char c) {
        const size_t found = text_.find(c, at_);
        if (found == std::string_view::npos) {
            at_ = text_.size();
            return false;
        }
        at_ = found + 1;
        return true;
    }
    std::string word() {
        skip_space();
        const size_t start = at_;
        while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
        return std::string(text_.substr(start, at_ - start));
    }
    // A decimal number (float or integer); the characters after it (such as a "}") stay for the
    // next read. `written` (when given) takes the number's text as it stands.
    template <typename T>
    bool number(T& out, std::string* written = nullptr) {
        skip_space();
        const char* start = text_.data() + at_;
        const char* begin = start;
        const char* end = text_.data() + text_.size();
        if (begin < end && *begin == '+') ++begin;
        const auto [ptr, ec] = std::from_chars(begin, end, out);
        if (ec != std::errc()) return false;
        if (written) written->assign(start, ptr);
        at_ = static_cast<size_t>(ptr - text_.data());
        return true;
    }

private:
    std::string_view text_;
    size_t at_ = 0;
};

std::string format_number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

bool read_group_file(const char* fileName, std::vector<ModelGroupInstance>& out, std::string* damage = nullptr) {
    std::vector<uint8_t> bytes;
    if (!fileName || !ReadModelLibraryFile(fileName, bytes)) return false;
    out = ReadModelGroupText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), fileName, damage);
    return true;
}

}  // namespace

std::string ModelGroupRecordFault(const ModelGroupInstance& record) {
    // The name is read as one word: everything up to the next blank or line end.
    if (record.modelFile.empty()) return "has no model name";
    if (std::any_of(record.modelFile.begin(), record.modelFile.end(),
                    [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }))
        return "has a blank in its model name";
    const float v[6] = {record.rotation.x, record.rotation.y, record.rotation.z,
                        record.position.x, record.position.y, record.position.z};
    // A rotation or position the view cannot place.
    if (!std::all_of(std::begin(v), std::end(v), [](float x) { return std::isfinite(x) && std::fabs(x) <= kMaxGroupNumber; }))
        return "holds a number that is not finite or beyond " + format_number(kMaxGroupNumber);
    return std::string();
}

std::vector<ModelGroupInstance> ReadModelGroupText(std::string_view text, const std::string& fileName, std::string* damage) {
    std::vector<ModelGroupInstance> out;
    auto damaged = [&](const std::string& why) {
        GfxLog.Write("Damaged model group file " + fileName + ": " + why);
        if (damage && damage->empty()) *damage = why;
    };
    // A group file in UTF-16 would read as no record count: it is named.
    if (plat::text_is_utf16(text)) {
        damaged(plat::kUtf16Refused);
        return out;
    }
    GroupText t(text);
    long long count = 0;
    if (!t.number(count) || count < 0) {
        damaged("no record count");
        return out;
    }
    for (long long i = 0; i < count; ++i) {
        if (!t.skip_past('{')) break;  // the text ends early: the complete records stand
        ModelGroupInstance inst;
        inst.modelFile = t.word();
        float v[6];
        std::string written[6];
        bool ok = !inst.modelFile.empty();
        for (int k = 0; ok && k < 6; ++k) ok = t.number(v[k], &written[k]);
        if (!ok) {
            if (!t.at_end()) damaged("record " + std::to_string(i + 1) + " does not read");
            break;
        }
        inst.rotation = Vector3(v[0], v[1], v[2]);
        inst.position = Vector3(v[3], v[4], v[5]);
        inst.rotationText = written[0] + " " + written[1] + " " + written[2];
        inst.positionText = written[3] + " " + written[4] + " " + written[5];
        // A record the view cannot place ends the reading as a damaged record does.
        if (const std::string fault = ModelGroupRecordFault(inst); !fault.empty()) {
            damaged("record " + std::to_string(i + 1) + " " + fault);
            break;
        }
        out.push_back(std::move(inst));
        if (!t.skip_past('}')) break;
    }
    return out;
}

std::string WriteModelGroupText(const std::vector<ModelGroupInstance>& instances) {
    std::string s = std::to_string(instances.size()) + "\n";
    for (const ModelGroupInstance& i : instances) {
        s += "{ " + i.modelFile;
        for (float v : {i.rotation.x, i.rotation.y, i.rotation.z, i.position.x, i.position.y, i.position.z})
            s += " " + format_number(v);
        s += " }\n";
    }
    return s;
}

std::vector<std::unique_ptr<zqModel>> LoadModelGroup(const char* fileName) {
    std::vector<std::unique_ptr<zqModel>> models;
    std::vector<ModelGroupInstance> instances;
    if (!read_group_file(fileName, instances)) return models;
    for (const ModelGroupInstance& inst : instances) {
        std::vector<uint8_t> bytes;
        if (!ReadModelLibraryFile(inst.modelFile.c_str(), bytes)) {
            GfxLog.Write2("Can't load instance ", inst.modelFile);
            models.push_back(nullptr);
            continue;
        }
        auto model = std::make_unique<zqModel>();
        if (model->LoadFromMemory(bytes, inst.modelFile.c_str(), nullptr)) model->AdoptTreeBoxWhenIgnored();
        model->SetPosition(inst.position);
        model->SetRotation(inst.rotation);
        models.push_back(std::move(model));
    }
    return models;
}

std::string ModelGroupFileDamage(const char* fileName) {
    std::vector<uint8_t> bytes;
    if (!fileName || !ReadModelLibraryFile(fileName, bytes)) return std::string();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string damage;
    const std::vector<ModelGroupInstance> instances = ReadModelGroupText(text, fileName, &damage);
    if (!damage.empty()) return damage;
    // A file that ends before its count of records (or inside a record) is read up to its last
    // whole record; the check names the shortfall.
    GroupText t(text);
    long long count = 0;
    if (t.number(count) && count > static_cast<long long>(instances.size()))
        return "it announces " + std::to_string(count) + " records and holds " + std::to_string(instances.size()) +
               " whole";
    return std::string();
}

std::vector<ModelGroupInstance> LoadModelGroupRecords(const char* fileName) {
    std::vector<ModelGroupInstance> instances;
    read_group_file(fileName, instances);
    return instances;
}

std::vector<std::string> LoadModelNameList(const char* fileName) {
    std::vector<std::string> names;
    for (ModelGroupInstance& inst : LoadModelGroupRecords(fileName)) names.push_back(std::move(inst.modelFile));
    return names;
}

std::vector<std::string> ListFilesByExtension(const char* extension) {
    std::vector<std::string> names;
    if (!extension) return names;
    plat::FindData found;
    plat::FindPtr search = plat::fs_find_first(std::string("*.") + extension, found);
    if (!search) return names;
    do {
        if (!found.is_directory) names.push_back(found.name);
    } while (plat::fs_find_next(search.get(), found));
    return names;
}
