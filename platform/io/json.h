#pragma once
// The engine's one JSON path: a reader, a document writer and a record serialiser, for code that
// must not see the JSON library.
//
// JsonValue is a read-only view into a parsed document; copies are cheap and share the
// document. Every failed query throws JsonError with a one-line message naming where in the
// document it failed (e.g. `json: "Banner"[1][0] is a number, expected a string`).
//
// Records declare their fields once, after the struct, in the struct's namespace:
//     struct SaveScoreVo : BaseVo { std::string status; std::string info; };
//     SV_JSON_RECORD(SaveScoreVo, status, info)
// Field types: std::string, int, float, double, bool. sv::FromJson<T>(text) fills fields by
// exact member name (missing members keep their defaults, unknown ones are ignored);
// sv::ToJson(record) writes compact JSON with the fields in declaration order.

#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace sv {

class JsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Texts come from outside (files, the social SDK), so a document has bounds: its size, and a
// nesting depth that keeps the recursive work on it (writing it back, reading it as records)
// far from the stack's end.
inline constexpr std::size_t kJsonMaxBytes = std::size_t{16} << 20;
inline constexpr int kJsonMaxDepth = 256;

class JsonValue {
  public:
    // A null value.
    JsonValue();
    // Throws JsonError on text that is not one complete JSON value, holds bytes after it (also
    // after a NUL byte), names a member twice in one object, is nested deeper than
    // kJsonMaxDepth or is longer than kJsonMaxBytes.
    static JsonValue Parse(std::string_view text);

    bool isObject() const;
    bool isArray() const;
    // A number written without a fraction or exponent.
    bool isInteger() const;
    // "object", "array", "string", "number", "boolean" or "null".
    std::string typeName() const;

    // False also when this is not an object.
    bool has(std::string_view key) const;
    // Member of an object / element of an array; throws when missing or of the wrong kind.
    JsonValue operator[](std::string_view key) const;
    JsonValue at(std::size_t index) const;
    // doc[0] would otherwise read as a null key; elements go through at().
    JsonValue operator[](std::size_t) const = delete;
    // Elements of an array or members of an object; 0 for anything else.
    std::size_t size() const;
    // Member names of an object in document order.
    std::vector<std::string> keys() const;
    // Members of an object in document order, with their values (a member look-up by name
    // scans the object, so a reader of every member goes through this).
    std::vector<std::pair<std::string, JsonValue>> members() const;

    std::string asString() const;
    // Whole numbers within 32 bits only: 1.5 or 3e9 throw rather than being cut.
    int asInt() const;
    double asDouble() const;
    bool asBool() const;

    // Compact JSON text of this value.
    std::string Dump() const;
    // A string's own text; compact JSON for anything else.
    std::string textForm() const;

    // This value read as T: a field type, a record, or std::vector of those (nested freely).
    template <class T>
    T get() const;

    // Throws JsonError "json: <where> <problem>"; for readers built on top of this view.
    [[noreturn]] void Fail(const std::string& problem) const;

  private:
    JsonValue(std::shared_ptr<const void> node, std::string path);
    std::shared_ptr<const void> node_;
    std::string path_;
};

// A JSON object being written, members in the order they were first set. Values are set at a
// path of keys, outer first, each key used as it is; objects on the way are made as needed (a
// value in the way is replaced by an object). Setting n values costs O(n) in all.
class JsonObjectWriter {
  public:
    JsonObjectWriter();
    ~JsonObjectWriter();
    JsonObjectWriter(JsonObjectWriter&&) noexcept;
    JsonObjectWriter& operator=(JsonObjectWriter&&) noexcept;
    JsonObjectWriter(const JsonObjectWriter&) = delete;
    JsonObjectWriter& operator=(const JsonObjectWriter&) = delete;

    void Set(std::span<const std::string_view> path, long value);
    void Set(std::span<const std::string_view> path, double value);
    void Set(std::span<const std::string_view> path, bool value);
    void Set(std::span<const std::string_view> path, std::string_view value);
    void Set(std::span<const std::string_view> path, std::span<const double> numbers);
    void SetNull(std::span<const std::string_view> path);
    // An object at `path` (empty unless members are set in it); one already there is kept.
    void SetObject(std::span<const std::string_view> path);
    // Throws JsonError when a string is not valid UTF-8. Numbers that are not finite read null.
    std::string Dump(int indent) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Fills a record's fields from an object; used by the code SV_JSON_RECORD generates.
class JsonRecordReader {
  public:
    explicit JsonRecordReader(const JsonValue& object);
    void Field(const char* name, std::string& out);
    void Field(const char* name, int& out);
    void Field(const char* name, float& out);
    void Field(const char* name, double& out);
    void Field(const char* name, bool& out);

  private:
    const JsonValue& object_;
};

// Appends a record's fields as compact JSON members, in the order they are given.
class JsonRecordWriter {
  public:
    void Field(const char* name, const std::string& value);
    void Field(const char* name, int value);
    void Field(const char* name, float value);
    void Field(const char* name, double value);
    void Field(const char* name, bool value);
    std::string Finish();

  private:
    void Name(const char* name);
    std::string out_ = "{";
};

// Records derived from a declared record without declaring their own serialise as that base.
template <class T>
concept JsonRecord = requires(T& r, const T& c, JsonRecordReader& rd, JsonRecordWriter& wr) {
    SvJsonFields(r, rd);
    SvJsonFields(c, wr);
};

template <JsonRecord T>
T FromJson(const JsonValue& value) {
    if (!value.isObject()) value.Fail("is " + value.typeName() + ", expected an object");
    T record{};
    JsonRecordReader reader(value);
    SvJsonFields(record, reader);
    return record;
}

// Throws JsonError on text that is not JSON, not an object, or holds a member of the wrong type.
template <JsonRecord T>
T FromJson(std::string_view text) {
    return FromJson<T>(JsonValue::Parse(text));
}

template <JsonRecord T>
std::string ToJson(const T& record) {
    JsonRecordWriter writer;
    SvJsonFields(record, writer);
    return writer.Finish();
}

namespace json_detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
}  // namespace json_detail

template <class T>
T JsonValue::get() const {
    if constexpr (std::is_same_v<T, std::string>) {
        return asString();
    } else if constexpr (std::is_same_v<T, bool>) {
        return asBool();
    } else if constexpr (std::is_same_v<T, int>) {
        return asInt();
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
        return static_cast<T>(asDouble());
    } else if constexpr (json_detail::IsVector<T>::value) {
        if (!isArray()) Fail("is " + typeName() + ", expected an array");
        T out;
        out.reserve(size());
        for (std::size_t i = 0; i < size(); ++i)
            out.push_back(at(i).template get<typename T::value_type>());
        return out;
    } else {
        static_assert(JsonRecord<T>, "JsonValue::get: not a field type, vector or record");
        return FromJson<T>(*this);
    }
}

}  // namespace sv

// --- SV_JSON_RECORD: one visit per field, expanded by a recursive macro (C++20 __VA_OPT__) ---

#define SV_JSON_PARENS_ ()
#define SV_JSON_EXPAND_(...) SV_JSON_EXPAND4_(SV_JSON_EXPAND4_(SV_JSON_EXPAND4_(__VA_ARGS__)))
#define SV_JSON_EXPAND4_(...) SV_JSON_EXPAND3_(SV_JSON_EXPAND3_(SV_JSON_EXPAND3_(__VA_ARGS__)))
#define SV_JSON_EXPAND3_(...) SV_JSON_EXPAND2_(SV_JSON_EXPAND2_(SV_JSON_EXPAND2_(__VA_ARGS__)))
#define SV_JSON_EXPAND2_(...) SV_JSON_EXPAND1_(SV_JSON_EXPAND1_(SV_JSON_EXPAND1_(__VA_ARGS__)))
#define SV_JSON_EXPAND1_(...) __VA_ARGS__
#define SV_JSON_FOR_EACH_(macro, ...) \
    __VA_OPT__(SV_JSON_EXPAND_(SV_JSON_FOR_EACH_HELPER_(macro, __VA_ARGS__)))
#define SV_JSON_FOR_EACH_HELPER_(macro, first, ...) \
    macro(first) __VA_OPT__(SV_JSON_FOR_EACH_AGAIN_ SV_JSON_PARENS_(macro, __VA_ARGS__))
#define SV_JSON_FOR_EACH_AGAIN_() SV_JSON_FOR_EACH_HELPER_
#define SV_JSON_FIELD_(field) sv_visitor.Field(#field, sv_record.field);

#define SV_JSON_RECORD(Type, ...)                                                         \
    inline void SvJsonFields(Type& sv_record, ::sv::JsonRecordReader& sv_visitor) {       \
        (void)sv_record;                                                                  \
        (void)sv_visitor;                                                                 \
        SV_JSON_FOR_EACH_(SV_JSON_FIELD_, __VA_ARGS__)                                    \
    }                                                                                     \
    inline void SvJsonFields(const Type& sv_record, ::sv::JsonRecordWriter& sv_visitor) { \
        (void)sv_record;                                                                  \
        (void)sv_visitor;                                                                 \
        SV_JSON_FOR_EACH_(SV_JSON_FIELD_, __VA_ARGS__)                                    \
    }
