// SPDX-License-Identifier: MIT
// A document's faults as the client shows them: diagnostics placed in its
// text, their fixes as quick fixes, and the fix of what follows the final
// ';' (a line feed, a CR LF, empty lines) as formatting.
#include <string_view>
#include <utility>
#include <vector>

#include "lsp/server.hpp"

namespace kelvash::lsp {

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

}  // namespace kelvash::lsp
