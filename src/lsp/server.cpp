// SPDX-License-Identifier: MIT
#include "lsp/server.hpp"

#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "core/diagnosis.hpp"
#include "core/text.hpp"
#include "lsp/framing.hpp"
#include "lsp/saved.hpp"

#ifndef KELVASH_VERSION
#define KELVASH_VERSION "unknown"
#endif

namespace kelvash::lsp {

namespace {

// The error codes of JSON-RPC and of the protocol.
constexpr int PARSE_ERROR = -32700;
constexpr int INVALID_REQUEST = -32600;
constexpr int METHOD_NOT_FOUND = -32601;
constexpr int INVALID_PARAMS = -32602;
constexpr int SERVER_NOT_INITIALIZED = -32002;

constexpr int KEYWORD_LENGTH = 8;

// One entry on standard error. A client's bytes in it (a header line, a
// method's name, a URI) have each control byte written as \xHH, so that
// the entry is one line and shows nothing but what it says.
void log_line(std::string_view text)
{
    std::string shown = "kelvash-check --lsp: ";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(byte));
            shown += escape;
        } else {
            shown += c;
        }
    }
    shown += '\n';
    std::fwrite(shown.data(), 1, shown.size(), stderr);
}

// A member of an object, or null when the object has none (or is none).
const Json& member(const Json& object, const char* name)
{
    static const Json none;
    if (!object.is_object()) {
        return none;
    }
    const auto found = object.find(name);
    return found == object.end() ? none : *found;
}

// An integer as an int: one past an int's range is its nearest end (a line
// past the last is still past it), one of another kind 0.
int integer(const Json& value)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number > INT_MAX ? INT_MAX : static_cast<int>(number);
    }
    if (!value.is_number_integer()) {
        return 0;
    }
    const auto number = value.get<std::int64_t>();
    return number > INT_MAX ? INT_MAX : (number < INT_MIN ? INT_MIN : static_cast<int>(number));
}

// Whether `body` nests arrays and objects more than `most` deep. Brackets
// in strings are no nesting; the JSON itself is checked when parsed.
bool nested_deeper(std::string_view body, int most)
{
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (in_string) {
            if (c == '\\') {
                i += 1;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            depth += 1;
            if (depth > most) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            depth -= 1;
        }
    }
    return false;
}

// The bytes a reading holds beside the document's text.
std::size_t cost_of(const Reading& reading)
{
    std::size_t cost = sizeof reading + reading.text.size() +
                       reading.start_of.size() * sizeof(int) +
                       reading.steps.size() * sizeof(ScanStep);
    for (const Diagnosis& diagnosis : reading.diagnoses) {
        cost += sizeof diagnosis + diagnosis.message.size() + diagnosis.hint.size();
        for (const Fix& fix : diagnosis.fixes) {
            cost += sizeof fix + fix.title.size();
            for (const Edit& edit : fix.edits) {
                cost += sizeof edit + edit.insert.size();
            }
        }
    }
    return cost;
}

Position position_from(const Json& value)
{
    return {integer(member(value, "line")), integer(member(value, "character"))};
}

// The last part of a URI's path, its %XX decoded: the file's own name.
std::string name_of(std::string_view uri)
{
    const std::size_t slash = uri.rfind('/');
    std::string name =
        percent_decoded(slash == std::string_view::npos ? uri : uri.substr(slash + 1));
    return name.empty() ? std::string("tf.txt") : name;
}

std::string plural(int n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Why the terminator check failed, as the page says it.
std::string terminator_reason(std::string_view text, int length)
{
    const auto last = static_cast<unsigned char>(text[static_cast<std::size_t>(length - 1)]);
    if (last != '\n') {
        return "the last character is not ;";
    }
    return length >= 2 && text[static_cast<std::size_t>(length - 2)] == ';'
               ? "the last character is a line feed; it has to be ;"
               : "the last character is a line feed, not ;";
}

// What the keyword test made of the character at `at`.
std::string keyword_words(const Reading& reading, int at, unsigned char byte)
{
    const RunOutcome& outcome = reading.outcome;
    const std::string letter = "letter " + std::to_string(at + 1) + " of printcal";
    if (!outcome.keyword_missing) {
        return describe_byte(byte) + " at position " + std::to_string(at) + " is " + letter +
               ": the keyword test passes, the first " +
               plural(reading.outcome.keyword_matched, "character", "characters") +
               " of the text match printcal.";
    }
    const int differs = outcome.keyword_at.position;
    if (at < differs) {
        return describe_byte(byte) + " at position " + std::to_string(at) + " matches " + letter +
               ".";
    }
    if (at == differs) {
        return "The keyword test fails here: " + describe_byte(byte) + " at position " +
               std::to_string(at) + " is where '" + std::string(1, "printcal"[at]) +
               "' of printcal belongs, so the statement is rejected and nothing is scanned.";
    }
    return {};
}

// What the scan's step made of the character at `at`, as the page's stepper says it.
std::string step_words(const Reading& reading, int at)
{
    const int n = static_cast<int>(reading.steps.size());
    for (int k = 1; k <= n; ++k) {
        const ScanStep& step = reading.steps[static_cast<std::size_t>(k - 1)];
        if (step.position != at) {
            continue;
        }
        std::string text = "Step " + std::to_string(k) + " of " + std::to_string(n) + ": " +
                           describe_byte(step.byte) + " at position " + std::to_string(at) + " ";
        if (checkdigit(step.byte) != 0) {
            text += "is a digit: its place value " + std::to_string(step.value) +
                    " goes into slot " + std::to_string(step.slot) +
                    (step.wrapped ? ", wrapped at 32 bits." : ".");
        } else if (__checkoperate(step.byte) != 0) {
            text += "is an operator, not a number: it adds nothing.";
        } else {
            text += "is not a digit: it adds nothing.";
        }
        if (k == n) {
            text += reading.outcome.stop == Stop::line_feed
                        ? " The scan ends at this line feed."
                        : " The scan ends here, at the first character.";
        }
        return text;
    }
    if (reading.outcome.scanned && at < reading.outcome.stop_position) {
        return "Not scanned: the scan stops at the last line feed, position " +
               std::to_string(reading.outcome.stop_position) + ".";
    }
    return {};
}

void add_sentence(std::string& text, const std::string& sentence)
{
    if (sentence.empty()) {
        return;
    }
    if (!text.empty()) {
        text += "\n\n";
    }
    text += sentence;
}

std::string hover_words(const Reading& reading, int at, unsigned char byte)
{
    const RunOutcome& outcome = reading.outcome;
    if (outcome.cannot_open || outcome.cannot_read) {
        // Nothing was read, and not for its length: the diagnostic says why.
        return describe_byte(byte) + " at position " + std::to_string(at) +
               " is not read: the run could not read the text.";
    }
    if (at >= outcome.loaded) {
        return describe_byte(byte) + " at position " + std::to_string(at) +
               " is not read: at most 99 characters are.";
    }
    if (outcome.too_long) {
        // Such a run stops at the load: there is no text length to speak of.
        return describe_byte(byte) + " at position " + std::to_string(at) +
               " is read, but the statement is longer than 99 characters: it is refused before "
               "any test.";
    }
    if (at >= outcome.length) {
        return describe_byte(byte) + " at position " + std::to_string(at) +
               " is not part of the text: a NUL byte at position " +
               std::to_string(outcome.length) + " ends it.";
    }
    std::string words;
    if (at < KEYWORD_LENGTH) {
        add_sentence(words, keyword_words(reading, at, byte));
    }
    add_sentence(words, step_words(reading, at));
    if (at == outcome.length - 1 && !outcome.keyword_missing) {
        add_sentence(words,
                     outcome.terminator_missing
                         ? "The terminator check fails: " +
                               terminator_reason(reading.text, outcome.length) + "."
                         : std::string("The terminator check passes: the last character is ;."));
        if (outcome.accepted) {
            add_sentence(words, "results: " + std::to_string(outcome.total));
        }
    }
    if (words.empty()) {
        words = describe_byte(byte) + " at position " + std::to_string(at) + ".";
    }
    return words;
}

}  // namespace

// ---------------------------------------------------------------- messages

void Server::send(const Json& message)
{
    const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (!write_failed_ && !write_message(out_, body)) {
        write_failed_ = true;
        log_line(std::string("cannot write to the client: ") + std::strerror(errno));
    }
}

void Server::reply(const Json& id, Json result)
{
    send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Server::error(const Json& id, int code, std::string_view message)
{
    send({{"jsonrpc", "2.0"},
          {"id", id},
          {"error", {{"code", code}, {"message", std::string(message)}}}});
}

void Server::malformed(std::string_view problem)
{
    log_line(problem);
    error(nullptr, PARSE_ERROR, problem);
}

bool Server::handle(std::string_view body)
{
    if (nested_deeper(body, MAX_NESTING)) {
        const std::string problem =
            "a message nested more than " + std::to_string(MAX_NESTING) + " deep";
        log_line(problem);
        error(nullptr, INVALID_REQUEST, problem);
        return true;
    }
    const Json message = Json::parse(body, nullptr, false);
    if (message.is_discarded()) {
        malformed("a body that is not JSON");
        return true;
    }
    const Json& id = member(message, "id");
    const Json& method = member(message, "method");
    const bool has_id = message.is_object() && message.contains("id");
    // JSON-RPC's ids: an answer repeats one, so only these are taken.
    const bool id_usable = id.is_string() || id.is_number() || id.is_null();
    if (!method.is_string()) {
        // A response to the server, which asks nothing, is dropped.
        if (!message.is_object() ||
            !(has_id && (message.contains("result") || message.contains("error")))) {
            log_line("a message that is neither a request nor a notification");
            error(id_usable ? id : Json(nullptr), INVALID_REQUEST,
                  "a message needs a method, or must be a response");
        }
        return true;
    }
    if (!id_usable) {
        log_line("an id that is not a string, a number or null");
        error(nullptr, INVALID_REQUEST, "an id must be a string, a number or null");
        return true;
    }
    const std::string name = method.get<std::string>();
    const Json& params = member(message, "params");
    try {
        if (has_id) {
            request(id, name, params);
        } else if (name == "exit") {
            return false;
        } else {
            notification(name, params);
        }
    } catch (const std::exception& problem) {
        log_line(name + ": " + problem.what());
        if (has_id) {
            error(id, INVALID_PARAMS, problem.what());
        }
    }
    return true;
}

void Server::request(const Json& id, std::string_view method, const Json& params)
{
    if (method == "initialize") {
        if (initialized_) {
            error(id, INVALID_REQUEST, "initialize was already asked");
            return;
        }
        reply(id, initialize(params));
        initialized_ = true;
        return;
    }
    if (!initialized_) {
        error(id, SERVER_NOT_INITIALIZED, "the server is not initialized");
        return;
    }
    if (shutdown_) {
        error(id, INVALID_REQUEST, "the server is shutting down");
        return;
    }
    if (method == "shutdown") {
        shutdown_ = true;
        reply(id, nullptr);
    } else if (method == "textDocument/codeAction") {
        reply(id, code_actions(params));
    } else if (method == "textDocument/hover") {
        reply(id, hover(params));
    } else if (method == "textDocument/inlayHint") {
        reply(id, inlay_hints(params));
    } else if (method == "textDocument/formatting") {
        reply(id, formatting(params));
    } else {
        error(id, METHOD_NOT_FOUND, "no method " + std::string(method));
    }
}

void Server::notification(std::string_view method, const Json& params)
{
    if (!initialized_ || shutdown_) {
        return;
    }
    if (method == "textDocument/didOpen") {
        open(params);
    } else if (method == "textDocument/didChange") {
        change(params);
    } else if (method == "textDocument/didSave") {
        save(params);
    } else if (method == "textDocument/didClose") {
        close(params);
    }
    // Other notifications ($/cancelRequest, initialized, ...) need nothing.
}

// ---------------------------------------------------------------- methods

Json Server::initialize(const Json& params)
{
    const Json& offered =
        member(member(member(params, "capabilities"), "general"), "positionEncodings");
    encoding_ = Encoding::utf16;
    if (offered.is_array()) {
        for (const Json& name : offered) {
            if (name == "utf-8") {
                encoding_ = Encoding::utf8;
            }
        }
    }
    Json capabilities = {
        {"positionEncoding", encoding_ == Encoding::utf8 ? "utf-8" : "utf-16"},
        {"textDocumentSync",
         {{"openClose", true}, {"change", 1}, {"save", {{"includeText", true}}}}},
        {"hoverProvider", true},
        {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
        {"inlayHintProvider", true},
        {"documentFormattingProvider", true},
    };
    return {{"capabilities", capabilities}, {"serverInfo", {{"name", "kelvash-check"}}}};
}

Server::Document* Server::document_of(const Json& params)
{
    const Json& uri = member(member(params, "textDocument"), "uri");
    if (!uri.is_string()) {
        return nullptr;
    }
    const auto found = documents_.find(uri.get<std::string>());
    return found == documents_.end() || !found->second.held ? nullptr : &found->second;
}

void Server::note_version(Document& document, const Json& version)
{
    // Published as given, whatever its size: the client matches it with its own.
    document.version = {};
    if (version.is_number_unsigned() && version.get<std::uint64_t>() > INT64_MAX) {
        document.version = {true, true, 0, version.get<std::uint64_t>()};
    } else if (version.is_number_integer()) {
        document.version = {true, false, version.get<std::int64_t>(), 0};
    }
}

void Server::add_version(Json& params, const Document& document)
{
    const Version& version = document.version;
    if (version.given) {
        params["version"] = version.past_signed ? Json(version.above) : Json(version.number);
    }
}

void Server::count(Document& document, std::size_t cost)
{
    held_ = held_ - document.cost + cost;
    document.cost = cost;
}

std::size_t Server::base_cost(const std::string& uri, const Document& document)
{
    return sizeof document + uri.size() + document.name.size();
}

bool Server::fits(const std::string& uri, const Document& document, std::size_t size) const
{
    // What it held before is counted no more.
    const std::size_t others = held_ - document.cost;
    const std::size_t cost = base_cost(uri, document) + size;
    return cost <= most_held_ && others <= most_held_ - cost;
}

void Server::keep(const std::string& uri, Document& document)
{
    if (document.held) {
        // A text that shrank gives back what it no longer needs: it takes at
        // most about twice its size.
        if (document.text.capacity() / 2 > document.text.size() + 4096) {
            document.text.shrink_to_fit();
        }
        document.reading = read_buffer(document.text, document.name);
        const std::size_t cost = document.text.size() + cost_of(document.reading);
        if (fits(uri, document, cost)) {
            count(document, base_cost(uri, document) + cost);
            publish(uri, document);
            return;
        }
        refuse(uri, document, document.text.size());
    }
    // Its URI is kept, so that a whole new text that fits is taken again,
    // when even that fits.
    if (fits(uri, document, 0)) {
        count(document, base_cost(uri, document));
    } else {
        count(document, 0);
        documents_.erase(uri);
    }
}

void Server::refuse(const std::string& uri, Document& document, std::size_t size)
{
    const std::string problem = "the document is not checked: with its " + std::to_string(size) +
                                " bytes the documents open would take more than the " +
                                std::to_string(most_held_) +
                                " bytes the server holds; close some, or make it smaller";
    log_line(uri + ": " + problem);
    Json params = {
        {"uri", uri},
        {"diagnostics",
         {{{"range",
            {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}}},
           {"severity", 2},
           {"code", "not-checked"},
           {"source", "kelvash"},
           {"message", problem}}}}};
    add_version(params, document);
    send({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", std::move(params)}});
    document.held = false;
    std::string().swap(document.text);
    document.reading = Reading();
}

void Server::open(const Json& params)
{
    const Json& item = member(params, "textDocument");
    const Json& uri = member(item, "uri");
    const Json& text = member(item, "text");
    if (!uri.is_string() || !text.is_string()) {
        log_line("didOpen without a document's uri and text");
        return;
    }
    const std::string key = uri.get<std::string>();
    Document& document = documents_[key];
    document.name = name_of(key);
    note_version(document, member(item, "version"));
    take(key, document, text.get<std::string>());
    keep(key, document);
}

void Server::take(const std::string& uri, Document& document, std::string text)
{
    if (fits(uri, document, text.size())) {
        document.text = std::move(text);
        document.held = true;
    } else {
        refuse(uri, document, text.size());
    }
}

void Server::change(const Json& params)
{
    const Json& uri = member(member(params, "textDocument"), "uri");
    const auto found = uri.is_string() ? documents_.find(uri.get<std::string>()) : documents_.end();
    const Json& changes = member(params, "contentChanges");
    if (found == documents_.end() || !changes.is_array()) {
        log_line("didChange of a document that is not open");
        return;
    }
    const std::string key = found->first;
    Document& document = found->second;
    note_version(document, member(member(params, "textDocument"), "version"));
    const bool was_held = document.held;
    for (const Json& change : changes) {
        const Json& text = member(change, "text");
        const Json& range = member(change, "range");
        // An edit of a text not kept cannot be made; a whole new text can.
        if (!text.is_string() || (range.is_object() && !document.held)) {
            continue;
        }
        const auto& given = text.get_ref<const std::string&>();
        std::size_t start = 0;
        std::size_t end = document.text.size();
        if (range.is_object()) {
            start = static_cast<std::size_t>(
                offset_of(document.text, position_from(member(range, "start")), encoding_));
            end = static_cast<std::size_t>(
                offset_of(document.text, position_from(member(range, "end")), encoding_));
            end = end < start ? start : end;
        }
        const std::size_t size = document.text.size() - (end - start) + given.size();
        if (!fits(key, document, size)) {
            refuse(key, document, size);
        } else if (range.is_object()) {
            document.text.replace(start, end - start, given);
        } else {
            document.text = given;
            document.held = true;
        }
    }
    if (!was_held && !document.held) {
        log_line("didChange of a document refused for its size, with no whole new text");
    }
    keep(key, document);
}

void Server::save(const Json& params)
{
    const Json& uri = member(member(params, "textDocument"), "uri");
    const auto found = uri.is_string() ? documents_.find(uri.get<std::string>()) : documents_.end();
    if (found == documents_.end()) {
        log_line("didSave of a document that is not open");
        return;
    }
    const std::string key = found->first;
    Document& document = found->second;
    // What is saved can differ from the last change: Neovim's 'endofline'
    // is no part of its text, and setting it sends no change.
    const Json& text = member(params, "text");
    if (text.is_string()) {
        take(key, document, text.get<std::string>());
    } else if (!take_saved(key, document)) {
        return;
    }
    keep(key, document);
}

bool Server::take_saved(const std::string& uri, Document& document)
{
    std::string path;
    std::string problem = "its URI names no local file";
    if (local_path(uri, path)) {
        const Found found = look_at(path.c_str(), nullptr);
        if (found.kind == Found::Kind::missing) {
            problem = std::strerror(found.error);
        } else if (found.kind != Found::Kind::regular) {
            problem = "it is not a regular file";
        } else if (found.size > SIZE_MAX ||
                   !fits(uri, document, static_cast<std::size_t>(found.size))) {
            // Refused unread, as a text that size from the client would be.
            refuse(uri, document,
                   found.size > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(found.size));
            return true;
        } else {
            std::string text;
            if (read_saved(path, found, static_cast<std::size_t>(found.size), text, problem)) {
                take(uri, document, std::move(text));
                return true;
            }
        }
    }
    log_line(uri + ": the saved file is not read: " + problem);
    return false;
}

void Server::close(const Json& params)
{
    const Json& uri = member(member(params, "textDocument"), "uri");
    if (!uri.is_string()) {
        return;
    }
    const auto found = documents_.find(uri.get<std::string>());
    if (found != documents_.end()) {
        count(found->second, 0);
        documents_.erase(found);
    }
    send({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}});
}

Json Server::range(const Document& document, int start, int end) const
{
    const auto to_json = [](Position at) {
        return Json{{"line", at.line}, {"character", at.character}};
    };
    return {{"start", to_json(position_of(document.text, start, encoding_))},
            {"end", to_json(position_of(document.text, end, encoding_))}};
}

Server::Span Server::span_of(const Document& document, const Diagnosis& diagnosis)
{
    const Reading& reading = document.reading;
    const int size = reading.size;
    int start = 0;
    if (diagnosis.placed) {
        start = diagnosis.place.position < size ? diagnosis.place.position : size;
    }
    // The bytes its fix takes away around there, when it does (a CR LF, the
    // text after the ';'); else the one character.
    int end = start < size ? start + 1 : size;
    if (!diagnosis.fixes.empty()) {
        for (const Edit& edit : diagnosis.fixes.front().edits) {
            if (edit.start <= start && edit.end > start) {
                start = edit.start;
                end = edit.end < size ? edit.end : size;
            }
        }
    }
    return {reading.document_offset(document.text, start),
            reading.document_offset(document.text, end)};
}

Json Server::diagnostic(const Document& document, const Diagnosis& diagnosis) const
{
    std::string message = diagnosis.message;
    if (!diagnosis.hint.empty()) {
        message += "\nhint: " + diagnosis.hint;
    }
    const Span span = span_of(document, diagnosis);
    return {{"range", range(document, span.start, span.end)},
            {"severity", 1},
            {"code", diagnosis.code},
            {"source", "kelvash"},
            {"message", message}};
}

void Server::publish(const std::string& uri, const Document& document)
{
    Json diagnostics = Json::array();
    for (const Diagnosis& diagnosis : document.reading.diagnoses) {
        diagnostics.push_back(diagnostic(document, diagnosis));
    }
    Json params = {{"uri", uri}, {"diagnostics", std::move(diagnostics)}};
    add_version(params, document);
    send({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", std::move(params)}});
}

Json Server::text_edits(const Document& document, const Fix& fix) const
{
    Json edits = Json::array();
    for (const Edit& edit : fix.edits) {
        const int start = document.reading.document_offset(document.text, edit.start);
        const int end = document.reading.document_offset(document.text, edit.end);
        edits.push_back({{"range", range(document, start, end)}, {"newText", edit.insert}});
    }
    return edits;
}

Json Server::code_actions(const Json& params)
{
    Json actions = Json::array();
    const Document* document = document_of(params);
    if (document == nullptr) {
        return actions;
    }
    const Json& asked = member(params, "range");
    const int from = offset_of(document->text, position_from(member(asked, "start")), encoding_);
    const int to = offset_of(document->text, position_from(member(asked, "end")), encoding_);
    const Json& uri = member(member(params, "textDocument"), "uri");
    const int first_line = position_of(document->text, from, encoding_).line;
    const int last_line = position_of(document->text, to, encoding_).line;
    // The edits of a fix that the range asked touches, each a fix alone.
    const auto asked_at = [&](const Fix& fix) {
        std::vector<Fix> touched;
        if (fix.one_title.empty() || fix.edits.size() < 2) {
            return touched;
        }
        for (const Edit& edit : fix.edits) {
            if (from < document->reading.document_offset(document->text, edit.end) &&
                to >= document->reading.document_offset(document->text, edit.start)) {
                touched.push_back({fix.one_title, {edit}, {}});
            }
        }
        return touched;
    };
    for (const Diagnosis& diagnosis : document->reading.diagnoses) {
        std::vector<Fix> fixes;
        for (const Fix& fix : diagnosis.fixes) {
            fixes.push_back(fix);
            const std::vector<Fix> touched = asked_at(fix);
            fixes.insert(fixes.end(), touched.begin(), touched.end());
        }
        // A client asks at the cursor: a fault on the cursor's line is the
        // one the learner means, wherever on the line it is; and so is one
        // whose fix mends a slip at the cursor (a NUL of several).
        const Span span = span_of(*document, diagnosis);
        const int line = position_of(document->text, span.start, encoding_).line;
        if ((from > span.end || to < span.start) && (line < first_line || line > last_line) &&
            fixes.size() == diagnosis.fixes.size()) {
            continue;
        }
        bool first = true;
        for (const Fix& fix : fixes) {
            Json changes = Json::object();
            changes[uri.get<std::string>()] = text_edits(*document, fix);
            actions.push_back({{"title", fix.title},
                               {"kind", "quickfix"},
                               {"diagnostics", {diagnostic(*document, diagnosis)}},
                               {"isPreferred", first},
                               {"edit", {{"changes", std::move(changes)}}}});
            first = false;
        }
    }
    return actions;
}

Json Server::hover(const Json& params)
{
    const Document* document = document_of(params);
    if (document == nullptr) {
        return nullptr;
    }
    const int offset =
        offset_of(document->text, position_from(member(params, "position")), encoding_);
    if (offset >= static_cast<int>(document->text.size())) {
        return nullptr;
    }
    const Reading& reading = document->reading;
    const int at = reading.run_position(document->text, offset);
    std::string words = "Not read: a Ctrl-Z ends the file as Windows reads it.";
    int start = offset;
    int end = offset + 1;
    if (at >= 0) {
        words = hover_words(reading, at, reading.byte_at(document->text, at));
        start = reading.document_offset(document->text, at);
        end = reading.document_offset(document->text, at + 1);
    }
    return {{"contents", {{"kind", "plaintext"}, {"value", words}}},
            {"range", range(*document, start, end)}};
}

Json Server::inlay_hints(const Json& params)
{
    Json hints = Json::array();
    const Document* document = document_of(params);
    if (document == nullptr) {
        return hints;
    }
    for (const ScanStep& step : document->reading.steps) {
        if (checkdigit(step.byte) == 0) {
            continue;
        }
        const Position after = position_of(
            document->text, document->reading.document_offset(document->text, step.position + 1),
            encoding_);
        // Appended rather than "=" + ..., which GCC 12 wrongly warns of.
        std::string label = "=";
        label += std::to_string(step.value);
        hints.push_back({{"position", {{"line", after.line}, {"character", after.character}}},
                         {"label", label},
                         {"tooltip", "place value " + std::to_string(step.value) + " into slot " +
                                         std::to_string(step.slot)}});
    }
    return hints;
}

Json Server::formatting(const Json& params)
{
    const Document* document = document_of(params);
    if (document == nullptr) {
        return Json::array();
    }
    for (const Diagnosis& diagnosis : document->reading.diagnoses) {
        if (std::string_view(diagnosis.code).substr(0, 6) == "final-" && !diagnosis.fixes.empty()) {
            return text_edits(*document, diagnosis.fixes.front());
        }
    }
    return Json::array();
}

// ---------------------------------------------------------------- the loop

int serve()
{
#ifdef _WIN32
    // The frames count bytes: no CR LF translation either way.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    Server server(stdout);
    MessageReader reader(stdin);
    std::string body;
    std::string problem;
    for (;;) {
        const Frame frame = reader.next(body, problem);
        if (frame == Frame::end) {
            if (!problem.empty()) {
                log_line(problem);
            }
            break;
        }
        if (frame == Frame::malformed) {
            server.malformed(problem);
        } else if (!server.handle(body)) {
            break;
        }
    }
    return server.write_failed() ? 1 : server.status();
}

}  // namespace kelvash::lsp
