// SPDX-License-Identifier: MIT
#include "lsp/saved.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/text.hpp"

namespace kelvash::lsp {

namespace {

// Folds only the ASCII letters of `text`, whatever the locale. `lower` is compared as it stands,
// so it must already be in lower case: a capital in it would match nothing.
bool same_letters(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const unsigned char folded = byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte;
        if (folded != static_cast<unsigned char>(lower[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string percent_decoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: in "a%41" the '%' is at 1 and 1 + 2 < 4, so it is
        // decoded; in "a%4" 3 is not below 3, and the '%' is kept.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(static_cast<unsigned char>(text[i + 1]));
            const int low = hex_value(static_cast<unsigned char>(text[i + 2]));
            if (high >= 0 && low >= 0) {
                decoded.push_back(static_cast<char>(high * 16 + low));
                // Passes over the two digits; the loop's own step passes the '%'. What was decoded
                // is not read again: "%2541" gives "%41", not "A".
                i += 2;
                continue;
            }
        }
        decoded.push_back(text[i]);
    }
    return decoded;
}

bool local_path(std::string_view uri, std::string& path)
{
    constexpr std::string_view SCHEME = "file://";
    // The scheme and the host are in any letter case.
    if (uri.size() < SCHEME.size() || !same_letters(uri.substr(0, SCHEME.size()), SCHEME)) {
        return false;
    }
    const std::string_view rest = uri.substr(SCHEME.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
        return false;
    }
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !same_letters(host, "localhost")) {
        return false;
    }
    // Looked for before the decoding, so that a name may still hold these characters escaped:
    // "%23" passes here and becomes '#' below.
    if (rest.find_first_of("?#") != std::string_view::npos) {
        return false;
    }
    // Set before the NUL check, so `path` is changed even when that check returns false: use it
    // only on true.
    path = percent_decoded(rest.substr(slash));
#ifdef _WIN32
    // A drive's letter: "/C:/dir" is C:/dir, as "/dir" is the current drive's.
    const auto letter = path.size() >= 3 ? static_cast<unsigned char>(path[1]) : 0U;
    if (((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')) && path[2] == ':') {
        path.erase(0, 1);
    }
#endif
    // A NUL would end the name the system is given: another file's.
    return path.find('\0') == std::string::npos;
}

bool read_saved(const std::string& path, const Found& found, std::size_t most, std::string& text,
                std::string& problem)
{
    int error = 0;
    // `error` is used only where opening or reading failed; the other failures are told in fixed
    // words.
    switch (read_found(path.c_str(), found, most, text, error)) {
        case ReadFound::read:
            return true;
        case ReadFound::not_opened:
        case ReadFound::not_read:
            problem = std::strerror(error);
            break;
        case ReadFound::replaced:
            problem = "another file was put in its place";
            break;
        case ReadFound::too_long:
            problem = "it grew as it was read";
            break;
    }
    return false;
}

}  // namespace kelvash::lsp
