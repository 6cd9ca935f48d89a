#include "platform/io/json.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_set>
#include <vector>

namespace sv {
namespace {

// Document order is kept so that a member written back to text reads as it was written.
using Json = nlohmann::ordered_json;

const Json& Node(const std::shared_ptr<const void>& p) {
    return *static_cast<const Json*>(p.get());
}

std::string Quoted(std::string_view text) {
    try {
        return Json(text).dump(-1, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::exception&) {
        throw JsonError("json: text is not valid UTF-8");
    }
}

std::string Compact(const Json& j) {
    try {
        return j.dump(-1, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::exception& e) {
        throw JsonError(std::string("json: cannot write value: ") + e.what());
    }
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest is one line.
std::string WithoutExceptionTag(const char* what) {
    std::string_view w(what);
    if (auto end = w.find("] "); !w.empty() && w.front() == '[' && end != std::string_view::npos)
        w.remove_prefix(end + 2);
    return std::string(w);
}

template <class F>
std::string ShortestText(F value, const char* name) {
    if (!std::isfinite(value))
        throw JsonError(std::string("json: field \"") + name + "\" is not a finite number");
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

}  // namespace

JsonValue::JsonValue() {
    static const Json null;
    node_ = std::shared_ptr<const void>(std::shared_ptr<const void>(), &null);
}

JsonValue::JsonValue(std::shared_ptr<const void> node, std::string path)
    : node_(std::move(node)), path_(std::move(path)) {}

namespace {

// Refuses, while the parser builds the document, what it would otherwise take silently: a
// member named twice (the last would win) and nesting past the depth limit.
class ParseGuard {
  public:
    bool operator()(int depth, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                if (depth >= kJsonMaxDepth)
                    throw JsonError("json: nested deeper than " + std::to_string(kJsonMaxDepth) +
                                    " levels");
                keys_.emplace_back();
                break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                keys_.pop_back();
                break;
            case Json::parse_event_t::key:
                if (!keys_.back().insert(parsed.get<std::string>()).second)
                    throw JsonError("json: member " + Quoted(parsed.get<std::string>()) +
                                    " appears twice in one object");
                break;
            case Json::parse_event_t::value:
                break;
        }
        return true;
    }

  private:
    // The member names seen so far in each open object (empty for an open array).
    std::vector<std::unordered_set<std::string>> keys_;
};

}  // namespace

JsonValue JsonValue::Parse(std::string_view text) {
    if (text.size() > kJsonMaxBytes)
        throw JsonError("json: the text is " + std::to_string(text.size()) +
                        " bytes, more than the " + std::to_string(kJsonMaxBytes) +
                        " a document may hold");
    // The parser takes a NUL byte for the end of the text and would ignore what follows it.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos)
        throw JsonError("json: a NUL byte at offset " + std::to_string(nul));
    try {
        ParseGuard guard;
        auto doc = std::make_shared<const Json>(Json::parse(
            text.begin(), text.end(), [&guard](int depth, Json::parse_event_t event, Json& parsed) {
                return guard(depth, event, parsed);
            }));
        return JsonValue(std::shared_ptr<const void>(doc, doc.get()), {});
    } catch (const Json::exception& e) {
        throw JsonError("json: " + WithoutExceptionTag(e.what()));
    }
}

void JsonValue::Fail(const std::string& problem) const {
    throw JsonError("json: " + (path_.empty() ? std::string("document") : path_) + " " + problem);
}

bool JsonValue::isObject() const {
    return Node(node_).is_object();
}
bool JsonValue::isArray() const {
    return Node(node_).is_array();
}
bool JsonValue::isInteger() const {
    return Node(node_).is_number_integer();
}
std::string JsonValue::typeName() const {
    return Node(node_).type_name();
}

bool JsonValue::has(std::string_view key) const {
    const Json& j = Node(node_);
    return j.is_object() && j.find(key) != j.end();
}

JsonValue JsonValue::operator[](std::string_view key) const {
    const Json& j = Node(node_);
    std::string path = path_ + Quoted(key);
    if (!j.is_object()) Fail("is " + typeName() + ", cannot read member " + Quoted(key));
    auto it = j.find(key);
    if (it == j.end()) throw JsonError("json: " + path + " is missing");
    return JsonValue(std::shared_ptr<const void>(node_, &*it), std::move(path));
}

JsonValue JsonValue::at(std::size_t index) const {
    const Json& j = Node(node_);
    if (!j.is_array()) Fail("is " + typeName() + ", cannot read element " + std::to_string(index));
    std::string path = path_ + "[" + std::to_string(index) + "]";
    if (index >= j.size())
        throw JsonError("json: " + path + " is missing (the array has " + std::to_string(j.size()) +
                        ")");
    return JsonValue(std::shared_ptr<const void>(node_, &j[index]), std::move(path));
}

std::size_t JsonValue::size() const {
    const Json& j = Node(node_);
    return j.is_array() || j.is_object() ? j.size() : 0;
}

std::vector<std::string> JsonValue::keys() const {
    std::vector<std::string> out;
    const Json& j = Node(node_);
    if (!j.is_object()) return out;
    out.reserve(j.size());
    for (auto it = j.begin(); it != j.end(); ++it)
        out.push_back(it.key());
    return out;
}

std::string JsonValue::asString() const {
    const Json& j = Node(node_);
    if (!j.is_string()) Fail("is " + typeName() + ", expected a string");
    return j.get<std::string>();
}

int JsonValue::asInt() const {
    const Json& j = Node(node_);
    if (j.is_number_unsigned()) {
        if (j.get<std::uint64_t>() <= INT_MAX) return j.get<int>();
    } else if (j.is_number_integer()) {
        auto v = j.get<std::int64_t>();
        if (v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
    } else if (j.is_number_float()) {
        double v = j.get<double>();
        if (v >= INT_MIN && v <= INT_MAX && std::trunc(v) == v) return static_cast<int>(v);
    } else {
        Fail("is " + typeName() + ", expected a number");
    }
    Fail("is " + Compact(j) + ", expected a 32-bit whole number");
}

double JsonValue::asDouble() const {
    const Json& j = Node(node_);
    if (!j.is_number()) Fail("is " + typeName() + ", expected a number");
    return j.get<double>();
}

bool JsonValue::asBool() const {
    const Json& j = Node(node_);
    if (!j.is_boolean()) Fail("is " + typeName() + ", expected true or false");
    return j.get<bool>();
}

std::string JsonValue::Dump() const {
    return Compact(Node(node_));
}

std::string JsonValue::textForm() const {
    const Json& j = Node(node_);
    return j.is_string() ? j.get<std::string>() : Compact(j);
}

// --- documents ---

struct JsonObjectWriter::Impl {
    Json root = Json::object();

    Json& At(std::span<const std::string_view> path) {
        Json* node = &root;
        for (std::string_view key : path) {
            if (!node->is_object()) *node = Json::object();
            node = &(*node)[std::string(key)];
        }
        return *node;
    }
};

JsonObjectWriter::JsonObjectWriter() : impl_(std::make_unique<Impl>()) {}
JsonObjectWriter::~JsonObjectWriter() = default;
JsonObjectWriter::JsonObjectWriter(JsonObjectWriter&&) noexcept = default;
JsonObjectWriter& JsonObjectWriter::operator=(JsonObjectWriter&&) noexcept = default;

void JsonObjectWriter::Set(std::span<const std::string_view> path, long value) {
    impl_->At(path) = value;
}
void JsonObjectWriter::Set(std::span<const std::string_view> path, double value) {
    impl_->At(path) = value;  // NaN and infinities are written as null
}
void JsonObjectWriter::Set(std::span<const std::string_view> path, bool value) {
    impl_->At(path) = value;
}
void JsonObjectWriter::Set(std::span<const std::string_view> path, std::string_view value) {
    impl_->At(path) = value;
}

void JsonObjectWriter::Set(std::span<const std::string_view> path,
                           std::span<const double> numbers) {
    Json& array = impl_->At(path) = Json::array();
    for (double v : numbers)
        array.push_back(v);
}
void JsonObjectWriter::SetNull(std::span<const std::string_view> path) {
    impl_->At(path) = nullptr;
}

std::string JsonObjectWriter::Dump(int indent) const {
    try {
        return impl_->root.dump(indent, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::exception&) {
        throw JsonError("json: text to write is not valid UTF-8");
    }
}

// --- records ---

JsonRecordReader::JsonRecordReader(const JsonValue& object) : object_(object) {}

void JsonRecordReader::Field(const char* name, std::string& out) {
    if (object_.has(name)) out = object_[name].asString();
}
void JsonRecordReader::Field(const char* name, int& out) {
    if (object_.has(name)) out = object_[name].asInt();
}
void JsonRecordReader::Field(const char* name, float& out) {
    if (object_.has(name)) out = static_cast<float>(object_[name].asDouble());
}
void JsonRecordReader::Field(const char* name, double& out) {
    if (object_.has(name)) out = object_[name].asDouble();
}
void JsonRecordReader::Field(const char* name, bool& out) {
    if (object_.has(name)) out = object_[name].asBool();
}

void JsonRecordWriter::Name(const char* name) {
    if (out_.size() > 1) out_ += ',';
    out_ += Quoted(name);
    out_ += ':';
}

void JsonRecordWriter::Field(const char* name, const std::string& value) {
    std::string quoted;
    try {
        quoted = Quoted(value);
    } catch (const JsonError&) {
        throw JsonError(std::string("json: field \"") + name + "\" is not valid UTF-8");
    }
    Name(name);
    out_ += quoted;
}
void JsonRecordWriter::Field(const char* name, int value) {
    Name(name);
    out_ += std::to_string(value);
}
void JsonRecordWriter::Field(const char* name, float value) {
    std::string text = ShortestText(value, name);
    Name(name);
    out_ += text;
}
void JsonRecordWriter::Field(const char* name, double value) {
    std::string text = ShortestText(value, name);
    Name(name);
    out_ += text;
}
void JsonRecordWriter::Field(const char* name, bool value) {
    Name(name);
    out_ += value ? "true" : "false";
}

std::string JsonRecordWriter::Finish() {
    out_ += '}';
    return std::move(out_);
}

}  // namespace sv
