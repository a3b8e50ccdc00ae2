// SPDX-License-Identifier: MIT
// kelvash-check --lsp: a language server over standard input and output.
// Each document the editor opens is run as tf.txt would be run, on every
// change, and its faults are published as diagnostics, with their fixes as
// code actions and what the scan did to each character as hover text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "lsp/params.hpp"
#include "lsp/position.hpp"
#include "lsp/reading.hpp"

namespace kelvash::lsp {

// The deepest arrays and objects nest in a message read: deeper is refused
// before it is parsed, so that nothing that walks a value (the library's
// copies, comparisons and writer recurse) can run out of stack.
inline constexpr int MAX_NESTING = 64;

// The most the documents held may take in all: their text, their URI and
// what their run found. A document that would take them past it is refused
// (told, and its text not kept).
inline constexpr std::size_t MAX_HELD = 64U << 20U;  // 64 MiB

class Server {
   public:
    // Messages to the client go to `out`, framed; the documents held take at
    // most `most_held` bytes.
    explicit Server(std::FILE* out, std::size_t most_held = MAX_HELD)
        : out_(out), most_held_(most_held)
    {
    }

    // Handles one message's body. False once the client has asked to exit.
    bool handle(std::string_view body);
    // Answers a message whose frame could not be read.
    void malformed(std::string_view problem);

    // The exit status: 0 when the client asked to shut down first.
    int status() const
    {
        return shutdown_ ? 0 : 1;
    }
    bool write_failed() const
    {
        return write_failed_;
    }

   private:
    // A document's version as the client gave it: any integer JSON holds,
    // signed or past the signed range.
    struct Version {
        bool given = false;
        bool past_signed = false;  // in `above`, else in `number`
        std::int64_t number = 0;
        std::uint64_t above = 0;
    };
    struct Document {
        std::string text;
        std::string name;  // the file's name, as the hints name it
        Version version;
        bool held = true;      // false when refused: its text is not kept
        std::size_t cost = 0;  // of it in what the server holds
        Reading reading;
    };

    // The session (server.cpp): the answers, and the dispatch of a method.
    void send(const Json& message);
    void reply(const Json& id, Json result);
    void error(const Json& id, int code, std::string_view message);
    void request(const Json& id, std::string_view method, const Json& params);
    void notification(std::string_view method, const Json& params);
    Json initialize(const Json& params);

    // The documents held (documents.cpp).
    static void note_version(Document& document, const Json& version);
    // Adds the document's version to the parameters of a publication.
    static void add_version(Json& params, const Document& document);
    void open(const Json& params);
    void change(const Json& params);
    // Runs the document again as saved: the text the client sent with the
    // notification, or else the file its URI names, read from the disk.
    void save(const Json& params);
    void close(const Json& params);
    // Takes `text` as the document's whole text when it fits, else refuses it.
    void take(const std::string& uri, Document& document, std::string text);
    // Takes the text of the regular file that `uri` names, when it fits.
    // False, told on standard error, when it is not read.
    bool take_saved(const std::string& uri, Document& document);
    // Counts `document` in what the server holds at `cost` bytes.
    void count(Document& document, std::size_t cost);
    // What a document costs held without its text and run.
    static std::size_t base_cost(const std::string& uri, const Document& document);
    // Whether `document` of `uri` fits with `size` bytes more than it holds
    // without its text and run, in place of what it held.
    bool fits(const std::string& uri, const Document& document, std::size_t size) const;
    // Counts the document in what the server holds: a text held is run and
    // its diagnostics published, or refused when it does not fit; one not
    // held keeps its URI, or is forgotten when even that does not fit.
    void keep(const std::string& uri, Document& document);
    // Keeps nothing of a text that did not fit at `size` bytes, and tells.
    void refuse(const std::string& uri, Document& document, std::size_t size);
    Document* document_of(const Json& params);

    // The faults as the client shows them (diagnostics.cpp).
    void publish(const std::string& uri, const Document& document);
    Json code_actions(const Json& params);
    Json formatting(const Json& params);
    Json range(const Document& document, int start, int end) const;
    // The bytes [start, end) of the document that a diagnosis is about.
    struct Span {
        int start;
        int end;
    };
    static Span span_of(const Document& document, const Diagnosis& diagnosis);
    Json diagnostic(const Document& document, const Diagnosis& diagnosis) const;
    Json text_edits(const Document& document, const Fix& fix) const;

    // What the run did to each character (hover.cpp).
    Json hover(const Json& params);
    Json inlay_hints(const Json& params);

    std::FILE* out_;
    bool initialized_ = false;
    bool shutdown_ = false;
    bool write_failed_ = false;
    Encoding encoding_ = Encoding::utf16;
    std::map<std::string, Document, std::less<>> documents_;
    std::size_t most_held_;
    std::size_t held_ = 0;  // the documents' costs
};

}  // namespace kelvash::lsp
