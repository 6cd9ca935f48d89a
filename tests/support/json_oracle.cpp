/*
 * Parses text with nlohmann::json and gives tests a result they can compare. Two functions return
 * a compact dump, or a sentence saying what was wrong; the third fills a map or returns false with
 * the reason. Each catches the library's exceptions, so malformed text never throws at the caller.
 */
#include "support/json_oracle.h"

#include <nlohmann/json.hpp>

namespace sv::test {

std::string CanonicalJson(std::string_view text) {
    try {
        return nlohmann::json::parse(text).dump();
    } catch (const nlohmann::json::exception& e) {
        return std::string("not JSON: ") + e.what();
    }
}

std::string CanonicalJsonAt(std::string_view text, std::string_view pointer) {
    try {
        const nlohmann::json doc = nlohmann::json::parse(text);
        const nlohmann::json::json_pointer at{std::string(pointer)};
        // Asked first because at() throws on an absent path, which the handler below would report
        // as "not JSON".
        if (!doc.contains(at)) return "missing: " + std::string(pointer);
        return doc.at(at).dump();
    } catch (const nlohmann::json::exception& e) {
        return std::string("not JSON: ") + e.what();
    }
}

bool ReadIntObject(std::string_view text, std::map<std::string, long long>& members,
                   std::string& error) {
    members.clear();
    try {
        const nlohmann::json doc = nlohmann::json::parse(text);
        if (!doc.is_object()) {
            error = "not an object: " + doc.dump();
            return false;
        }
        for (const auto& [key, value] : doc.items()) {
            if (!value.is_number_integer()) {
                error = "member \"" + key + "\" is not a whole number: " + value.dump();
                return false;
            }
            // Members read before a bad one stay in the map when the result is false.
            members[key] = value.get<long long>();
        }
        return true;
    } catch (const nlohmann::json::exception& e) {
        error = std::string("not JSON: ") + e.what();
        return false;
    }
}

}  // namespace sv::test
