/*
 * Reads JSON text into immutable values, and writes JSON either as a tree filled by path or as a
 * flat record appended to a string. Reading goes through JsonValue::Parse, which feeds the
 * library's parser events to a builder; the resulting tree is shared by the JsonValue handles
 * taken from it, so one handle keeps the whole document alive. Handles also carry their path from
 * the root, so that a type or range mistake is reported with its place. JsonObjectWriter keeps its
 * own node tree and makes the library's document at Dump, while JsonRecordWriter appends fields in
 * call order until Finish hands the text over.
 */
#include "platform/io/json.h"

#include <climits>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/compat/charconv.h"

namespace sv {
namespace {

// Document order is kept so that a member written back to text reads as it was written.
using Json = nlohmann::ordered_json;

// The pointer is untyped, so the cast holds just because the handles made here point at a Json,
// and it must not be null.
const Json& Node(const std::shared_ptr<const void>& p) {
    return *static_cast<const Json*>(p.get());
}

// Dumping a string adds the quotes and escapes, and the strict handler makes the library throw on
// bytes that are not UTF-8 rather than replace them. The library's exception is turned into
// JsonError, so callers have one type to catch.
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
    // A message without a leading "[" or without "] " is returned whole.
    if (auto end = w.find("] "); !w.empty() && w.front() == '[' && end != std::string_view::npos)
        w.remove_prefix(end + 2);
    return std::string(w);
}

// The parser's message quotes the text near the fault; bytes there that are not UTF-8 become
// '?', so the message is fit for the log.
std::string AsUtf8(std::string text) {
    // Walks the text one sequence at a time, taking the length from the lead byte: 0xC3 >> 5 is 6,
    // so two bytes. A continuation byte or 0xFF in lead position gives 0 and counts as bad.
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = c < 0x80           ? 1
                         : (c >> 5) == 0x6  ? 2
                         : (c >> 4) == 0xE  ? 3
                         : (c >> 3) == 0x1E ? 4
                                            : 0;
        // The length is checked before the continuation bytes are read, so a sequence cut off at
        // the end of the text is not read past.
        bool ok = n > 0 && i + n <= text.size();
        for (size_t k = 1; ok && k < n; ++k)
            ok = (static_cast<unsigned char>(text[i + k]) >> 6) == 0x2;
        if (ok && n > 1) {
            try {
                Quoted(std::string_view(text).substr(i, n));  // overlong forms, surrogates
            } catch (const JsonError&) {
                ok = false;
            }
        }
        // Just one byte is replaced and the scan resumes at the next, so good text after a broken
        // sequence survives: 0xE2 0x82 followed by a quote becomes two '?' and the quote.
        if (!ok) {
            text[i++] = '?';
        } else {
            i += n;
        }
    }
    return text;
}

// F stays the field's own type, so a float is not widened to double before it is turned into
// digits. NaN and infinities are refused because JSON has no form for them.
template <class F>
std::string ShortestText(F value, const char* name) {
    if (!std::isfinite(value))
        throw JsonError(std::string("json: field \"") + name + "\" is not a finite number");
    // "-0" would read back as the integer 0, losing the sign.
    if (value == 0 && std::signbit(value)) return "-0.0";
    char buf[64];
    auto result = ToChars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

}  // namespace

// A default value reads as JSON null. The pointer is built with an empty owner and the address of
// a static null, so Node can dereference it while there is nothing to count or free.
JsonValue::JsonValue() {
    static const Json null;
    node_ = std::shared_ptr<const void>(std::shared_ptr<const void>(), &null);
}

JsonValue::JsonValue(std::shared_ptr<const void> node, std::string path)
    : node_(std::move(node)), path_(std::move(path)) {}

namespace {

// Builds the document from the parser's events, refusing what the library's own builder would
// take silently: a member named twice (the last would win) and nesting past the depth limit. It
// appends members straight to the ordered object's storage (the library's own insert scans the
// object for the name first, which makes a large object quadratic to read).
class DocumentBuilder {
  public:
    Json root;
    std::string error;  // why the text was refused

    // Each handler's result tells the parser whether to go on. Add returns the address of a stored
    // value, which is not null, so scalars let the parse continue; a refusal comes from key, Open
    // or parse_error.
    bool null() { return Add(nullptr) != nullptr; }
    bool boolean(bool v) { return Add(v) != nullptr; }
    bool number_integer(Json::number_integer_t v) { return Add(v) != nullptr; }
    bool number_unsigned(Json::number_unsigned_t v) { return Add(v) != nullptr; }
    bool number_float(Json::number_float_t v, const std::string&) { return Add(v) != nullptr; }
    bool string(std::string& v) { return Add(std::move(v)) != nullptr; }
    bool binary(Json::binary_t& v) { return Add(Json::binary(std::move(v))) != nullptr; }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    // The parser reports a name before its value, so the name waits in key_ until Add stores the
    // pair. The set of names belongs to the innermost open object, so the same name in a nested
    // object is no duplicate.
    bool key(std::string& name) {
        if (!open_.back().names.insert(name).second) {
            error = "member " + Quoted(name) + " appears twice in one object";
            return false;
        }
        key_ = std::move(name);
        return true;
    }
    // Called for faults the parser finds itself. Refusals by key or Open set `error` directly, so
    // Parse finds the reason in one place either way.
    bool parse_error(std::size_t, const std::string&, const Json::exception& e) {
        error = AsUtf8(WithoutExceptionTag(e.what()));
        return false;
    }

  private:
    struct OpenValue {
        Json* node;
        std::unordered_set<std::string> names;  // members so far (objects only)
    };

    // Adds a value to the open array or object (or makes it the root); where it now lives.
    Json* Add(Json value) {
        // With nothing open, this is the document's outermost value.
        if (open_.empty()) {
            root = std::move(value);
            return &root;
        }
        Json& parent = *open_.back().node;
        if (parent.is_array()) {
            auto& elements = parent.get_ref<Json::array_t&>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        // The ordered object is a vector of pairs underneath, and the cast reaches that vector's
        // own emplace_back. It does no lookup by name, so uniqueness rests on the check in key.
        auto& members = static_cast<Json::object_t::Container&>(parent.get_ref<Json::object_t&>());
        members.emplace_back(std::move(key_), std::move(value));
        return &members.back().second;
    }
    bool Open(Json container) {
        // The test comes before the container is added: exactly kJsonMaxDepth containers may be
        // open at once, and the next one stops the parse. This bounds the recursion of later work
        // on the tree, such as dumping it.
        if (open_.size() >= static_cast<std::size_t>(kJsonMaxDepth)) {
            error = "nested deeper than " + std::to_string(kJsonMaxDepth) + " levels";
            return false;
        }
        // Only the innermost open value grows, so the places of the outer ones stay put.
        open_.push_back({Add(std::move(container)), {}});
        return true;
    }
    bool Close() {
        open_.pop_back();
        return true;
    }

    std::vector<OpenValue> open_;
    std::string key_;
};

}  // namespace

// Throws JsonError for text that is too long, holds a NUL byte, is malformed or is refused by the
// builder. The two checks on the raw text come first, before any tree is built.
JsonValue JsonValue::Parse(std::string_view text) {
    if (text.size() > kJsonMaxBytes)
        throw JsonError("json: the text is " + std::to_string(text.size()) +
                        " bytes, more than the " + std::to_string(kJsonMaxBytes) +
                        " a document may hold");
    // The parser takes a NUL byte for the end of the text and would ignore what follows it.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos)
        throw JsonError("json: a NUL byte at offset " + std::to_string(nul));
    DocumentBuilder builder;
    if (!Json::sax_parse(text.begin(), text.end(), &builder))
        throw JsonError("json: " + builder.error);
    // The tree is const from here on, so the addresses handed out as nodes stay valid for as long
    // as it lives.
    auto doc = std::make_shared<const Json>(std::move(builder.root));
    return JsonValue(std::shared_ptr<const void>(doc, doc.get()), {});
}

// Throws without exception, which lets callers go on as if their check had passed. The path names
// the place: element 2 of member "a" is reported as "a"[2], and the root, whose path is empty, as
// "document".
void JsonValue::Fail(const std::string& problem) const {
    throw JsonError("json: " + (path_.empty() ? std::string("document") : path_) + " " + problem);
}

bool JsonValue::isObject() const {
    return Node(node_).is_object();
}
bool JsonValue::isArray() const {
    return Node(node_).is_array();
}
// True for signed and unsigned whole numbers alike, but false for 3.0, which the parser stores as
// a float and asInt still accepts.
bool JsonValue::isInteger() const {
    return Node(node_).is_number_integer();
}
std::string JsonValue::typeName() const {
    return Node(node_).type_name();
}

// A member whose value is null counts as present; a value that is not an object has no members and
// gives false rather than throwing.
bool JsonValue::has(std::string_view key) const {
    const Json& j = Node(node_);
    return j.is_object() && j.find(key) != j.end();
}

// A wrong type is reported against this value's own path, a missing member against the path it
// would have had.
JsonValue JsonValue::operator[](std::string_view key) const {
    const Json& j = Node(node_);
    std::string path = path_ + Quoted(key);
    if (!j.is_object()) Fail("is " + typeName() + ", cannot read member " + Quoted(key));
    auto it = j.find(key);
    if (it == j.end()) throw JsonError("json: " + path + " is missing");
    // The child shares ownership with node_ but points into the tree, so it may outlive the parent
    // handle and copies no JSON.
    return JsonValue(std::shared_ptr<const void>(node_, &*it), std::move(path));
}

JsonValue JsonValue::at(std::size_t index) const {
    const Json& j = Node(node_);
    if (!j.is_array()) Fail("is " + typeName() + ", cannot read element " + std::to_string(index));
    std::string path = path_ + "[" + std::to_string(index) + "]";
    // Indexing a const array is unchecked in the library, so the bound has to be tested before
    // j[index].
    if (index >= j.size())
        throw JsonError("json: " + path + " is missing (the array has " + std::to_string(j.size()) +
                        ")");
    return JsonValue(std::shared_ptr<const void>(node_, &j[index]), std::move(path));
}

std::size_t JsonValue::size() const {
    const Json& j = Node(node_);
    // The library gives a size of 1 to a number or string; here anything but an array or object
    // counts as 0.
    return j.is_array() || j.is_object() ? j.size() : 0;
}

// Gives the members in document order, each sharing ownership of the tree; empty when this is not
// an object.
std::vector<std::pair<std::string, JsonValue>> JsonValue::members() const {
    std::vector<std::pair<std::string, JsonValue>> out;
    const Json& j = Node(node_);
    if (!j.is_object()) return out;
    out.reserve(j.size());
    for (auto it = j.begin(); it != j.end(); ++it)
        out.emplace_back(it.key(), JsonValue(std::shared_ptr<const void>(node_, &it.value()),
                                             path_ + Quoted(it.key())));
    return out;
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

// Takes a number of any stored kind whose value is whole and fits an int: 3 and 3.0 both give 3,
// while 3.5 and 2147483648 fail.
int JsonValue::asInt() const {
    const Json& j = Node(node_);
    // Unsigned is tested first because is_number_integer is true for it too, and reading
    // 18446744073709551615 as a signed 64-bit value would give -1, which would pass the range
    // check.
    if (j.is_number_unsigned()) {
        if (j.get<std::uint64_t>() <= INT_MAX) return j.get<int>();
    } else if (j.is_number_integer()) {
        auto v = j.get<std::int64_t>();
        if (v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
    } else if (j.is_number_float()) {
        double v = j.get<double>();
        // The range is tested before the cast, since converting a double outside int's range is
        // undefined.
        if (v >= INT_MIN && v <= INT_MAX && std::trunc(v) == v) return static_cast<int>(v);
    } else {
        Fail("is " + typeName() + ", expected a number");
    }
    // Reached by numbers of the wrong size or with a fraction; the message shows the value, as the
    // type name "number" would not explain the refusal.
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

// A string comes without quotes or escapes, anything else as compact JSON, so the string "5" and
// the number 5 give the same text.
std::string JsonValue::textForm() const {
    const Json& j = Node(node_);
    return j.is_string() ? j.get<std::string>() : Compact(j);
}

// --- documents ---

// Members are found through a hash index, so filling an object of n members costs O(n) (the
// library's ordered object finds a member by scanning); the document is built at Dump.
struct JsonObjectWriter::Impl {
    // A node is either a leaf or an object, as isObject says; switching to one form discards the
    // content of the other.
    struct Node {
        std::string name;
        bool isObject = false;
        Json leaf;  // when not an object
        // Nodes are held by pointer so that they stay put when this vector grows: the index keeps
        // their addresses and views of the names inside them.
        std::vector<std::unique_ptr<Node>> members;
        std::unordered_map<std::string_view, Node*> index;  // views of the members' names

        // Finds the member or appends an empty one, first turning a leaf into an object. Setting
        // "a" to 1 and then "a", "b" to 2 therefore leaves {"a":{"b":2}}.
        Node& Member(std::string_view key) {
            MakeObject();
            if (auto it = index.find(key); it != index.end()) return *it->second;
            Node& m = *members.emplace_back(std::make_unique<Node>());
            m.name = key;
            // The view must be of the node's own name, set just above, and not of `key`, whose
            // text belongs to the caller and may be gone by the next lookup.
            index.emplace(m.name, &m);
            return m;
        }
        void MakeObject() {
            if (isObject) return;
            isObject = true;
            leaf = nullptr;
        }
        // Drops the members and hands out the leaf, which may still hold an earlier value until
        // the caller assigns a new one.
        Json& Leaf() {
            isObject = false;
            members.clear();
            index.clear();
            return leaf;
        }
        // Copies the nodes into a library document by recursion, leaving them unchanged. Members
        // keep the order in which they were first named, even when set again later.
        Json Build() const {
            if (!isObject) return leaf;
            Json object = Json::object();
            // Appended straight to the ordered object's storage: names are unique already.
            auto& storage =
                static_cast<Json::object_t::Container&>(object.get_ref<Json::object_t&>());
            storage.reserve(members.size());
            for (const auto& m : members)
                storage.emplace_back(m->name, m->Build());
            return object;
        }
    };

    // The root starts as an object, so a writer with nothing set dumps {}.
    Impl() { root.isObject = true; }

    // Walks from the root, creating members that are not there yet. An empty path gives the root
    // itself, so setting a value there replaces the whole document.
    Node& At(std::span<const std::string_view> path) {
        Node* node = &root;
        for (std::string_view key : path)
            node = &node->Member(key);
        return *node;
    }
    Json& LeafAt(std::span<const std::string_view> path) { return At(path).Leaf(); }

    Node root;
};

// The special members are defined here because Impl is complete at this point. A writer that was
// moved from has lost its Impl and may just be destroyed or assigned to.
JsonObjectWriter::JsonObjectWriter() : impl_(std::make_unique<Impl>()) {}
JsonObjectWriter::~JsonObjectWriter() = default;
JsonObjectWriter::JsonObjectWriter(JsonObjectWriter&&) noexcept = default;
JsonObjectWriter& JsonObjectWriter::operator=(JsonObjectWriter&&) noexcept = default;

void JsonObjectWriter::Set(std::span<const std::string_view> path, long value) {
    impl_->LeafAt(path) = value;
}
void JsonObjectWriter::Set(std::span<const std::string_view> path, double value) {
    impl_->LeafAt(path) = value;  // NaN and infinities are written as null
}
void JsonObjectWriter::Set(std::span<const std::string_view> path, bool value) {
    impl_->LeafAt(path) = value;
}
// The text is copied, but its encoding is not checked until Dump, which throws if it is not UTF-8.
void JsonObjectWriter::Set(std::span<const std::string_view> path, std::string_view value) {
    impl_->LeafAt(path) = value;
}

void JsonObjectWriter::Set(std::span<const std::string_view> path,
                           std::span<const double> numbers) {
    // Assigning an empty array first replaces any old value and makes an empty span come out as []
    // rather than null.
    Json& array = impl_->LeafAt(path) = Json::array();
    for (double v : numbers)
        array.push_back(v);
}
void JsonObjectWriter::SetNull(std::span<const std::string_view> path) {
    impl_->LeafAt(path) = nullptr;
}
// Makes sure an object is there, even an empty one; an object already at the path keeps its
// members.
void JsonObjectWriter::SetObject(std::span<const std::string_view> path) {
    impl_->At(path).MakeObject();
}

// An indent of -1 gives a single line, 0 or more a line per element. The document is built afresh
// on each call, so the writer can be filled further and dumped again.
std::string JsonObjectWriter::Dump(int indent) const {
    try {
        return impl_->root.Build().dump(indent, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::exception&) {
        throw JsonError("json: text to write is not valid UTF-8");
    }
}

// --- records ---

JsonRecordReader::JsonRecordReader(const JsonValue& object) : object_(object) {}

// An absent member leaves `out` as it was, so the caller's defaults stand. A member that is
// present must have the right type: null is not taken as absent and throws.
void JsonRecordReader::Field(const char* name, std::string& out) {
    if (object_.has(name)) out = object_[name].asString();
}
void JsonRecordReader::Field(const char* name, int& out) {
    if (object_.has(name)) out = object_[name].asInt();
}
// A number past a float's range would read as an infinity, which no record can write back.
void JsonRecordReader::Field(const char* name, float& out) {
    if (!object_.has(name)) return;
    const JsonValue value = object_[name];
    const double v = value.asDouble();
    // Tested as a double, before narrowing: 1e39 is finite as a double but past a float's largest
    // value, about 3.4e38. Failing through `value` puts the member's own path in the message.
    if (std::fabs(v) > std::numeric_limits<float>::max())
        value.Fail("is " + value.Dump() + ", beyond a float's range");
    out = static_cast<float>(v);
}
void JsonRecordReader::Field(const char* name, double& out) {
    if (object_.has(name)) out = object_[name].asDouble();
}
void JsonRecordReader::Field(const char* name, bool& out) {
    if (object_.has(name)) out = object_[name].asBool();
}

// The comma test relies on out_ holding no more than one character before the first field. Write
// each name once per record, since Parse refuses an object with a repeated member.
void JsonRecordWriter::Name(const char* name) {
    if (out_.size() > 1) out_ += ',';
    out_ += Quoted(name);
    out_ += ':';
}

// The value is quoted before Name touches out_, so bad text throws without leaving a name that has
// no value. The error is thrown anew to say which field it was.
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
    // Converted before the name is written, as a value that is not finite throws and must leave
    // the record as it was.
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

// Closes the object and moves the text out, so this is the last call on a record; fields added
// afterwards would not belong to it.
std::string JsonRecordWriter::Finish() {
    out_ += '}';
    return std::move(out_);
}

}  // namespace sv
