// SPDX-License-Identifier: MIT
#include "lsp/reading.hpp"

#include <utility>

#include "core/programs.hpp"
#include "core/run.hpp"
#include "core/text.hpp"

namespace kelvash::lsp {

namespace {

// Bytes of the run's text kept: more than a run reads, which is the 99
// characters its buffer holds and the one beyond them that tells a text too
// long.
constexpr std::size_t KEPT = TEXT_CAPACITY + 1;

// The bytes of the document at `offset` that make the run's next byte: 0 at
// the end of what the run reads.
std::size_t run_byte_length(std::string_view document, std::size_t offset)
{
    if (offset >= document.size()) {
        return 0;
    }
#ifdef _WIN32
    // Text mode: a CR before a LF is dropped, a Ctrl-Z ends the file.
    if (document[offset] == '\x1A') {
        return 0;
    }
    if (document[offset] == '\r' && offset + 1 < document.size() && document[offset + 1] == '\n') {
        return 2;
    }
#endif
    return 1;
}

// A place in the run's text and in the document, one run byte after another.
struct Cursor {
    std::size_t offset;  // in the document
    int at;              // in the run's text
    std::size_t length;  // of the byte at `at` in the document; 0 at the end

    Cursor(std::string_view document, std::size_t from, int position)
        : offset(from), at(position), length(run_byte_length(document, from))
    {
    }
    void advance(std::string_view document)
    {
        offset += length;
        at += 1;
        length = run_byte_length(document, offset);
    }
};

// Reads the document as the run reads a file: keeps its first bytes, and
// counts the rest.
void read_as_file(std::string_view document, Reading& reading)
{
    reading.text.clear();
    reading.start_of.clear();
    Cursor cursor(document, 0, 0);
    for (; cursor.length != 0; cursor.advance(document)) {
        if (reading.text.size() < KEPT) {
            reading.start_of.push_back(static_cast<int>(cursor.offset));
            reading.text.push_back(cursor.length == 2 ? '\n' : document[cursor.offset]);
        } else if (reading.start_of.size() == KEPT) {
            reading.start_of.push_back(static_cast<int>(cursor.offset));
        }
    }
    if (reading.start_of.size() == reading.text.size()) {
        reading.start_of.push_back(static_cast<int>(cursor.offset));
    }
    reading.size = cursor.at;
    reading.end = static_cast<int>(cursor.offset);
}

// Where the bytes past those kept begin.
Cursor after_kept(std::string_view document, const Reading& reading)
{
    return {document, static_cast<std::size_t>(reading.start_of.back()),
            static_cast<int>(reading.text.size())};
}

}  // namespace

int Reading::document_offset(std::string_view document, int at) const
{
    const int last = static_cast<int>(start_of.size()) - 1;
    if (at <= last) {
        return start_of[static_cast<std::size_t>(at < 0 ? 0 : at)];
    }
    Cursor cursor = after_kept(document, *this);
    while (cursor.at < at && cursor.length != 0) {
        cursor.advance(document);
    }
    return static_cast<int>(cursor.offset);
}

int Reading::run_position(std::string_view document, int offset) const
{
    if (offset >= end) {
        return -1;
    }
    // The last byte whose start is at or before the offset.
    if (offset < start_of.back()) {
        std::size_t at = 0;
        while (at + 1 < text.size() && start_of[at + 1] <= offset) {
            at += 1;
        }
        return static_cast<int>(at);
    }
    Cursor cursor = after_kept(document, *this);
    while (cursor.offset + cursor.length <= static_cast<std::size_t>(offset)) {
        cursor.advance(document);
    }
    return cursor.at;
}

unsigned char Reading::byte_at(std::string_view document, int at) const
{
    if (at < static_cast<int>(text.size())) {
        return static_cast<unsigned char>(text[static_cast<std::size_t>(at)]);
    }
    const auto offset = static_cast<std::size_t>(document_offset(document, at));
    return run_byte_length(document, offset) == 2 ? '\n'
                                                  : static_cast<unsigned char>(document[offset]);
}

Reading read_buffer(std::string_view document, std::string_view name)
{
    Reading reading;
    read_as_file(document, reading);
    const RunRecord& record =
        *run_over(programs().front(), RunInput::held(reading.text), {.steps = true}).record;

    const RunOutcome& outcome = record;  // the steps are copied apart
    reading.outcome = outcome;
    reading.steps.assign(record.steps, record.steps + record.step_count);
    // An editor's buffer has no folder to look in for a file misnamed.
    Subject subject;
    subject.name = name;
    for (Diagnosis& diagnosis : diagnose(outcome, subject)) {
        if (reading.diagnoses.empty() || !repeats(reading.diagnoses.back(), diagnosis)) {
            reading.diagnoses.push_back(std::move(diagnosis));
        }
    }
    return reading;
}

}  // namespace kelvash::lsp
