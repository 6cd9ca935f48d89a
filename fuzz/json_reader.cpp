// The JSON reader: any text is one document or one JsonError of one line; a document written
// back reads as the same document, and every query on it answers or throws JsonError.

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/io/json.h"

namespace probe {

struct AllTypes {
    std::string s;
    int i = 0;
    float f = 0;
    double d = 0;
    bool b = false;
};
SV_JSON_RECORD(AllTypes, s, i, f, d, b)

}  // namespace probe

namespace {

using namespace sv;

void CheckError(const JsonError& e) {
    const std::string m = e.what();
    fuzz::Check(m.rfind("json: ", 0) == 0, "an error starts \"json: \": " + m);
    fuzz::Check(m.find('\n') == std::string::npos, "an error is one line: " + m);
    JsonObjectWriter w;  // refuses text that is not UTF-8
    const std::string_view key[] = {"m"};
    w.Set(key, std::string_view(m));
    try {
        w.Dump(-1);
    } catch (const JsonError&) {
        fuzz::Broken("an error is UTF-8: " + m);
    }
}

template <class F>
void Query(F&& f) {
    try {
        f();
    } catch (const JsonError& e) {
        CheckError(e);
    }
}

void Walk(const JsonValue& v) {
    Query([&] { v.asString(); });
    Query([&] { v.asInt(); });
    Query([&] { v.asDouble(); });
    Query([&] { v.asBool(); });
    Query([&] { v.textForm(); });
    Query([&] { v.get<std::vector<std::vector<std::string>>>(); });
    // A record read from a document can be written back, and reads back as itself.
    probe::AllTypes record;
    bool read = false;
    Query([&] {
        record = v.get<probe::AllTypes>();
        read = true;
    });
    if (read) {
        std::string text;
        try {
            text = ToJson(record);
        } catch (const JsonError& e) {
            fuzz::Broken(std::string("a record read from a document writes back: ") + e.what());
        }
        fuzz::Check(ToJson(FromJson<probe::AllTypes>(text)) == text,
                    "a record written back reads as itself: " + text);
    }
    if (v.isArray()) {
        for (size_t i = 0; i < v.size(); ++i)
            Walk(v.at(i));
        Query([&] { v.at(v.size()); });
    }
    if (v.isObject()) {
        const auto members = v.members();
        fuzz::Check(members.size() == v.size() && v.keys().size() == v.size(),
                    "an object lists each member once");
        for (const auto& [key, value] : members) {
            fuzz::Check(v.has(key), "an object has its members");
            Walk(value);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JsonValue doc;
    try {
        doc = JsonValue::Parse(fuzz::Text(data, size));
    } catch (const JsonError& e) {
        CheckError(e);
        return 0;
    }
    const std::string text = doc.Dump();
    fuzz::Check(JsonValue::Parse(text).Dump() == text, "a document written back reads as itself");
    Walk(doc);
    return 0;
}
