// SPDX-License-Identifier: MIT
#include "core/diagnosis.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/name_probe.hpp"
#include "core/shell_quote.hpp"
#include "core/spelling.hpp"
#include "core/text.hpp"
#include "core/text_encoding.hpp"

namespace kelvash {

namespace {

constexpr std::string_view KEYWORD = STATEMENT_KEYWORD;

std::string number(long long value)
{
    return std::to_string(value);
}

}  // namespace

std::string describe_byte(int byte)
{
    switch (byte) {
        case -1:
            return "the end of the file";
        case 0:
            return "a NUL byte";
        case '\n':
            return "a line feed";
        case '\r':
            return "a carriage return";
        case '\t':
            return "a tab";
        case ' ':
            return "a space";
        default:
            break;
    }
    if (ascii_printable(byte)) {
        return std::string("'") + static_cast<char>(byte) + "'";
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    const auto value = static_cast<unsigned>(byte);
    return std::string("the byte 0x") + hex[(value >> 4U) & 0xFU] + hex[value & 0xFU];
}

namespace {

std::string describe(int byte)
{
    return describe_byte(byte);
}

std::string where(const Place& place)
{
    return "line " + number(place.line) + ", column " + number(place.column);
}

}  // namespace

namespace {

// The words filled into a row's message and hint.
struct Words {
    std::string file;
    std::string what;
    std::string error;
    std::string found;
    std::string wanted;
    std::string place;
    std::string nul;
    std::string others;
    std::string write;
    std::string chmod;
    std::string rename;
    std::string sibling;
    std::string typed;
    std::string after;
    std::string expected;
    std::string got;

    const std::string* named(std::string_view name) const
    {
        const std::pair<std::string_view, const std::string*> names[] = {
            {"file", &file},       {"what", &what},   {"error", &error},   {"found", &found},
            {"wanted", &wanted},   {"place", &place}, {"nul", &nul},       {"write", &write},
            {"sibling", &sibling}, {"typed", &typed}, {"after", &after},   {"expected", &expected},
            {"got", &got},         {"chmod", &chmod}, {"rename", &rename}, {"others", &others},
        };
        for (const auto& [key, value] : names) {
            if (key == name) {
                return value;
            }
        }
        return nullptr;
    }

    // The text between the words goes in whole: a hint is some hundred
    // bytes, filled for every input rejected.
    std::string fill(std::string_view text) const
    {
        std::string filled;
        std::size_t from = 0;
        for (std::size_t open = text.find('{'); open != std::string_view::npos;
             open = text.find('{', open + 1)) {
            const std::size_t close = text.find('}', open);
            if (close == std::string_view::npos) {
                break;
            }
            if (const std::string* word = named(text.substr(open + 1, close - open - 1))) {
                filled.append(text.substr(from, open - from));
                filled += *word;
                from = close + 1;
                open = close;
            }
        }
        filled.append(text.substr(from));
        return filled;
    }
};

// The file as loaded, and the text: its bytes before the first NUL.
struct Loaded {
    std::string bytes;
    int length = 0;

    int at(int i) const
    {
        return i >= 0 && i < static_cast<int>(bytes.size()) ? static_cast<unsigned char>(bytes[i])
                                                            : -1;
    }
    int size() const
    {
        return static_cast<int>(bytes.size());
    }
    std::string_view text() const
    {
        return std::string_view(bytes).substr(0, static_cast<std::size_t>(length));
    }
    bool starts_with(std::string_view prefix) const
    {
        return std::string_view(bytes).substr(0, prefix.size()) == prefix;
    }
};

Fix replace(std::string title, int start, int end, std::string insert)
{
    Fix fix{std::move(title), {}, {}};
    fix.edits.push_back({start, end, std::move(insert)});
    return fix;
}

bool line_end(int byte)
{
    return byte == '\n' || byte == '\r';
}

bool blank(int byte)
{
    return line_end(byte) || byte == ' ' || byte == '\t';
}

// The statement meant: the text less the line ends after it.
std::string_view without_final_line_ends(std::string_view text)
{
    while (!text.empty() && line_end(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

class Diagnoser {
   public:
    Diagnoser(const RunOutcome& outcome, const Subject& subject)
        : outcome_(outcome), subject_(subject)
    {
        loaded_.bytes = loaded_bytes(outcome);
        loaded_.length = outcome.length;
        words_.file = shell_quoted(subject.name);
    }

    std::vector<Diagnosis> run()
    {
        std::vector<Diagnosis> found;
        const RunOutcome& r = outcome_;
        if (r.cannot_open || r.cannot_read) {
            found.push_back(file_fault());
        }
        if (r.too_long) {
            Diagnosis d = start(Reason::too_long, Fault::too_long, &r.too_long_at);
            found.push_back(finish(std::move(d)));
        }
        if (r.keyword_missing) {
            found.push_back(keyword_fault());
        }
        if (r.terminator_missing) {
            found.push_back(terminator_fault());
        }
        return found;
    }

   private:
    Diagnosis start(Reason reason, Fault fault, const Place* place)
    {
        Diagnosis d;
        d.reason = reason;
        d.fault = fault;
        if (place != nullptr) {
            d.placed = true;
            d.place = *place;
            words_.found = describe(place->byte);
            words_.place = where(*place);
        }
        return d;
    }

    Diagnosis finish(Diagnosis d) const
    {
        const FaultInfo& info = fault_info(d.fault);
        d.code = info.code;
        d.message = words_.fill(info.message);
        d.hint = words_.fill(info.hint);
        return d;
    }

    Diagnosis file_fault()
    {
        const RunOutcome& r = outcome_;
        const int error = r.error_number;
        Fault fault = r.cannot_open ? Fault::cannot_open : Fault::cannot_read;
        if (subject_.link_refused) {
            fault = Fault::link_outside_folder;
        } else if (error == EISDIR) {
            fault = Fault::is_a_folder;
        } else if (r.cannot_open && (error == EACCES || error == EPERM)) {
            fault = Fault::permission_denied;
            words_.chmod = chmod_command(subject_.name);
        } else if (r.cannot_open && error == ENOENT) {
            // A folder's tf.txt is looked for beside the name as a file is.
            fault = misnamed();
            if (fault == Fault::not_found && subject_.from_folder) {
                fault = Fault::folder_without_input;
            }
        }
        Diagnosis d =
            start(r.cannot_open ? Reason::cannot_open : Reason::cannot_read, fault, nullptr);
        d.error_number = error;
        words_.what = r.cannot_open ? "cannot open" : "cannot read";
        words_.error = std::strerror(error);
        return finish(std::move(d));
    }

    // A file beside the one that is missing whose name is a common slip for
    // it: tf.txt.txt, or the name in other case.
    Fault misnamed()
    {
        const std::optional<Misnamed> found = misnamed_sibling(subject_.path, subject_.name);
        if (!found) {
            return Fault::not_found;
        }
        words_.sibling = shell_quoted(found->sibling);
        words_.rename = rename_command(found->sibling, subject_.name);
        return found->slip == Slip::doubled_extension ? Fault::name_doubled_extension
                                                      : Fault::name_case;
    }

    // UTF-16 and the byte-order mark are faults of the whole file: every
    // rejection they cause is theirs.
    bool encoding_fault(Diagnosis& d)
    {
        if (loaded_.starts_with("\xFF\xFE") || loaded_.starts_with("\xFE\xFF")) {
            const bool big_endian = loaded_.starts_with("\xFE\xFF");
            d.fault = big_endian ? Fault::utf16_be : Fault::utf16_le;
            if (!outcome_.too_long) {
                const std::string text = from_utf16(loaded_.bytes, big_endian);
                d.fixes.push_back(replace("Re-encode the file as UTF-8", 0, loaded_.size(), text));
                const std::string_view meant = without_final_line_ends(text);
                if (!big_endian && plain_text(meant)) {
                    words_.write = powershell_command(subject_.name, meant);
                }
            }
            return true;
        }
        return false;
    }

    Diagnosis keyword_fault()
    {
        Diagnosis d = start(Reason::keyword_missing, Fault::keyword_missing, &outcome_.keyword_at);
        const int position = d.place.position;
        const std::string_view text = loaded_.text();
        if (loaded_.size() == 0) {
            d.fault = Fault::empty_file;
        } else if (loaded_.starts_with("\xEF\xBB\xBF")) {
            d.fault = Fault::utf8_bom;
            d.fixes.push_back(replace("Remove the byte-order mark", 0, 3, ""));
        } else if (encoding_fault(d)) {
        } else if (loaded_.length < loaded_.size() &&
                   loaded_.length <= static_cast<int>(KEYWORD.size()) + 3) {
            // A NUL in the keyword, or just after what looks like it, hides
            // the rest of it: it goes first.
            d.fault = Fault::nul_byte;
            nul_at(d, loaded_.length);
        } else if (const std::size_t k = before_keyword(text); k != 0) {
            d.fault = Fault::text_before_keyword;
            d.fixes.push_back(
                replace("Remove the text before printcal", 0, static_cast<int>(k), ""));
        } else {
            misspelled(d, position);
        }
        return finish(std::move(d));
    }

    // How many bytes stand before the keyword: the blanks a statement starts
    // with, or whatever comes before the keyword further on; 0 for none.
    static std::size_t before_keyword(std::string_view text)
    {
        std::size_t blanks = 0;
        while (blanks < text.size() && blank(static_cast<unsigned char>(text[blanks]))) {
            blanks += 1;
        }
        const std::size_t found = text.find(KEYWORD);
        return blanks > 0 || found == std::string_view::npos ? blanks : found;
    }

    // The NUL that ends the text is the place, whichever check it hid; its
    // fix takes away every NUL loaded, not to leave the next one to end the
    // text in its turn.
    void nul_at(Diagnosis& d, int position)
    {
        d.placed = true;
        d.place = place_in(position);
        words_.nul = where(d.place);
        Fix fix;
        for (int i = position; i < loaded_.size(); ++i) {
            if (loaded_.at(i) == 0) {
                fix.edits.push_back({i, i + 1, ""});
            }
        }
        const auto count = static_cast<long long>(fix.edits.size());
        if (count == 1) {
            fix.title = "Remove the NUL byte";
        } else {
            fix.title = "Remove the " + number(count) + " NUL bytes";
            fix.one_title = "Remove this NUL byte";
            words_.others = " and the " + number(count - 1) + " other NUL byte" +
                            (count == 2 ? "" : "s") + " after it";
        }
        d.fixes.push_back(std::move(fix));
    }

    // The place of a position in the loaded text.
    Place place_in(int position) const
    {
        Place place{position, 1, 1, loaded_.at(position)};
        for (int i = 0; i < position; ++i) {
            if (loaded_.at(i) == '\n') {
                place.line += 1;
                place.column = 1;
            } else {
                place.column += 1;
            }
        }
        return place;
    }

    // The keyword is mended with the edit that keeps most of what was typed:
    // letters are cheap to change (their case costs nothing), anything else
    // (brackets, digits, spaces) is the statement's and dear to lose.
    void misspelled(Diagnosis& d, int position)
    {
        const std::string_view text = loaded_.text();
        const std::string_view rest = KEYWORD.substr(static_cast<std::size_t>(position));
        const EditCost best = cheapest_edit(text.substr(static_cast<std::size_t>(position)), rest);
        const int taken = best.taken;
        const bool inserted = taken == 0;
        if (inserted && position == 0 && ascii_letter(loaded_.at(0))) {
            d.fault = Fault::keyword_missing;
            return;
        }
        if (!inserted && best.cost > MOST_EDIT_COST) {
            d.fault = Fault::keyword_missing;
            return;
        }
        // Only the bytes that change: the common ends are left alone.
        std::string_view typed =
            text.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(taken));
        // They differ at `position`, so only the ends after it can agree.
        std::string_view meant = rest;
        const int start = position;
        while (!typed.empty() && !meant.empty() && typed.back() == meant.back()) {
            typed.remove_suffix(1);
            meant.remove_suffix(1);
        }
        const int end = start + static_cast<int>(typed.size());
        if (inserted && position > 0) {
            d.fault = Fault::keyword_cut_short;
            words_.typed = std::string(text.substr(0, static_cast<std::size_t>(position)));
            d.fixes.push_back(
                replace("Complete the keyword: printcal", start, end, std::string(meant)));
        } else if (inserted) {
            d.fault = Fault::keyword_missing;
            d.fixes.push_back(replace("Insert printcal", start, end, std::string(meant)));
        } else {
            d.fault = Fault::keyword_misspelled;
            words_.wanted =
                describe(static_cast<unsigned char>(KEYWORD[static_cast<std::size_t>(position)]));
            d.fixes.push_back(
                replace("Write the keyword as printcal", start, end, std::string(meant)));
        }
    }

    Diagnosis terminator_fault()
    {
        Diagnosis d =
            start(Reason::terminator_missing, Fault::no_terminator, &outcome_.terminator_at);
        const int length = loaded_.length;
        const std::string_view text = loaded_.text();
        // The statement goes on after a NUL when anything but blanks follows it.
        const std::string_view after_nul =
            std::string_view(loaded_.bytes).substr(std::min(loaded_.bytes.size(), text.size() + 1));
        if (loaded_.size() == 0) {
            d.fault = Fault::empty_file;
        } else if (encoding_fault(d)) {
        } else if (length < loaded_.size() &&
                   (length == 0 || !std::all_of(after_nul.begin(), after_nul.end(), [](char c) {
                        return blank(static_cast<unsigned char>(c)) || c == '\0';
                    }))) {
            d.fault = Fault::nul_byte;
            nul_at(d, length);
        } else {
            line_end_or_after(d, text);
        }
        return finish(std::move(d));
    }

    void line_end_or_after(Diagnosis& d, std::string_view text)
    {
        const int length = static_cast<int>(text.size());
        const std::string_view meant = without_final_line_ends(text);
        const int kept = static_cast<int>(meant.size());
        if (kept < length && kept > 0 && meant.back() == ';') {
            const std::string_view ends = text.substr(meant.size());
            const char* title = "Remove the line ends at the end";
            if (ends == "\n") {
                d.fault = Fault::final_line_feed;
                title = "Remove the line feed at the end";
            } else if (ends == "\r\n") {
                d.fault = Fault::final_crlf;
                title = "Remove the CR LF at the end";
            } else if (ends == "\r") {
                d.fault = Fault::final_cr;
                title = "Remove the carriage return at the end";
            } else {
                d.fault = Fault::final_line_ends;
            }
            words_.write = write_command(subject_.name, meant);
            d.fixes.push_back(replace(title, kept, length, ""));
            return;
        }
        const std::size_t semicolon = text.rfind(';');
        if (semicolon != std::string_view::npos) {
            const std::string_view after = text.substr(semicolon + 1);
            // Digits after it are more statement, not a stray tail.
            if (std::none_of(after.begin(), after.end(), [](char c) {
                    return checkdigit(static_cast<unsigned char>(c)) != 0;
                })) {
                const int start = static_cast<int>(semicolon) + 1;
                d.fault = Fault::text_after_terminator;
                words_.after = describe(loaded_.at(start)) + " at " + where(place_in(start));
                d.fixes.push_back(replace("Remove the text after the ';'", start, length, ""));
                return;
            }
        }
        d.fault = Fault::no_terminator;
        int statement_end = length;
        while (statement_end > 0 && blank(loaded_.at(statement_end - 1))) {
            statement_end -= 1;
        }
        d.fixes.push_back(replace("Add ';' at the end", statement_end, length, ";"));
    }

    const RunOutcome& outcome_;
    const Subject& subject_;
    Loaded loaded_;
    Words words_;
};

}  // namespace

const char* reason_name(Reason reason)
{
    switch (reason) {
        case Reason::cannot_open:
            return "cannot open";
        case Reason::cannot_read:
            return "cannot read";
        case Reason::too_long:
            return "too long";
        case Reason::keyword_missing:
            return "keyword missing";
        case Reason::terminator_missing:
            return "terminator missing";
        case Reason::expectation:
            break;
    }
    return "expectation";
}

std::string loaded_bytes(const RunOutcome& outcome)
{
    const int size = std::clamp(outcome.loaded, 0, TEXT_CAPACITY);
    std::string bytes(outcome.text, static_cast<std::size_t>(size));
    if (outcome.too_long && outcome.too_long_at.byte >= 0) {
        bytes += static_cast<char>(outcome.too_long_at.byte);
    }
    return bytes;
}

std::vector<Diagnosis> diagnose(const RunOutcome& outcome, const Subject& subject)
{
    return Diagnoser(outcome, subject).run();
}

bool repeats(const Diagnosis& before, const Diagnosis& diagnosis)
{
    return before.fault == diagnosis.fault && before.message == diagnosis.message;
}

std::string apply_fix(std::string_view bytes, const Fix& fix)
{
    std::string mended;
    std::size_t from = 0;
    for (const Edit& edit : fix.edits) {
        const auto start =
            std::min(static_cast<std::size_t>(std::max(edit.start, 0)), bytes.size());
        const auto end =
            std::min(static_cast<std::size_t>(std::max(edit.end, edit.start)), bytes.size());
        if (start < from) {
            continue;
        }
        mended.append(bytes.substr(from, start - from));
        mended += edit.insert;
        from = end;
    }
    mended.append(bytes.substr(from));
    return mended;
}

Diagnosis unmet_expectation(const RunOutcome& outcome, Wanted wanted, int total, bool has_total)
{
    Words words;
    if (outcome.cannot_open || outcome.cannot_read) {
        words.got = "a file that could not be read";
    } else if (!outcome.accepted) {
        words.got = "a rejection";
    } else if (has_total) {
        words.got = "results: " + number(outcome.total);
    } else {
        words.got = "ok";
    }
    words.expected = number(total);
    Diagnosis d;
    d.reason = Reason::expectation;
    d.fault = wanted == Wanted::rejected ? Fault::expected_rejected : Fault::expected_total;
    const FaultInfo& info = fault_info(d.fault);
    d.code = info.code;
    d.message = words.fill(info.message);
    d.hint = words.fill(info.hint);
    return d;
}

}  // namespace kelvash
