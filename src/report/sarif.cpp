// SPDX-License-Identifier: MIT
#include "report/sarif.hpp"

#include <algorithm>
#include <cstddef>
#include <tuple>

#include "core/record.hpp"
#include "report/json_writer.hpp"

namespace kelvash {

namespace {

// The longest result is a message and hint naming a long path twice, and a
// fix of the whole file (a UTF-16 file's 100 bytes in base64).
char buffer[1 << 17];

bool kept_in_uri(unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
           byte == '~' || byte == '/';
}

void percent_encoded(std::string_view bytes, std::string& into)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (kept_in_uri(byte)) {
            into.push_back(c);
        } else {
            into.push_back('%');
            into.push_back(hex[byte >> 4U]);
            into.push_back(hex[byte & 0xFU]);
        }
    }
}

// A message string of SARIF holds its own placeholders, "{0}": a brace of
// the text is written twice.
std::string braces_doubled(std::string_view text)
{
    std::string doubled;
    for (const char c : text) {
        doubled.push_back(c);
        if (c == '{' || c == '}') {
            doubled.push_back(c);
        }
    }
    return doubled;
}

void message(JsonWriter& json, std::string_view name, std::string_view text)
{
    json.key(name);
    json.begin_object();
    json.key("text");
    json.text_value(braces_doubled(text));
    json.end_object();
}

// A rule speaks of every file: the words that a diagnosis fills in from its
// file are said in general, and a command made for the file is left out.
struct General {
    std::string_view name;
    std::string_view words;
};
constexpr General GENERAL_WORDS[] = {
    {"what", "cannot open or read"},
    {"error", "the system's reason"},
    {"file", "tf.txt"},
    {"found", "the character found"},
    {"wanted", "the keyword's letter"},
    {"place", "the line and column given"},
    {"nul", "the line and column given"},
    {"sibling", "beside it"},
    {"typed", "what was typed"},
    {"after", "text"},
    {"expected", "N"},
    {"got", "another verdict"},
    {"chmod", " read it"},
    {"write", ""},
    {"rename", ""},
};

}  // namespace

std::string in_general(std::string_view text)
{
    std::string said;
    std::size_t from = 0;
    for (std::size_t open = text.find('{'); open != std::string_view::npos;
         open = text.find('{', from)) {
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos) {
            break;
        }
        said.append(text.substr(from, open - from));
        const std::string_view name = text.substr(open + 1, close - open - 1);
        for (const General& general : GENERAL_WORDS) {
            if (general.name == name) {
                said += general.words;
            }
        }
        from = close + 1;
    }
    said.append(text.substr(from));
    return said;
}

namespace {

void rule(JsonWriter& json, const FaultInfo& info)
{
    const std::string short_text = in_general(info.message);
    const std::string help = *info.hint != '\0' ? in_general(info.hint) : short_text;
    json.begin_object();
    json.field("id", info.code);
    message(json, "shortDescription", short_text);
    message(json, "fullDescription", *info.hint != '\0' ? short_text + "; " + help : short_text);
    message(json, "help", help);
    json.key("defaultConfiguration");
    json.begin_object();
    json.field("level", "error");
    json.end_object();
    json.end_object();
}

void location(JsonWriter& json, const std::string& uri)
{
    json.key("artifactLocation");
    json.begin_object();
    json.field("uri", std::string_view(uri));
    json.end_object();
}

void fixes(JsonWriter& json, const std::vector<Fix>& fixes, const std::string& uri)
{
    json.key("fixes");
    json.begin_array();
    for (const Fix& fix : fixes) {
        json.begin_object();
        message(json, "description", fix.title);
        json.key("artifactChanges");
        json.begin_array();
        json.begin_object();
        location(json, uri);
        json.key("replacements");
        json.begin_array();
        for (const Edit& edit : fix.edits) {
            json.begin_object();
            json.key("deletedRegion");
            json.begin_object();
            json.field("byteOffset", edit.start);
            json.field("byteLength", edit.end - edit.start);
            json.end_object();
            json.key("insertedContent");
            json.begin_object();
            // Text is written in the run's encoding, UTF-8: other bytes can
            // only be given as they are.
            if (valid_utf8(edit.insert)) {
                json.field("text", std::string_view(edit.insert));
            } else {
                json.key("binary");
                json.base64_value(edit.insert);
            }
            json.end_object();
            json.end_object();
        }
        json.end_array();
        json.end_object();
        json.end_array();
        json.end_object();
    }
    json.end_array();
}

}  // namespace

std::string path_uri(std::string_view path)
{
    std::string slashed(path);
#ifdef _WIN32
    for (char& c : slashed) {
        c = c == '\\' ? '/' : c;
    }
    // C:/folder, not C:folder, which is relative to the drive's own folder.
    const bool drive = slashed.size() >= 3 && slashed[1] == ':' && slashed[2] == '/';
#else
    const bool drive = false;
#endif
    std::string uri;
    std::string_view rest = slashed;
    if (drive) {
        // file:///C:/folder/tf.txt: the drive's colon is the path's own.
        uri = "file:///";
        uri += slashed.substr(0, 2);
        rest.remove_prefix(2);
    } else if (slashed.starts_with("/")) {
        uri = "file://";
    }
    percent_encoded(rest, uri);
    return uri;
}

int utf16_column(std::string_view bytes, const Place& place)
{
    const auto end = std::min(static_cast<std::size_t>(place.position), bytes.size());
    const auto start = static_cast<std::size_t>(std::max(place.position - (place.column - 1), 0));
    int column = 1;
    // A place inside a character is that character's column.
    for (std::size_t i = start; i < end;) {
        const Utf8Start here = utf8_start(bytes, i);
        const bool whole = here.fitting == here.length;
        const std::size_t length = whole ? here.length : std::max<std::size_t>(here.fitting, 1);
        if (i + length > end) {
            break;
        }
        column += whole && length == 4 ? 2 : 1;
        i += length;
    }
    return column;
}

namespace {

// The members of a result after its rule, and the '}' that ends it; empty
// when they do not fit. `whole`: with the hint and the fixes.
std::string_view result_members(const Diagnosis& d, bool whole, const std::string& uri,
                                const Place* place, const std::string& bytes)
{
    JsonWriter json{buffer};
    json.begin_object();
    json.field("level", "error");
    message(json, "message",
            !whole || d.hint.empty() ? d.message : d.message + "\nhint: " + d.hint);
    json.key("locations");
    json.begin_array();
    json.begin_object();
    json.key("physicalLocation");
    json.begin_object();
    location(json, uri);
    json.key("region");
    json.begin_object();
    // A file that cannot be used is told at its start, as the other
    // reports tell it.
    json.field("startLine", place != nullptr ? place->line : 1);
    json.field("startColumn", place != nullptr ? utf16_column(bytes, *place) : 1);
    if (place != nullptr) {
        json.field("byteOffset", place->position);
    }
    json.end_object();
    json.end_object();
    json.end_object();
    json.end_array();
    if (whole && !d.fixes.empty()) {
        fixes(json, d.fixes, uri);
    }
    json.end_object();
    return json.failed() ? std::string_view{} : json.text().substr(1);
}

}  // namespace

void SarifLog::add_result(const Diagnosis& d, const std::string& uri, const Place* place,
                          const std::string& bytes)
{
    used_[static_cast<std::size_t>(d.fault)] = true;
    std::string_view members = result_members(d, true, uri, place, bytes);
    // Only a path near the system's limit, named in a long hint, could make
    // it too long: the result is then told without its hint and fixes.
    if (members.empty()) {
        members = result_members(d, false, uri, place, bytes);
    }
    results_.push_back({d.fault, std::string(members)});
}

void SarifLog::add(const Checked& checked)
{
    const RunRecord& record = finish_record();
    const std::string bytes = loaded_bytes(record);
    const std::string uri = path_uri(checked.shown);
    for (const Diagnosis& d : told_diagnoses(checked, record)) {
        add_result(d, uri, d.placed ? &d.place : nullptr, bytes);
    }
    Diagnosis expectation;
    if (unmet(checked, record, expectation)) {
        add_result(expectation, uri, nullptr, bytes);
    }
}

void SarifLog::write(std::string_view version, std::string& into) const
{
    JsonWriter json{buffer};
    json.begin_object();
    json.field("$schema", "https://json.schemastore.org/sarif-2.1.0.json");
    json.field("version", "2.1.0");
    json.key("runs");
    json.begin_array();
    json.begin_object();
    json.key("tool");
    json.begin_object();
    json.key("driver");
    json.begin_object();
    json.field("name", "kelvash-check");
    json.field("version", version);
    json.key("rules");
    json.begin_array();
    std::array<int, std::tuple_size_v<decltype(used_)>> index{};
    int rules = 0;
    for (const FaultInfo& info : fault_table()) {
        if (used_[static_cast<std::size_t>(info.fault)]) {
            index[static_cast<std::size_t>(info.fault)] = rules++;
            rule(json, info);
        }
    }
    json.end_array();
    json.end_object();
    json.end_object();
    json.field("columnKind", "utf16CodeUnits");
    json.field("defaultEncoding", "utf-8");
    json.key("results");
    json.begin_array();
    json.end_array();
    json.end_object();
    json.end_array();
    json.end_object();
    // The results, made as their inputs were checked, go in the array left
    // empty: the rules, which they name by index, are known only now.
    const std::string_view whole = json.text();
    const std::size_t results_end = whole.rfind(']', whole.size() - 3);
    into.append(whole.substr(0, results_end));
    for (std::size_t i = 0; i < results_.size(); ++i) {
        const Result& result = results_[i];
        into += i == 0 ? "{\"ruleId\":\"" : ",{\"ruleId\":\"";
        into += fault_info(result.fault).code;
        into += "\",\"ruleIndex\":";
        into += std::to_string(index[static_cast<std::size_t>(result.fault)]);
        into += ',';
        into += result.rest;
    }
    into.append(whole.substr(results_end));
    into += '\n';
}

}  // namespace kelvash
