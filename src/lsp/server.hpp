// SPDX-License-Identifier: MIT
// kelvash-check --lsp: a language server over standard input and output.
// Each document the editor opens is run as tf.txt would be run, on every
// change, and its faults are published as diagnostics, with their fixes as
// code actions and what the scan did to each character as hover text.
#pragma once

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "lsp/position.hpp"
#include "lsp/reading.hpp"
#include "lsp/serve.hpp"

namespace kelvash::lsp {

using Json = nlohmann::json;

class Server {
   public:
    // Messages to the client go to `out`, framed.
    explicit Server(std::FILE* out) : out_(out) {}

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
    struct Document {
        std::string text;
        std::string name;  // the file's name, as the hints name it
        int version = 0;
        bool versioned = false;  // the client gave a version
        Reading reading;
    };

    void send(const Json& message);
    void reply(const Json& id, Json result);
    void error(const Json& id, int code, std::string_view message);
    void request(const Json& id, std::string_view method, const Json& params);
    void notification(std::string_view method, const Json& params);

    Json initialize(const Json& params);
    static void note_version(Document& document, const Json& version);
    void open(const Json& params);
    void change(const Json& params);
    void close(const Json& params);
    void publish(const std::string& uri, const Document& document);
    Json code_actions(const Json& params);
    Json hover(const Json& params);
    Json inlay_hints(const Json& params);
    Json formatting(const Json& params);

    Document* document_of(const Json& params);
    Json range(const Document& document, int start, int end) const;
    // The bytes [start, end) of the document that a diagnosis is about.
    struct Span {
        int start;
        int end;
    };
    static Span span_of(const Document& document, const Diagnosis& diagnosis);
    Json diagnostic(const Document& document, const Diagnosis& diagnosis) const;
    Json text_edits(const Document& document, const Fix& fix) const;

    std::FILE* out_;
    bool initialized_ = false;
    bool shutdown_ = false;
    bool write_failed_ = false;
    Encoding encoding_ = Encoding::utf16;
    std::map<std::string, Document, std::less<>> documents_;
};

}  // namespace kelvash::lsp
