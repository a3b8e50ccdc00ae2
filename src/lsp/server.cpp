// SPDX-License-Identifier: MIT
// The session: a message's body read, its method dispatched, the answer
// sent; initialize and shutdown.
#include "lsp/server.hpp"

#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>

#include "lsp/framing.hpp"
#include "lsp/logging.hpp"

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

// Whether `body` nests arrays and objects more than `most` deep. Brackets
// in strings are no nesting; the JSON itself is checked when parsed.
bool nested_deeper(std::string_view body, int most)
{
    // Goes up at each opening bracket and down at each closing one. With `most` at 64, the 65th
    // level open at once returns true without reading the rest.
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (in_string) {
            if (c == '\\') {
                // Skips the character after a backslash, so that an escaped quote does not end the
                // string and let the brackets after it count.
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

}  // namespace

void Server::send(const Json& message)
{
    // Written on one line without indentation. Bytes that are not valid UTF-8 come out as the
    // replacement character; the library's default would throw instead, and the client would miss
    // its answer.
    const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    // After the first failed write nothing more is sent, so the failure is logged once. The flag
    // is never cleared, and serve() turns it into exit status 1.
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
    // The id of a message that could not be read is unknown, and JSON-RPC answers such a one with
    // a null id.
    error(nullptr, PARSE_ERROR, problem);
}

// Every refusal here returns true, so that one bad message does not end the session. Only "exit"
// sent without an id returns false; with an id it goes to request() like any other method.
bool Server::handle(std::string_view body)
{
    if (nested_deeper(body, MAX_NESTING)) {
        const std::string problem =
            "a message nested more than " + std::to_string(MAX_NESTING) + " deep";
        log_line(problem);
        error(nullptr, INVALID_REQUEST, problem);
        return true;
    }
    // The last argument turns the parser's exceptions off: bad JSON comes back as a discarded
    // value, which must be tested before anything is looked up in it.
    const Json message = Json::parse(body, nullptr, false);
    if (message.is_discarded()) {
        malformed("a body that is not JSON");
        return true;
    }
    const Json& id = member(message, "id");
    const Json& method = member(message, "method");
    // Kept apart from the id's value, because an id present but null still makes the message a
    // request, which is answered, while one without an id is a notification.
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
    // A handler may throw on parameters it cannot use. The session goes on: a request is answered
    // with the exception's words, a notification, which has no id to answer, is only logged.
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

// The order of the checks is the session's order: initialize comes first, since it alone is
// allowed before the session is set up, then the two states that refuse the other methods.
void Server::request(const Json& id, std::string_view method, const Json& params)
{
    if (method == "initialize") {
        if (initialized_) {
            error(id, INVALID_REQUEST, "initialize was already asked");
            return;
        }
        reply(id, initialize(params));
        // Set only after the reply, so that when initialize() throws the client may ask again.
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
        // Only marks the session: later requests are refused, and status() becomes 0. The loop
        // ends when "exit" comes or the input ends.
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
    // Dropped without an answer, as a notification has none. "exit" is not affected: handle()
    // takes it before this is called, in whatever state.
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

Json Server::initialize(const Json& params)
{
    const Json& offered =
        member(member(member(params, "capabilities"), "general"), "positionEncodings");
    // The protocol's default, kept when the client offers no list or one without "utf-8". The
    // order of the list does not matter: "utf-8" is taken even when "utf-16" stands before it.
    encoding_ = Encoding::utf16;
    if (offered.is_array()) {
        for (const Json& name : offered) {
            if (name == "utf-8") {
                encoding_ = Encoding::utf8;
            }
        }
    }
    // Built after the encoding is chosen, since it tells the client which one its positions must
    // use. In the protocol, a `change` of 1 asks for the whole text at each change, and
    // `includeText` for the text with each save.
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

}  // namespace kelvash::lsp
