// SPDX-License-Identifier: MIT
// The language server's places and frames: a byte offset as a client names
// it in each encoding and back, across the line ends the protocol counts and
// characters of each UTF-8 length; the headers a client may write; and the
// file a document's hints name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "lsp/framing.hpp"
#include "lsp/position.hpp"
#include "lsp/reading.hpp"
#include "lsp/saved.hpp"
#include "lsp/server.hpp"
#include "scratch_folder.hpp"

namespace kelvash::lsp {
namespace {

struct PlaceCase {
    std::string_view text;
    int offset;
    Position utf16;
    Position utf8;
};

TEST(LspPosition, OffsetsInBothEncodingsAndBack)
{
    using namespace std::string_view_literals;
    const PlaceCase cases[] = {
        {"printcal;"sv, 8, {0, 8}, {0, 8}},
        {"a\nb"sv, 2, {1, 0}, {1, 0}},
        {"a\r\nb"sv, 3, {1, 0}, {1, 0}},     // CR LF is one line end
        {"a\rb"sv, 2, {1, 0}, {1, 0}},       // so is a lone CR
        {"\xC3\xA9;"sv, 2, {0, 1}, {0, 2}},  // two bytes, one unit
        {"\xE2\x82\xAC;"sv, 3, {0, 1}, {0, 3}},
        {"\xF0\x9F\x98\x80;"sv, 4, {0, 2}, {0, 4}},  // a surrogate pair
        {"\xFF;"sv, 1, {0, 1}, {0, 1}},              // a byte that starts nothing
        {"\xC3;"sv, 2, {0, 2}, {0, 2}},              // a sequence cut short
        {"\xF8\x80\x80\x80;"sv, 5, {0, 5}, {0, 5}},  // no UTF-8 lead byte past F7
        {";\n"sv, 2, {1, 0}, {1, 0}},                // the end, after a final line feed
    };
    for (const PlaceCase& c : cases) {
        const Position utf16 = position_of(c.text, c.offset, Encoding::utf16);
        const Position utf8 = position_of(c.text, c.offset, Encoding::utf8);
        EXPECT_EQ(utf16.line, c.utf16.line) << c.text;
        EXPECT_EQ(utf16.character, c.utf16.character) << c.text;
        EXPECT_EQ(utf8.line, c.utf8.line) << c.text;
        EXPECT_EQ(utf8.character, c.utf8.character) << c.text;
        EXPECT_EQ(offset_of(c.text, c.utf16, Encoding::utf16), c.offset) << c.text;
        EXPECT_EQ(offset_of(c.text, c.utf8, Encoding::utf8), c.offset) << c.text;
    }
}

TEST(LspPosition, PastTheEndIsTheEnd)
{
    EXPECT_EQ(offset_of("ab\ncd", {0, 40}, Encoding::utf16), 2);  // the line's end
    EXPECT_EQ(offset_of("ab\ncd", {7, 0}, Encoding::utf16), 5);
    EXPECT_EQ(offset_of("ab\ncd", {1, 40}, Encoding::utf16), 5);  // the last line's end
}

// No position names the LF of a CR LF: a range from or to it is from or to
// just after the CR.
TEST(LspPosition, TheLfOfACrLfIsJustAfterItsCr)
{
    EXPECT_EQ(position_of("a\r\nb", 2, Encoding::utf16).line, 0);
    EXPECT_EQ(position_of("a\r\nb", 2, Encoding::utf16).character, 2);
}

// Places of the run and of the document, either side of the bytes a reading
// keeps (the run's first 101): on Windows a CR LF is one line feed and a
// Ctrl-Z ends what is read.
TEST(LspReading, PlacesPastTheBytesKept)
{
    const std::string document =
        std::string(100, 'x') + "\r\n" + std::string(50, 'y') + "\r\nz\x1Aw";
    const Reading reading = read_buffer(document, "tf.txt");
    struct Row {
        int at;
        int offset;  // of the run's byte `at` in the document
        unsigned char byte;
    };
#ifdef _WIN32
    const Row rows[] = {
        {100, 100, '\n'}, {101, 102, 'y'}, {150, 151, 'y'}, {151, 152, '\n'}, {152, 154, 'z'}};
    const int size = 153;
    const int end = 155;
#else
    const Row rows[] = {{100, 100, '\r'}, {101, 101, '\n'}, {150, 150, 'y'},
                        {151, 151, 'y'},  {152, 152, '\r'}, {155, 155, '\x1A'}};
    const int size = 157;
    const int end = 157;
#endif
    EXPECT_EQ(reading.size, size);
    EXPECT_EQ(reading.document_offset(document, size), end);
    EXPECT_EQ(reading.document_offset(document, size + 5), end);
    EXPECT_EQ(reading.run_position(document, end), -1);
    for (const Row& row : rows) {
        EXPECT_EQ(reading.document_offset(document, row.at), row.offset) << row.at;
        EXPECT_EQ(reading.run_position(document, row.offset), row.at) << row.at;
        EXPECT_EQ(reading.byte_at(document, row.at), row.byte) << row.at;
    }
#ifdef _WIN32
    // The LF of a CR LF is the run's line feed too; past a Ctrl-Z nothing is read.
    EXPECT_EQ(reading.run_position(document, 101), 100);
    EXPECT_EQ(reading.run_position(document, 153), 151);
    EXPECT_EQ(reading.run_position(document, 156), -1);
#endif
}

// The frames read from `input`, each as its body or "!" and the problem.
std::string frames_of(std::string_view input)
{
    std::FILE* in = private_tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    MessageReader reader(in);
    std::string seen;
    std::string body;
    std::string problem;
    for (;;) {
        const Frame frame = reader.next(body, problem);
        if (frame == Frame::end) {
            break;
        }
        seen += frame == Frame::message ? body : "!" + problem;
        seen += "|";
    }
    std::fclose(in);
    return seen;
}

TEST(LspFraming, HeadersAClientMayWrite)
{
    EXPECT_EQ(frames_of("Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]"), "{}|[1]|");
    // Any letter case, another header beside it, blank lines between messages.
    EXPECT_EQ(frames_of("content-length:2\r\nContent-Type: application/vscode-jsonrpc; "
                        "charset=utf-8\r\n\r\n{}\r\n\r\nCONTENT-LENGTH: 0\r\n\r\n"),
              "{}||");
    EXPECT_EQ(frames_of("Content-Type: x\r\n\r\nContent-Length: 1\r\n\r\n1"),
              "!a header without Content-Length|1|");
    EXPECT_EQ(frames_of("Content-Length: -1\r\n\r\n"), "!Content-Length is not a number: '-1'|");
    EXPECT_EQ(frames_of("Content-Length: 2x\r\n\r\n"), "!Content-Length is not a number: '2x'|");
    EXPECT_EQ(frames_of("Content-Length: 99999999999999999999\r\n\r\n"),
              "!Content-Length is not a number: '99999999999999999999'|");
    // A body of the largest size is read; one byte more is skipped whole, and
    // the next message is read from its first byte.
    const std::size_t largest = 8U << 20U;
    EXPECT_EQ(frames_of("Content-Length: 8388608\r\n\r\n" + std::string(largest, 'x')),
              std::string(largest, 'x') + "|");
    EXPECT_EQ(frames_of("Content-Length: 8388609\r\n\r\n" + std::string(largest + 1, 'x') +
                        "Content-Length: 2\r\n\r\n{}"),
              "!a body of 8388609 bytes, more than the 8388608 a message may hold|{}|");
    EXPECT_EQ(frames_of("Content-Length: 5\r\n\r\n12"), "!the input ended inside a body|");
    EXPECT_EQ(frames_of(std::string(2000, 'x') + "\r\n\r\n"),
              "!a header line longer than 1024 bytes|");
    // A line of 1024 bytes before its line end is read, one of 1025 is not.
    const std::string longest = "X: " + std::string(MAX_HEADER_LINE - 3, 'y');
    EXPECT_EQ(frames_of(longest + "\r\nContent-Length: 2\r\n\r\n{}"), "{}|");
    EXPECT_EQ(frames_of(longest + "\nContent-Length: 2\n\n{}"), "{}|");
    EXPECT_EQ(frames_of(longest + "y\r\n\r\n"), "!a header line longer than 1024 bytes|");
    EXPECT_EQ(frames_of(longest + "y\n\n"), "!a header line longer than 1024 bytes|");
    // The name is compared whole, its first letter too.
    EXPECT_EQ(frames_of("Xontent-Length: 2\r\n\r\n"), "!a header without Content-Length|");
    std::string others;
    for (int i = 0; i < 31; ++i) {
        others += "X-Other: y\r\n";
    }
    EXPECT_EQ(frames_of(others + "Content-Length: 2\r\n\r\n{}"), "{}|");
    EXPECT_EQ(
        frames_of(others + "X-Other: y\r\nContent-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]"),
        "!more than 32 header lines|[1]|");
}

// A header refused for any reason costs only its own message: a body whose
// length it tells is skipped, and without a length the next message is
// found at the next Content-Length, in any letter case.
TEST(LspFraming, ARefusedHeaderLosesNoOtherMessage)
{
    const std::string body = R"({"jsonrpc":"2.0","id":1,"method":"shutdown"})";
    const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    std::string lines;
    for (int i = 0; i < MAX_HEADER_LINES; ++i) {
        lines += "X-Other: y\r\n";
    }
    const std::string long_line = "X-Other: " + std::string(MAX_HEADER_LINE, 'y') + "\r\n";
    const std::pair<std::string, std::string_view> rows[] = {
        // A length to use: the body is skipped.
        {long_line + length, "a header line longer than 1024 bytes"},
        {lines + length, "more than 32 header lines"},
        {length + lines, "more than 32 header lines"},
        {"no colon\r\n" + length, "a header line without ':': 'no colon'"},
        // No length to use: the next Content-Length starts the next message.
        {"Content-Length: -5\r\n", "Content-Length is not a number: '-5'"},
        {"Content-Length: +2\r\n", "Content-Length is not a number: '+2'"},
        {"Content-Length: 0x2\r\n", "Content-Length is not a number: '0x2'"},
        {"Content-Length: 2 2\r\n", "Content-Length is not a number: '2 2'"},
        {"Content-Length: 99999999999999999999\r\n",
         "Content-Length is not a number: '99999999999999999999'"},
        {"Content-Length:\r\n", "Content-Length is not a number: ''"},
        {"Content-Type: x\r\n", "a header without Content-Length"},
        // Its own line cut, its number may have lost digits.
        {"Content-Length: " + std::to_string(body.size()) + std::string(MAX_HEADER_LINE, ' ') +
             "\r\n",
         "a header line longer than 1024 bytes"},
        {long_line + "Content-Length: -5\r\n", "a header line longer than 1024 bytes"},
    };
    for (const auto& [header, problem] : rows) {
        // Appended rather than "!" + ..., which GCC 12 wrongly warns of.
        std::string told = "!";
        told += problem;
        told += "|[]|";
        for (const std::string_view next :
             {"Content-Length: 2\r\n\r\n[]", "content-LENGTH:2\n\n[]"}) {
            std::string input = header;
            input += "\r\n";
            input += body;
            input += next;
            EXPECT_EQ(frames_of(input), told) << input;
        }
    }
    // Whatever comes before the next Content-Length is no header: a name cut
    // short, a line of its own, blank lines.
    EXPECT_EQ(frames_of("Content-Length: "
                        "x\r\n\r\nConten\r\nContent-Lengt\r\n\r\n\r\nCoNtEnT-lEnGtH: 1\r\n\r\n1"),
              "!Content-Length is not a number: 'x'|1|");
    // A body whose length is told but that ends early is the input's end.
    EXPECT_EQ(frames_of(long_line + "Content-Length: 9\r\n\r\n{}"), "");
}

// What was written to `out`, which it closes.
std::string sent_to(std::FILE* out)
{
    std::string sent(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    sent.resize(std::fread(sent.data(), 1, sent.size(), out));
    std::fclose(out);
    return sent;
}

// What the server sent for `bodies`, one message after the other.
std::string session_of(std::initializer_list<std::string_view> bodies,
                       std::size_t most_held = MAX_HELD)
{
    std::FILE* out = private_tmpfile();
    Server server(out, most_held);
    for (const std::string_view body : bodies) {
        server.handle(body);
    }
    return sent_to(out);
}

// A hint's command writes the file the editor has open: the last part of
// its URI, %XX decoded.
TEST(LspServer, HintsNameTheFileOfTheUri)
{
    struct Row {
        std::string_view uri;
        std::string_view name;       // as the hint writes it
        std::string_view undecoded;  // and not so
    };
    const Row rows[] = {
        {"file:///home/learner/abc.txt", " abc.txt", ""},
        {"file:///home/learner/caf%C3%A9%2Bx.txt", "caf\xC3\xA9+x.txt", "%"},
#ifdef _WIN32
        // A tab: a PowerShell command would hold it raw, so none is given.
        {"file:///home/learner/%09b%3D.txt", "no PowerShell command is given", "%"},
#else
        {"file:///home/learner/%09b%3D.txt", "b=.txt'", "%"},  // a tab: quoted
#endif
        {"file:///home/learner/b%6f%6F.txt", " boo.txt", "%"},  // either case
        {"file:///home/learner/my%20tf.txt", "'my tf.txt'", "%"},
        {"file:///home/learner/x%4", "x%4", ""},
        {"file:///home/learner/%zz.txt", "%zz.txt", ""},
        {"file:///home/learner/", " tf.txt", ""},
    };
    for (const Row& row : rows) {
        const std::string open =
            R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" +
            std::string(row.uri) + R"(","text":"printcal(1);\n"}}})";
        const std::string sent =
            session_of({R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})", open});
        EXPECT_NE(sent.find("final-line-feed"), std::string::npos) << sent;
        // The hint's own words, not the URI the message also holds.
        std::string hint = sent.substr(sent.find("hint: "));
        hint = hint.substr(0, hint.find("\"uri\""));
        EXPECT_NE(hint.find(row.name), std::string::npos) << row.uri << hint;
        if (!row.undecoded.empty()) {
            EXPECT_EQ(hint.find(row.undecoded), std::string::npos) << row.uri << hint;
        }
    }
}

// The bodies of the messages in what a server sent, one a line.
std::string bodies_of(const std::string& sent)
{
    std::string bodies;
    std::size_t at = 0;
    while ((at = sent.find("\r\n\r\n", at)) != std::string::npos) {
        at += 4;
        const std::size_t next = sent.find("Content-Length: ", at);
        bodies += sent.substr(at, next - at) + "\n";
    }
    return bodies;
}

constexpr std::string_view INITIALIZE = R"({"jsonrpc":"2.0","id":1,"method":"initialize"})";

// The didOpen of file:///a/tf.txt holding `text`, as JSON writes it.
std::string opening(std::string_view text)
{
    return R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///a/tf.txt","text":")" +
           std::string(text) + R"("}}})";
}

// A message without a method is refused, unless it is a response (an id and
// a result or an error), which is dropped: the server asks nothing.
TEST(LspServer, MessagesWithoutAMethod)
{
    const auto refused = [](std::string_view id) {
        return R"({"error":{"code":-32600,"message":"a message needs a method, or must be a response"},"id":)" +
               std::string(id) + R"(,"jsonrpc":"2.0"})" + "\n";
    };
    const std::pair<std::string_view, std::string> rows[] = {
        {R"({"jsonrpc":"2.0","id":7})", refused("7")},
        {R"({"jsonrpc":"2.0","method":5})", refused("null")},
        {R"([1])", refused("null")},
        {R"({"jsonrpc":"2.0","id":7,"result":null})", ""},
        {R"({"jsonrpc":"2.0","id":7,"error":{"code":1,"message":"no"}})", ""},
    };
    for (const auto& [body, answer] : rows) {
        const std::string sent = bodies_of(session_of({INITIALIZE, body}));
        EXPECT_EQ(sent.substr(sent.find('\n') + 1), answer) << body;
    }
}

// A number a request leaves out, or gives as no integer, is 0: a hover
// without its place is on the first character.
TEST(LspServer, AMissingNumberIsZero)
{
    const std::string open = opening("printcal;");
    const std::string first =
        R"("range":{"end":{"character":1,"line":0},"start":{"character":0,"line":0}}})";
    for (const std::string_view place : {R"({})", R"({"line":"1","character":2.5})"}) {
        const std::string hover =
            R"({"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///a/tf.txt"},"position":)" +
            std::string(place) + "}}";
        const std::string sent = bodies_of(session_of({INITIALIZE, open, hover}));
        const std::string answer = sent.substr(sent.rfind("{\"id\":2"));
        EXPECT_NE(answer.find("'p' at position 0 is letter 1 of printcal"), std::string::npos)
            << place << answer;
        EXPECT_NE(answer.find(first), std::string::npos) << place << answer;
    }
}

// A diagnostic's range is what its fix takes away: the whole byte-order
// mark, all the text after the ';'; one character where the fix inserts.
TEST(LspServer, ADiagnosticSpansWhatItsFixTakesAway)
{
    const std::pair<std::string_view, std::string_view> rows[] = {
        {R"(\ufeffprintcal(1);)",
         R"("range":{"end":{"character":1,"line":0},"start":{"character":0,"line":0}})"},
        {R"(printcal(1);xyz)",
         R"("range":{"end":{"character":15,"line":0},"start":{"character":12,"line":0}})"},
        {R"(([1]);)",
         R"("range":{"end":{"character":1,"line":0},"start":{"character":0,"line":0}})"},
        // The NUL that ends the text, not the character before it.
        {R"(printcal([1\u00002\u00003]);)",
         R"("range":{"end":{"character":12,"line":0},"start":{"character":11,"line":0}})"},
    };
    for (const auto& [text, range] : rows) {
        const std::string sent = session_of({INITIALIZE, opening(text)});
        EXPECT_NE(sent.find(range), std::string::npos) << text << sent;
    }
}

// What a hover on line 0 at `character` of `text` (as JSON writes it) says.
std::string hover_on(std::string_view text, int character)
{
    const std::string hover =
        R"({"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///a/tf.txt"},"position":{"line":0,"character":)" +
        std::to_string(character) + "}}}";
    const std::string sent = session_of({INITIALIZE, opening(text), hover});
    const std::size_t value = sent.rfind(R"("value":")") + 9;
    return sent.substr(value, sent.find(R"("},"range")", value) - value);
}

// Past the 99 characters read, past a NUL, and in a statement too long to be
// tested at all.
TEST(LspServer, HoverWhereTheTextEnds)
{
    const std::string long_text(100, 'x');
    EXPECT_EQ(hover_on(long_text, 99),
              "'x' at position 99 is not read: at most 99 characters are.");
    EXPECT_EQ(hover_on(long_text, 98),
              "'x' at position 98 is read, but the statement is longer than 99 characters: it is "
              "refused before any test.");
    EXPECT_EQ(hover_on(R"(printcal\u0000;)", 9),
              "';' at position 9 is not part of the text: a NUL byte at position 8 ends it.");
    EXPECT_EQ(
        hover_on(R"(printcal\u0000;)", 8),
        "a NUL byte at position 8 is not part of the text: a NUL byte at position 8 ends it.");
}

// A final line feed is told as what it follows: the ';' that should end the
// text, or something else.
TEST(LspServer, TheLineFeedAtTheEndIsToldByWhatItFollows)
{
    EXPECT_TRUE(hover_on(R"(printcal(1);\n)", 12)
                    .ends_with("the last character is a line feed; it has to be ;."));
    EXPECT_TRUE(
        hover_on(R"(printcal(1)\n)", 11).ends_with("the last character is a line feed, not ;."));
}

// The answer to code actions asked at `line` and `character` of `text` (as
// JSON writes it), with the cursor there.
std::string actions_on(std::string_view text, int line, int character = 0)
{
    const std::string asked =
        R"({"line":)" + std::to_string(line) + R"(,"character":)" + std::to_string(character) + "}";
    const std::string sent = bodies_of(session_of(
        {INITIALIZE, opening(text),
         R"({"jsonrpc":"2.0","id":2,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"file:///a/tf.txt"},"range":{"start":)" +
             asked + R"(,"end":)" + asked + "}}}"}));
    return sent.substr(sent.rfind("{\"id\":2"));
}

// Every NUL of the file goes in one fix; asked at one of them, the editor is
// offered that one alone too, after it, even on a line the fault is not on.
TEST(LspServer, AtANulOfSeveralTheOneAtTheCursorToo)
{
    constexpr std::string_view all =
        R"({"diagnostics":[{"code":"nul-byte","message":"a NUL byte at line 1, column 12 ends the text\nhint: nothing after it is read; remove it and the 2 other NUL bytes after it","range":{"end":{"character":12,"line":0},"start":{"character":11,"line":0}},"severity":1,"source":"kelvash"}],"edit":{"changes":{"file:///a/tf.txt":[{"newText":"","range":{"end":{"character":12,"line":0},"start":{"character":11,"line":0}}},{"newText":"","range":{"end":{"character":14,"line":0},"start":{"character":13,"line":0}}},{"newText":"","range":{"end":{"character":2,"line":1},"start":{"character":1,"line":1}}}]}},"isPreferred":true,"kind":"quickfix","title":"Remove the 3 NUL bytes"})";
    const auto one = [](int line, int character) {
        const std::string at = R"({"character":)" + std::to_string(character) + R"(,"line":)" +
                               std::to_string(line) + "}";
        const std::string after = R"({"character":)" + std::to_string(character + 1) +
                                  R"(,"line":)" + std::to_string(line) + "}";
        return R"("edit":{"changes":{"file:///a/tf.txt":[{"newText":"","range":{"end":)" + after +
               R"(,"start":)" + at +
               R"(}}]}},"isPreferred":false,"kind":"quickfix","title":"Remove this NUL byte"})";
    };
    constexpr std::string_view text = R"(printcal([1\u00002\u00003\n4\u0000]);)";
    const std::string on_first_line = actions_on(text, 0, 5);
    EXPECT_NE(on_first_line.find(all), std::string::npos) << on_first_line;
    EXPECT_EQ(on_first_line.find("Remove this NUL byte"), std::string::npos) << on_first_line;
    const std::string at_second = actions_on(text, 0, 13);
    EXPECT_LT(at_second.find(all), at_second.find(one(0, 13))) << at_second;
    EXPECT_EQ(at_second.find(one(0, 11)), std::string::npos) << at_second;
    const std::string at_last = actions_on(text, 1, 1);
    EXPECT_LT(at_last.find(all), at_last.find(one(1, 1))) << at_last;
    // Just after a NUL is not at it.
    EXPECT_EQ(actions_on(text, 1, 2).find("Remove this NUL byte"), std::string::npos);
    // One NUL: its fix is the one at the cursor already.
    EXPECT_EQ(actions_on(R"(printcal([1\u0000]);)", 0, 11).find("Remove this NUL byte"),
              std::string::npos);
}

// Quick fixes are offered for the faults on the lines asked about, or whose
// range the range asked touches, and only for those.
TEST(LspServer, QuickFixesForTheLinesAskedAbout)
{
    EXPECT_EQ(actions_on(R"(printcal(\n1\n))", 0),
              "{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":[]}\n");
    EXPECT_NE(actions_on(R"(printcal(\n1\n))", 2).find(R"("title":"Add ';' at the end")"),
              std::string::npos);
    // The cursor on the empty line after a final line feed touches it.
    EXPECT_NE(
        actions_on(R"(printcal(1);\n)", 1).find(R"("title":"Remove the line feed at the end")"),
        std::string::npos);
}

// An id is a string, a number or null, as JSON-RPC has it: any other is an
// invalid request, answered with a null id and not carried out; the
// session goes on.
TEST(LspServer, AnIdIsAStringANumberOrNull)
{
    const std::string refused =
        R"({"error":{"code":-32600,"message":"an id must be a string, a number or null"},"id":null,"jsonrpc":"2.0"})";
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::pair<std::string, std::string> rows[] = {
        {"[1]", refused},
        {R"({"a":1})", refused},
        {"true", refused},
        {"[]", refused},
        {R"("x")", R"({"id":"x","jsonrpc":"2.0","result":null})"},
        {"-7", R"({"id":-7,"jsonrpc":"2.0","result":null})"},
        {"2.5", R"({"id":2.5,"jsonrpc":"2.0","result":null})"},
        {"null", R"({"id":null,"jsonrpc":"2.0","result":null})"},
    };
    const std::string shutdown = R"({"jsonrpc":"2.0","id":9,"method":"shutdown"})";
    for (const auto& [id, answer] : rows) {
        const std::string asked = R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"shutdown"})";
        const std::string sent = bodies_of(session_of({INITIALIZE, asked, shutdown}));
        const std::size_t first = sent.find('\n') + 1;
        EXPECT_EQ(sent.substr(first, sent.find('\n', first) - first), answer) << id;
    }
    // Without a method it is refused all the same, with a null id.
    const std::string sent = bodies_of(session_of({INITIALIZE, R"({"jsonrpc":"2.0","id":[7]})"}));
    EXPECT_NE(sent.find(R"("id":null)"), std::string::npos) << sent;
}

// Arrays and objects nested deeper than a message may are refused before
// the message is read, where they are, brackets in its strings aside.
TEST(LspServer, AMessageNestedTooDeepIsRefused)
{
    const auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    const std::string refused =
        R"({"error":{"code":-32600,"message":"a message nested more than 64 deep"},"id":null,"jsonrpc":"2.0"})";
    const std::string unknown =
        R"({"error":{"code":-32601,"message":"no method x"},"id":2,"jsonrpc":"2.0"})";
    const std::pair<std::string, std::string> rows[] = {
        {R"({"jsonrpc":"2.0","id":2,"method":"x","params":)" + nested(MAX_NESTING - 1) + "}",
         unknown},
        {R"({"jsonrpc":"2.0","id":2,"method":"x","params":)" + nested(MAX_NESTING) + "}", refused},
        {R"({"jsonrpc":"2.0","id":2,"method":"x","params":{"a":")" + std::string(100, '[') +
             R"(\"{{{"}})",
         unknown},
        {R"({"jsonrpc":"2.0","id":)" + nested(100000) + R"(,"method":"x"})", refused},
        {R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":)" + nested(100000) + "}",
         refused},
    };
    for (const auto& [body, answer] : rows) {
        const std::string sent = bodies_of(session_of({INITIALIZE, body}));
        EXPECT_EQ(sent.substr(sent.find('\n') + 1), answer + "\n") << body.substr(0, 80);
    }
}

// A version is published as the client gave it, an integer of any size; a
// version of another kind is none.
TEST(LspServer, TheVersionIsPublishedAsGiven)
{
    const std::pair<std::string_view, std::string_view> rows[] = {
        {"1099511627776", R"(,"version":1099511627776})"},
        {"18446744073709551615", R"(,"version":18446744073709551615})"},
        {"-3", R"(,"version":-3})"},
        {R"("4")", R"(],"uri":"file:///a/tf.txt"})"},
        {"4.5", R"(],"uri":"file:///a/tf.txt"})"},
    };
    for (const auto& [version, published] : rows) {
        const std::string open =
            R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///a/tf.txt","version":)" +
            std::string(version) + R"(,"text":"printcal(1);"}}})";
        const std::string change =
            R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///a/tf.txt","version":)" +
            std::string(version) + R"(},"contentChanges":[{"text":"printcal(2);"}]}})";
        const std::string sent = bodies_of(session_of({INITIALIZE, open, change}));
        // Both publications, at the open and at the change, end so.
        const std::string wanted = std::string(published) + "}\n";
        const std::size_t first = sent.find(wanted);
        ASSERT_NE(first, std::string::npos) << version << sent;
        EXPECT_NE(sent.find(wanted, first + 1), std::string::npos) << version << sent;
    }
}

// A fault of the whole file fails each check alike, and is told once.
TEST(LspServer, AWholeFileFaultIsToldOnce)
{
    const std::pair<std::string_view, std::string_view> rows[] = {
        {"", "empty-file"},
        {R"(\u0000)", "nul-byte"},
        {R"(\u0000printcal(1);)", "nul-byte"},
    };
    for (const auto& [text, code] : rows) {
        const std::string sent = session_of({INITIALIZE, opening(text)});
        const std::string told = R"("code":")" + std::string(code) + R"(")";
        EXPECT_NE(sent.find(told), std::string::npos) << text << sent;
        EXPECT_EQ(sent.find(told), sent.rfind(told)) << text << sent;
    }
}

// A hover on a line past the last is past the end, however far past: no
// line number wraps round to the first.
TEST(LspServer, APlaceFarPastTheEndIsPastIt)
{
    for (const std::string_view line : {"1099511627776", "4294967296", "18446744073709551615"}) {
        const std::string hover =
            R"({"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///a/tf.txt"},"position":{"line":)" +
            std::string(line) + R"(,"character":0}}})";
        const std::string sent = bodies_of(session_of({INITIALIZE, opening("printcal;"), hover}));
        EXPECT_TRUE(sent.ends_with(R"({"id":2,"jsonrpc":"2.0","result":null})"
                                   "\n"))
            << line << sent;
    }
}

// The documents held take at most the total: one that would take them past
// it is told, at its start, and not kept (a request on it finds no
// document); the others are answered as before, and a whole new text that
// fits is taken again.
TEST(LspServer, DocumentsPastTheTotalAreRefused)
{
    const std::size_t most = 64U << 10U;
    const auto open = [](std::string_view uri, std::size_t size) {
        return R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" +
               std::string(uri) + R"(","version":3,"text":")" + std::string(size, 'x') + R"("}}})";
    };
    const auto hover = [](std::string_view uri) {
        return R"({"jsonrpc":"2.0","id":5,"method":"textDocument/hover","params":{"textDocument":{"uri":")" +
               std::string(uri) + R"("},"position":{"line":0,"character":0}}})";
    };
    const auto grow = [](std::string_view uri, std::size_t size) {
        return R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" +
               std::string(uri) +
               R"(","version":4},"contentChanges":[{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},"text":")" +
               std::string(size, 'y') + R"("}]}})";
    };
    const auto whole = [](std::string_view uri, std::size_t size) {
        return R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" +
               std::string(uri) + R"(","version":6},"contentChanges":[{"text":")" +
               std::string(size, 'z') + R"("}]}})";
    };
    const std::string close =
        R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":"file:///a"}}})";
    const std::string refused =
        R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"diagnostics":[{"code":"not-checked","message":"the document is not checked: with its 40000 bytes the documents open would take more than the 65536 bytes the server holds; close some, or make it smaller","range":{"end":{"character":0,"line":0},"start":{"character":0,"line":0}},"severity":2,"source":"kelvash"}],"uri":"file:///b","version":3}})";
    const std::string none = R"({"id":5,"jsonrpc":"2.0","result":null})";
    const std::string found = R"({"contents":{"kind":"plaintext","value":"'x' at position 0)";

    std::string sent =
        bodies_of(session_of({INITIALIZE, open("file:///a", 30000), open("file:///b", 40000),
                              hover("file:///b"), hover("file:///a")},
                             most));
    EXPECT_NE(sent.find(refused), std::string::npos) << sent.substr(0, 2000);
    EXPECT_NE(sent.find(none), std::string::npos);
    EXPECT_NE(sent.find(found), std::string::npos);
    EXPECT_EQ(sent.find("too-long"), sent.rfind("too-long")) << "b is not run";

    // Taken again once there is room; a range edit of a text not kept is
    // not made.
    sent = bodies_of(
        session_of({INITIALIZE, open("file:///a", 30000), open("file:///b", 40000),
                    grow("file:///b", 10), close, whole("file:///b", 40000), hover("file:///b")},
                   most));
    EXPECT_NE(sent.find(R"("uri":"file:///b","version":6)"), std::string::npos);
    EXPECT_EQ(sent.find(R"("version":4)"), std::string::npos);
    EXPECT_NE(sent.find(R"({"contents":{"kind":"plaintext","value":"'z' at position 0)"),
              std::string::npos);

    // A document opened again, or given a whole new text, counts once.
    sent = bodies_of(
        session_of({INITIALIZE, open("file:///a", 30000), open("file:///a", 30000),
                    whole("file:///a", 30000), whole("file:///a", 30000), open("file:///b", 20000)},
                   most));
    EXPECT_EQ(sent.find("not-checked"), std::string::npos) << sent.substr(0, 3000);

    // A document that grows past the total by its edits is refused too.
    sent = bodies_of(session_of({INITIALIZE, open("file:///a", 20000), grow("file:///a", 20000),
                                 grow("file:///a", 30000), hover("file:///a")},
                                most));
    EXPECT_NE(sent.find("with its 70000 bytes the documents"), std::string::npos)
        << sent.substr(0, 3000);
    EXPECT_TRUE(sent.ends_with(none + "\n"));
}

// A saved document is read from the disk only from a local file:// URI.
TEST(LspSaved, OnlyALocalFileUriNamesAPath)
{
    struct Row {
        std::string_view uri;
        bool local;
        std::string_view path;
    };
#ifdef _WIN32
    constexpr std::string_view DRIVE = "C:/Users/ann/tf.txt";
    constexpr std::string_view ENCODED_DRIVE = "c:/k/tf.txt";
#else
    constexpr std::string_view DRIVE = "/C:/Users/ann/tf.txt";
    constexpr std::string_view ENCODED_DRIVE = "/c:/k/tf.txt";
#endif
    const Row rows[] = {
        {"file:///home/ann/tf.txt", true, "/home/ann/tf.txt"},
        {"file://localhost/home/ann/tf.txt", true, "/home/ann/tf.txt"},
        {"FILE://LocalHost/tf.txt", true, "/tf.txt"},
        {"file:///home/ann%20b/t%66.txt", true, "/home/ann b/tf.txt"},
        {"file:///a/100%/%zz%4", true, "/a/100%/%zz%4"},
        {"file:///C:/Users/ann/tf.txt", true, DRIVE},
        {"file:///c%3A/k/tf.txt", true, ENCODED_DRIVE},
        {"file:///a/%00/tf.txt", false, ""},
        {"file://server/share/tf.txt", false, ""},
        {"file:/home/ann/tf.txt", false, ""},
        {"file://", false, ""},
        {"file:///a/tf.txt?x=1", false, ""},
        {"file:///a/tf.txt#1", false, ""},
        {"untitled:Untitled-1", false, ""},
        {"https://example.com/tf.txt", false, ""},
    };
    for (const Row& row : rows) {
        std::string path;
        EXPECT_EQ(local_path(row.uri, path), row.local) << row.uri;
        if (row.local) {
            EXPECT_EQ(path, row.path) << row.uri;
        }
    }
}

// Without the text, a save is read from the file the URI names: the
// diagnostics are the file's, and a file that is not read (a folder, one
// not there) leaves them as they were; a file too large for what the server
// holds is refused unread, and taken once it is smaller.
TEST(LspServer, ASaveWithoutItsTextReadsTheFile)
{
    const ScratchFolder folder("kelvash-lsp-saved");
    // The folder's path, each byte but a letter, a digit and /-._~ as %XX;
    // a Windows path (C:/...) after a '/' of its own.
    const std::string folder_path = std::filesystem::current_path().generic_string();
    std::string uri = folder_path.starts_with("/") ? "file://" : "file:///";
    for (const char c : folder_path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') ||
            std::string_view("/-._~").find(c) != std::string_view::npos) {
            uri += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned>(byte));
            uri += escape;
        }
    }
    const auto opened = [](const std::string& of, std::string_view text) {
        return R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" +
               of + R"(","version":2,"text":")" + std::string(text) + R"("}}})";
    };
    const auto saved = [](const std::string& of) {
        return R"({"jsonrpc":"2.0","method":"textDocument/didSave","params":{"textDocument":{"uri":")" +
               of + R"("}}})";
    };
    const std::string file = uri + "/tf.txt";
    const std::string fixed = R"({"diagnostics":[],"uri":")" + file + R"(","version":2})";

    // Saved without its line feed, as Neovim saves after :set noendofline.
    ScratchFolder::write_input("printcal([12+3]);");
    std::string sent =
        bodies_of(session_of({INITIALIZE, opened(file, R"(printcal([12+3]);\n)"), saved(file)}));
    EXPECT_NE(sent.find("final-line-feed"), std::string::npos) << sent;
    EXPECT_TRUE(sent.ends_with(fixed + "}\n")) << sent;

    // A folder, or a file not there: nothing is published on the save.
    std::filesystem::create_directory("dir");
    for (const std::string& unread : {uri + "/dir", uri + "/gone.txt"}) {
        sent = bodies_of(session_of({INITIALIZE, opened(unread, "printcal(1)"), saved(unread)}));
        EXPECT_EQ(sent.find("publishDiagnostics"), sent.rfind("publishDiagnostics")) << sent;
    }

    // With at most 64 KiB held, a 70,000-byte file is refused unread, its
    // URI kept: once the file is small again, its save is checked.
    std::FILE* out = private_tmpfile();
    {
        Server server(out, 64U << 10U);
        server.handle(INITIALIZE);
        server.handle(opened(file, "printcal(1)"));
        ScratchFolder::write_input(std::string(70000, 'x'));
        server.handle(saved(file));
        ScratchFolder::write_input("printcal([12+3]);");
        server.handle(saved(file));
    }
    sent = bodies_of(sent_to(out));
    EXPECT_NE(sent.find("with its 70000 bytes the documents open"), std::string::npos)
        << sent.substr(0, 2000);
    EXPECT_TRUE(sent.ends_with(fixed + "}\n")) << sent.substr(0, 2000);
}

}  // namespace
}  // namespace kelvash::lsp
