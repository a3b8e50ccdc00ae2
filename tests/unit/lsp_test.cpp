// SPDX-License-Identifier: MIT
// The language server's places and frames: a byte offset as a client names
// it in each encoding and back, across the line ends the protocol counts and
// characters of each UTF-8 length; the headers a client may write; and the
// file a document's hints name.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "lsp/framing.hpp"
#include "lsp/position.hpp"
#include "lsp/server.hpp"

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

// The frames read from `input`, each as its body or "!" and the problem.
std::string frames_of(std::string_view input)
{
    std::FILE* in = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    std::string seen;
    std::string body;
    std::string problem;
    for (;;) {
        const Frame frame = read_message(in, body, problem);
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
    EXPECT_EQ(frames_of(others + "X-Other: y\r\nContent-Length: 2\r\n\r\n"),
              "!more than 32 header lines|");
}

// What the server sent for `bodies`, one message after the other.
std::string session_of(std::initializer_list<std::string_view> bodies)
{
    std::FILE* out = std::tmpfile();
    Server server(out);
    for (const std::string_view body : bodies) {
        server.handle(body);
    }
    std::string sent(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    sent.resize(std::fread(sent.data(), 1, sent.size(), out));
    std::fclose(out);
    return sent;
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

}  // namespace
}  // namespace kelvash::lsp
