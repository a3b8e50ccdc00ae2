// SPDX-License-Identifier: MIT
// The record of a run as JSON, for front ends that read it as text (the
// playground, the checker). A document is written into a buffer the caller
// owns; when it does not fit, the writer says so and hands out no text at
// all, never a document cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "core/diagnosis.hpp"
#include "core/record.hpp"

namespace kelvash {

class JsonWriter {
   public:
    explicit JsonWriter(std::span<char> buffer);

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // Inside an object: the name of the member whose value comes next. A
    // name is the program's own, ASCII with nothing to escape: it is copied
    // as it is. Inline: a line of the checker has some forty, each a literal
    // whose length the compiler knows.
    void key(std::string_view name)
    {
        separate();
        if (char* out = room(name.size() + 3)) {
            *out++ = '"';
            std::memcpy(out, name.data(), name.size());
            out += name.size();
            *out++ = '"';
            *out++ = ':';
            written_to(out);
        } else {
            put("\"");
            put(name);
            put("\":");
        }
        after_key_ = true;
    }
    void value(int number);
    void value(bool flag);
    void value(std::string_view text);
    void value(const char* text)
    {
        value(std::string_view{text});
    }
    void null();
    // An array of numbers, written in one go: the place-value table is a
    // hundred of them on every line of the checker.
    void numbers(std::span<const int> values);
    // A string known to hold nothing to escape, copied whole.
    void plain_value(std::string_view text)
    {
        separate();
        put("\"");
        put(text);
        put("\"");
    }
    // Bytes that need not be text (a path, a message naming one): each byte
    // that is not part of well-formed UTF-8 becomes U+FFFD, as a JSON string
    // must be UTF-8.
    void text_value(std::string_view bytes);
    // Any bytes, as a string of their base64, padded with '='.
    void base64_value(std::string_view bytes);

    template <typename T>
    void field(std::string_view name, T v)
    {
        key(name);
        value(v);
    }

    // Something did not fit in the buffer, or the nesting went too deep.
    bool failed() const
    {
        return failed_;
    }
    // The document, NUL-terminated; empty when it failed.
    const char* c_str() const;
    std::string_view text() const;

   private:
    // The one place a comma is written: before every member of a list or
    // object but its first.
    // Inline: a line of the checker is some hundreds of them.
    void separate()
    {
        if (after_key_) {
            after_key_ = false;
            return;
        }
        if (depth_ > 0) {
            if (has_member_[depth_ - 1]) {
                put(",");
            }
            has_member_[depth_ - 1] = true;
        }
    }
    void open(char bracket);
    void close(char bracket);
    void string(std::string_view text, bool as_text);
    // Where `most` more bytes and the NUL after them can be written in one
    // go, or null when they might not fit: the caller then writes piece by
    // piece, so that only what is really written can make the document fail.
    char* room(std::size_t most)
    {
        if (failed_ || most >= buffer_.size() - used_) {
            return nullptr;
        }
        return buffer_.data() + used_;
    }
    void written_to(char* end)
    {
        used_ = static_cast<std::size_t>(end - buffer_.data());
        *end = '\0';
    }
    void put(std::string_view piece)
    {
        if (failed_) {
            return;
        }
        // One byte is always kept for the NUL after the text.
        if (piece.size() >= buffer_.size() - used_) {
            fail();
            return;
        }
        std::memcpy(buffer_.data() + used_, piece.data(), piece.size());
        used_ += piece.size();
        buffer_[used_] = '\0';
    }
    void fail();

    static constexpr int MAX_DEPTH = 32;
    std::span<char> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
    bool after_key_ = false;
    int depth_ = 0;
    bool has_member_[MAX_DEPTH] = {};
};

// Appends the fields of a finished run's record (finish_record) to the
// object `json` is in: its outcome and steps (each step's output as a byte
// range of what the run printed), each rejection with its place and the
// core's diagnosis, and the table and token the run left. `program` and
// `status` are the program that ran and the exit status it earned; the
// hints name the input as `subject` says.
void write_record(JsonWriter& json, const RunRecord& record, std::string_view program, int status,
                  const Subject& subject = {});

// Appends a diagnosis's fault, message, hint and fixes (each edit's bytes in
// base64) to the object `json` is in.
void write_diagnosis(JsonWriter& json, const Diagnosis& diagnosis);

// Appends what a front end needs to know of the interpreter: its programs
// (name and summary), the input file's name and the text's limits.
void write_about(JsonWriter& json);

}  // namespace kelvash
