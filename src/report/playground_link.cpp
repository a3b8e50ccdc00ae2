// SPDX-License-Identifier: MIT
#include "report/playground_link.hpp"

#include <array>
#include <cstdint>

#include "core/record.hpp"
#include "report/html_page.hpp"
#include "report/json_writer.hpp"
#include "report/sarif.hpp"

#ifdef _WIN32
#include <windows.h>
#elif defined(__linux__)
#include <unistd.h>

#include <climits>

#include "io/waiting_read.hpp"
#endif

namespace kelvash {

namespace {

// FNV-1a over the link's characters, all ASCII, as 8 hex digits.
std::string link_check(std::string_view text)
{
    // Each character is mixed in before the multiplication, the order that makes this FNV-1a and
    // not FNV-1. The unsigned 32-bit product wraps, as the hash requires. Empty text would leave
    // the start value and give "811c9dc5".
    std::uint32_t hash = 0x811c9dc5U;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x01000193U;
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string digits(8, '0');
    // Filled from the last digit back, four bits at a time, so small values keep their leading
    // zeros: 0x1234 gives "00001234".
    for (int i = 7; i >= 0; --i) {
        digits[static_cast<std::size_t>(i)] = hex[hash & 0xFU];
        hash >>= 4U;
    }
    return digits;
}

// Base64 with the characters that are special in a URL replaced and the padding dropped: the byte
// 0xFB is "+w==" in plain base64 and "-w" here.
std::string base64url(std::string_view bytes)
{
    std::string text;
    as_base64(bytes, text);
    while (!text.empty() && text.back() == '=') {
        text.pop_back();
    }
    for (char& c : text) {
        c = c == '+' ? '-' : (c == '/' ? '_' : c);
    }
    return text;
}

}  // namespace

// Parts left at their defaults are omitted: step 0 writes "&k=0", step -1 nothing. Program "run"
// at step 2 in predict mode gives "#s=...&p=run&k=2&m=predict&c=...".
std::string playground_hash(const PlaygroundRun& run)
{
    std::string hash = "#s=" + base64url(run.bytes);
    // A program's name is a word of letters: nothing in it to encode.
    if (!run.program.empty()) {
        hash += "&p=" + run.program;
    }
    if (run.step >= 0) {
        hash += "&k=" + std::to_string(run.step);
    }
    if (run.predict) {
        hash += "&m=predict";
    }
    // The check covers everything from the '#' up to, but not including, "&c=". A part added after
    // this line would not be covered.
    return hash + "&c=" + link_check(hash);
}

// Reads the shared run_record, so it must be called before another run replaces it. The tests go
// in the order of the run: a missing keyword gives 0 even if the terminator is missing too.
int step_gone_wrong()
{
    const RunOutcome& run = run_record;
    if (run.keyword_missing || run.too_long || !run.scanned) {
        return 0;
    }
    if (run.terminator_missing) {
        // With 5 characters scanned, the terminator check is step 6.
        return run.step_count + 1;
    }
    return 1;
}

// Finds the page from the running program's own path, not the current folder. Any failure gives an
// empty string, as does a platform with neither branch, and link_html then writes words instead of
// a link.
std::string default_playground()
{
    std::string page;
#ifdef _WIN32
    std::array<wchar_t, 32768> wide{};
    const DWORD length = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
    // 0 is a failure; a length equal to the buffer's size means the path was cut short.
    if (length == 0 || length >= wide.size()) {
        return {};
    }
    std::wstring path(wide.data(), length);
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        return {};
    }
    path.resize(slash);
    path += L"\\kelvash-playground.html";
    // A page there, and not a folder or a device by its name.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return {};
    }
    // The first call only measures and the second converts. The length passed leaves out the
    // terminator, so none ends up in `page`. A size of 0 leaves `page` empty, which the last line
    // returns as no page.
    const int size = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()),
                                         nullptr, 0, nullptr, nullptr);
    page.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), page.data(), size,
                        nullptr, nullptr);
#elif defined(__linux__)
    std::array<char, PATH_MAX> path{};
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long path without an error, so a full buffer may hold only part of one. It
    // adds no terminator either, hence the explicit length below.
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
        return {};
    }
    page.assign(path.data(), static_cast<std::size_t>(length));
    // The programs are in bin/, the page at the package's top.
    const std::size_t bin = page.find_last_of('/');
    // From /opt/kelvash/bin/kelvash-check this finds the slash before "bin", leaving /opt/kelvash.
    // A program directly under "/" has no folder above its own, and the test for 0 also keeps bin
    // - 1 from wrapping round.
    const std::size_t slash =
        bin == 0 || bin == std::string::npos ? std::string::npos : page.find_last_of('/', bin - 1);
    if (slash == std::string::npos) {
        return {};
    }
    page.resize(slash);
    page += "/kelvash-playground.html";
    // A distribution's package and a copy of the programs alone have none:
    // a link to it would lead nowhere.
    if (look_at(page.c_str(), nullptr).kind != Found::Kind::regular) {
        return {};
    }
#endif
    return page.empty() ? std::string() : path_uri(page);
}

PlaygroundLink playground_link(const PlaygroundRun& run)
{
    // Step and mode are kept beside the hash so that link_html can name them without decoding it.
    return {playground_hash(run), run.step, run.predict};
}

// `text` goes in as it stands, so the caller must have escaped it already.
void link_html(std::string& into, std::string_view playground, const PlaygroundLink& to,
               std::string_view text)
{
    if (playground.empty()) {
        into += text;
        if (to.predict) {
            // Predict mode names the step after the one stored: step 3 reads "(predict mode, step
            // 4)", while outside it step 2 reads "(step 2)".
            into += to.step >= 0 ? " (predict mode, step " + std::to_string(to.step + 1) + ")"
                                 : std::string(" (predict mode)");
        } else if (to.step >= 0) {
            into += " (step " + std::to_string(to.step) + ")";
        }
        return;
    }
    into += "<a href=\"";
    html_escaped(playground, into);
    // The hash joins its parts with '&', which must be escaped inside an attribute.
    html_escaped(to.hash, into);
    into += "\">";
    into += text;
    into += "</a>";
}

void no_playground_note(std::string& into, std::string_view playground)
{
    // The same test as in link_html, so the note appears just when links are replaced by words.
    if (playground.empty()) {
        into +=
            "<p id=\"no-playground\">Links to the playground need "
            "<code>--playground=URL</code>; without it, each step is named in text.</p>\n";
    }
}

}  // namespace kelvash
