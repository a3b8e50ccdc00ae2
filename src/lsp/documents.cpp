// SPDX-License-Identifier: MIT
// The documents the server holds: opened, changed, saved and closed, each
// run again when its text changes, within the bytes the server may hold.
#include <cstdint>
#include <cstring>
#include <utility>

#include "lsp/logging.hpp"
#include "lsp/saved.hpp"
#include "lsp/server.hpp"

namespace kelvash::lsp {

namespace {

// The bytes a reading holds beside the document's text.
std::size_t cost_of(const Reading& reading)
{
    // An estimate by size(), not capacity(): `sizeof reading` takes in the containers' own
    // headers, and the rest adds what their elements hold.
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

// The last part of a URI's path, its %XX decoded: the file's own name.
std::string name_of(std::string_view uri)
{
    const std::size_t slash = uri.rfind('/');
    std::string name =
        percent_decoded(slash == std::string_view::npos ? uri : uri.substr(slash + 1));
    return name.empty() ? std::string("tf.txt") : name;
}

}  // namespace

// Null for a URI that is no string, one that is not open, and one whose text was refused: such an
// entry stays in `documents_` with no text to place anything in. Requests then answer with an
// empty array.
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
    // The unsigned test comes first because is_number_integer() is true of unsigned numbers too,
    // and 9223372036854775808 would not fit the int64_t read below. Anything that is no integer
    // leaves `given` false, and add_version() then adds no key.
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

// `held_` is the sum of the `cost` of the entries, so the two change together here: with 1000
// held, a document going from 300 to 500 leaves 1200.
void Server::count(Document& document, std::size_t cost)
{
    held_ = held_ - document.cost + cost;
    document.cost = cost;
}

std::size_t Server::base_cost(const std::string& uri, const Document& document)
{
    return sizeof document + uri.size() + document.name.size();
}

// Whether the document could hold `size` bytes beside its base cost. With a limit of 1000, 900
// held and 300 of them this document's, the others take 600 and it may take up to 400.
bool Server::fits(const std::string& uri, const Document& document, std::size_t size) const
{
    // What it held before is counted no more.
    const std::size_t others = held_ - document.cost;
    const std::size_t cost = base_cost(uri, document) + size;
    // The first test keeps the unsigned subtraction in the second from wrapping below zero.
    return cost <= most_held_ && others <= most_held_ - cost;
}

// The last step of open(), change() and save(): reads the text again, settles the cost and
// publishes. It may erase the entry, so `document` must not be used after it, and `uri` must not
// refer to the key inside `documents_`.
void Server::keep(const std::string& uri, Document& document)
{
    if (document.held) {
        // A text that shrank gives back what it no longer needs: it takes at
        // most about twice its size.
        if (document.text.capacity() / 2 > document.text.size() + 4096) {
            // For a text of 1000 bytes this happens from a capacity of 10194 on. The cost counts
            // size() alone, so a large unused buffer would otherwise be held uncounted.
            document.text.shrink_to_fit();
        }
        document.reading = read_buffer(document.text, document.name);
        const std::size_t cost = document.text.size() + cost_of(document.reading);
        // A second check: the text fitted by itself, but what its reading adds is known only once
        // it is made. `document.cost` is still the old cost here, which fits() leaves out.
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
        // Counted down to zero before the erase, which destroys the `cost` that count() subtracts.
        count(document, 0);
        documents_.erase(uri);
    }
}

// Publishes one warning at the document's start, in place of the diagnostics shown before, and
// drops text and reading. It leaves `held_` as it was, so keep() must follow to settle the cost.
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
    // Swapped with an empty string to give the buffer back; clear() may keep its capacity.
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
    // A URI opened again reuses its entry, whose old cost is then replaced and not added to.
    Document& document = documents_[key];
    document.name = name_of(key);
    // Noted before the text is taken, as a refusal publishes the version too.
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

// Applies the changes in order, each range measured in the text the one before left, then reads
// the result once. After a refusal midway, later ranged edits are skipped, but a whole new text
// that fits brings the document back.
void Server::change(const Json& params)
{
    const Json& uri = member(member(params, "textDocument"), "uri");
    const auto found = uri.is_string() ? documents_.find(uri.get<std::string>()) : documents_.end();
    const Json& changes = member(params, "contentChanges");
    if (found == documents_.end() || !changes.is_array()) {
        log_line("didChange of a document that is not open");
        return;
    }
    // A copy, since keep() may erase the entry and its key with it.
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
            // A range that ends before it starts becomes an insertion at `start`; otherwise `end -
            // start` would wrap.
            end = end < start ? start : end;
        }
        // The size after the edit, checked before it is made: 5 of 100 bytes replaced by 8 give
        // 103. For a whole new text the span is the entire old one, which leaves given.size().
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
    // A refusal during this change has logged its own line; this one is for a document that was
    // already refused before it.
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
        // Nothing was taken or refused, so the text, the reading and the published diagnostics
        // stay as they were.
        return;
    }
    keep(key, document);
}

// True when the document was taken or refused, so that the caller must run keep(); false, with the
// reason logged, when it was left untouched.
bool Server::take_saved(const std::string& uri, Document& document)
{
    std::string path;
    // Stands only if local_path() fails; the later branches put their own reason in its place.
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

// The empty list is sent even for a URI that is not open, and clears what the client still shows
// for it.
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

}  // namespace kelvash::lsp
