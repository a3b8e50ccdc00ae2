// SPDX-License-Identifier: MIT
// What the run did to each character, told where the client points: hover
// text of the keyword test, the scan's step and the terminator check, and
// each digit's place value as an inlay hint.
#include "core/diagnosis.hpp"
#include "core/text.hpp"
#include "lsp/server.hpp"

namespace kelvash::lsp {

namespace {

// The length of printcal. hover_words asks keyword_words only about positions 0 to 7, which keeps
// the index into "printcal" inside the word.
constexpr int KEYWORD_LENGTH = 8;

std::string plural(int n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Why the terminator check failed, as the page says it.
std::string terminator_reason(std::string_view text, int length)
{
    // `length` has to be at least 1, or the index is negative. hover_words calls this only when
    // `at` is length - 1, and `at` is never negative there.
    const auto last = static_cast<unsigned char>(text[static_cast<std::size_t>(length - 1)]);
    if (last != '\n') {
        return "the last character is not ;";
    }
    // The length is tested first, so that a text of a lone line feed is not read before its start.
    // ";\n", of length 2, gets the first wording.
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
    // With a failure at 4, positions 0 to 3 are told as matching, 4 as the failure, and 5 to 7 get
    // no sentence.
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
        // A step is found by the position it holds, not by its index: the scan runs backwards
        // through the text, so step 1 is not position 0.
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
        // Only the last step tells why the scan ended: at a line feed, or because the text had no
        // character left before it.
        if (k == n) {
            text += reading.outcome.stop == Stop::line_feed
                        ? " The scan ends at this line feed."
                        : " The scan ends here, at the first character.";
        }
        return text;
    }
    // No step holds this position. With a stop at position 6, this tells of positions 0 to 5; when
    // nothing was scanned, the stop position is not consulted.
    if (reading.outcome.scanned && at < reading.outcome.stop_position) {
        return "Not scanned: the scan stops at the last line feed, position " +
               std::to_string(reading.outcome.stop_position) + ".";
    }
    return {};
}

// Joins sentences with an empty line between them. An empty sentence adds no separator, so callers
// can pass on what keyword_words and step_words return unchecked.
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

// The order of the tests matters: each return rules out a case in which the later fields do not
// apply. `outcome.length` is used only once the text is known to be loaded and not too long.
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
    // With 20 bytes loaded and a NUL at position 12, the length is 12, and positions 12 to 19 end
    // here.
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
    // The terminator is told of at the last character only, and not after a failed keyword test,
    // which rejects the statement earlier.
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
    // Reached, for example, at position 9 after a failed keyword test: it is past the keyword and
    // no step holds it.
    if (words.empty()) {
        words = describe_byte(byte) + " at position " + std::to_string(at) + ".";
    }
    return words;
}

}  // namespace

// The client's place becomes a document offset, then a position in the run's text, which the words
// are about; the range goes the other way. Null means there is nothing to show.
Json Server::hover(const Json& params)
{
    const Document* document = document_of(params);
    if (document == nullptr) {
        return nullptr;
    }
    const int offset =
        offset_of(document->text, position_from(member(params, "position")), encoding_);
    // offset_of may return the text's size, for a place past the end or in an empty document. No
    // byte is there to describe.
    if (offset >= static_cast<int>(document->text.size())) {
        return nullptr;
    }
    const Reading& reading = document->reading;
    const int at = reading.run_position(document->text, offset);
    // These words stand when run_position gives -1, with a range of the one byte pointed at.
    std::string words = "Not read: a Ctrl-Z ends the file as Windows reads it.";
    int start = offset;
    int end = offset + 1;
    if (at >= 0) {
        words = hover_words(reading, at, reading.byte_at(document->text, at));
        // The range comes from the run's position, not from the offset: on Windows a CR LF at 10
        // and 11 is one run byte, so pointing at either marks 10 to 12.
        start = reading.document_offset(document->text, at);
        end = reading.document_offset(document->text, at + 1);
    }
    return {{"contents", {{"kind", "plaintext"}, {"value", words}}},
            {"range", range(*document, start, end)}};
}

// An unknown document gives an empty array here, where hover gives null.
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
        // The hint stands just after its digit, so the place is that of the next run position,
        // counted in the encoding agreed with the client.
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

}  // namespace kelvash::lsp
