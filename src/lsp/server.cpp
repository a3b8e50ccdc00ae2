// SPDX-License-Identifier: MIT
#include "lsp/server.hpp"

#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "core/diagnosis.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "lsp/framing.hpp"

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

void log_line(std::string_view text)
{
    std::fputs("kelvash-check --lsp: ", stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputs("\n", stderr);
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

int integer(const Json& value)
{
    return value.is_number_integer() ? value.get<int>() : 0;
}

Position position_from(const Json& value)
{
    return {integer(member(value, "line")), integer(member(value, "character"))};
}

// The last part of a URI's path, its %XX decoded: the file's own name.
std::string name_of(std::string_view uri)
{
    const std::size_t slash = uri.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? uri : uri.substr(slash + 1);
    std::string name;
    for (std::size_t i = 0; i < last.size(); ++i) {
        if (last[i] == '%' && i + 2 < last.size() && hex_value(last[i + 1]) >= 0 &&
            hex_value(last[i + 2]) >= 0) {
            name.push_back(static_cast<char>(hex_value(last[i + 1]) * 16 + hex_value(last[i + 2])));
            i += 2;
        } else {
            name.push_back(last[i]);
        }
    }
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

std::string hover_words(std::string_view text, const Reading& reading, int at)
{
    const RunOutcome& outcome = reading.outcome;
    const auto byte = static_cast<unsigned char>(text[static_cast<std::size_t>(at)]);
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
        add_sentence(
            words,
            outcome.terminator_missing
                ? "The terminator check fails: " + terminator_reason(text, outcome.length) + "."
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
    const Json message = Json::parse(body, nullptr, false);
    if (message.is_discarded()) {
        malformed("a body that is not JSON");
        return true;
    }
    const Json& id = member(message, "id");
    const Json& method = member(message, "method");
    const bool has_id = message.is_object() && message.contains("id");
    if (!method.is_string()) {
        // A response to the server, which asks nothing, is dropped.
        if (!message.is_object() ||
            !(has_id && (message.contains("result") || message.contains("error")))) {
            log_line("a message that is neither a request nor a notification");
            error(has_id ? id : Json(nullptr), INVALID_REQUEST,
                  "a message needs a method, or must be a response");
        }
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
    } else if (method == "textDocument/didClose") {
        close(params);
    }
    // didSave changes nothing: the buffer was run at its last change. Other
    // notifications ($/cancelRequest, initialized, ...) need nothing.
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
        {"textDocumentSync", {{"openClose", true}, {"change", 1}, {"save", false}}},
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
    return found == documents_.end() ? nullptr : &found->second;
}

void Server::note_version(Document& document, const Json& version)
{
    document.versioned = version.is_number_integer();
    document.version = integer(version);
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
    document.text = text.get<std::string>();
    document.name = name_of(key);
    note_version(document, member(item, "version"));
    document.reading = read_buffer(document.text, document.name);
    publish(key, document);
}

void Server::change(const Json& params)
{
    Document* document = document_of(params);
    const Json& changes = member(params, "contentChanges");
    if (document == nullptr || !changes.is_array()) {
        log_line("didChange of a document that is not open");
        return;
    }
    for (const Json& change : changes) {
        const Json& text = member(change, "text");
        if (!text.is_string()) {
            continue;
        }
        const Json& range = member(change, "range");
        if (range.is_object()) {
            const int start =
                offset_of(document->text, position_from(member(range, "start")), encoding_);
            int end = offset_of(document->text, position_from(member(range, "end")), encoding_);
            end = end < start ? start : end;
            document->text.replace(static_cast<std::size_t>(start),
                                   static_cast<std::size_t>(end - start), text.get<std::string>());
        } else {
            document->text = text.get<std::string>();
        }
    }
    note_version(*document, member(member(params, "textDocument"), "version"));
    document->reading = read_buffer(document->text, document->name);
    const Json& uri = member(member(params, "textDocument"), "uri");
    publish(uri.get<std::string>(), *document);
}

void Server::close(const Json& params)
{
    const Json& uri = member(member(params, "textDocument"), "uri");
    if (!uri.is_string()) {
        return;
    }
    documents_.erase(uri.get<std::string>());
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
    const auto size = static_cast<int>(reading.text.size());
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
    return {reading.document_offset(start), reading.document_offset(end)};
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
    if (document.versioned) {
        params["version"] = document.version;
    }
    send({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", std::move(params)}});
}

Json Server::text_edits(const Document& document, const Fix& fix) const
{
    Json edits = Json::array();
    for (const Edit& edit : fix.edits) {
        const int start = document.reading.document_offset(edit.start);
        const int end = document.reading.document_offset(edit.end);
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
            if (from < document->reading.document_offset(edit.end) &&
                to >= document->reading.document_offset(edit.start)) {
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
    const int at = reading.run_position(offset);
    std::string words = "Not read: a Ctrl-Z ends the file as Windows reads it.";
    int start = offset;
    int end = offset + 1;
    if (at >= 0) {
        words = hover_words(reading.text, reading, at);
        start = reading.document_offset(at);
        end = reading.document_offset(at + 1);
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
            document->text, document->reading.document_offset(step.position + 1), encoding_);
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
    std::string body;
    std::string problem;
    for (;;) {
        const Frame frame = read_message(stdin, body, problem);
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
