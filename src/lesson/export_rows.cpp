// SPDX-License-Identifier: MIT
#include "lesson/export_rows.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/diagnosis.hpp"
#include "core/text.hpp"

namespace kelvash {

namespace {

// A value from a file is quoted in a problem up to this many bytes.
constexpr std::size_t LONGEST_QUOTED = 64;

// The CSV header must match these names in this order, and their number is also the field count of
// a CSV row and the key count of a JSON one. A change here must go with the keys in
// `JsonExport::row` and the fixed indexes, such as `fields[4]`, in `CsvExport::read`.
constexpr std::array<std::string_view, 6> CSV_COLUMNS{"exercise",   "kind",   "tries",
                                                      "hints_used", "solved", "answer_base64"};

// The JSON export, read by its shape (read_json_rows): no comment, no
// trailing comma, a key once.
class JsonExport {
   public:
    // Keeps only a view, so the text must outlive the object. The object serves one `read`: `at_`
    // moves forward through the text, and a failed step returns false up through its callers at
    // once, so the first message stands.
    explicit JsonExport(std::string_view text) : text_(text) {}

    // Reads the export: its lesson, version and rows; false with `why` set.
    bool read(std::string& lesson, std::string& version, std::vector<ExportRow>& rows,
              std::string& why);

   private:
    // The line of the character at `at`, from 1.
    int line() const
    {
        return static_cast<int>(
                   std::count(text_.begin(), text_.begin() + static_cast<long>(at_), '\n')) +
               1;
    }
    bool fail(const std::string& message)
    {
        const std::size_t line_end = at_ == 0 ? std::string_view::npos : text_.rfind('\n', at_ - 1);
        const std::size_t column = line_end == std::string_view::npos ? at_ + 1 : at_ - line_end;
        why_ = "line " + std::to_string(line()) + ", column " + std::to_string(column) + ": " +
               message;
        return false;
    }
    void space()
    {
        while (at_ < text_.size() &&
               std::string_view(" \t\n\r").find(text_[at_]) != std::string_view::npos) {
            at_ += 1;
        }
    }
    // The next character after white space, or 0 at the end.
    char peek()
    {
        space();
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    bool expect(char c, const char* what)
    {
        if (peek() != c) {
            // `peek` gives 0 at the end, so the position is tested again to tell a wrong character
            // from a text that has run out. `what` must read well after both "expected" and "the
            // file ends before".
            return fail(at_ < text_.size() ? std::string("expected ") + what
                                           : std::string("the file ends before ") + what);
        }
        at_ += 1;
        return true;
    }
    bool string(std::string& into);
    bool escape(std::string& into);
    bool hex4(unsigned int& unit);
    bool number(std::string& into);
    bool boolean(std::string& into);
    // An object's members, each handed to `member` with its key and where
    // the key starts.
    template <typename Member>
    bool members(const char* what, Member member);
    bool exercises(std::vector<ExportRow>& rows);
    bool row(ExportRow& into);

    std::string_view text_;
    // The next unread byte. It may equal the size but never pass it, since `substr` throws beyond
    // the end.
    std::size_t at_ = 0;
    std::string why_;
};

bool JsonExport::hex4(unsigned int& unit)
{
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit =
            at_ < text_.size() ? hex_value(static_cast<unsigned char>(text_[at_])) : -1;
        if (digit < 0) {
            return fail("\\u takes four hexadecimal digits");
        }
        // Each digit shifts the earlier ones up by four bits: 00e9 goes 0, 0, 14, then 14 * 16 + 9
        // = 233.
        unit = unit * 16 + static_cast<unsigned int>(digit);
        at_ += 1;
    }
    return true;
}

// The escape after a backslash, appended to `into` as UTF-8; a surrogate
// pair is one character, a surrogate alone is no text.
bool JsonExport::escape(std::string& into)
{
    const char escaped = at_ < text_.size() ? text_[at_] : '\0';
    const std::string_view from = "\"\\/bfnrt";
    const std::string_view to = "\"\\/\b\f\n\r\t";
    if (escaped != '\0' && from.find(escaped) != std::string_view::npos) {
        // The two tables run in step: n is at index 5 of `from`, and index 5 of `to` is the
        // newline. An entry added to one needs its partner at the same place in the other.
        into += to[from.find(escaped)];
        at_ += 1;
        return true;
    }
    if (escaped != 'u') {
        return fail("a backslash starts \\\" \\\\ \\/ \\b \\f \\n \\r \\t or \\uXXXX");
    }
    at_ += 1;
    unsigned int code = 0;
    if (!hex4(code)) {
        return false;
    }
    if (code >= 0xDC00 && code <= 0xDFFF) {
        return fail("a \\u escape of a lone low surrogate");
    }
    if (code >= 0xD800 && code <= 0xDBFF) {
        unsigned int low = 0;
        const bool paired = text_.substr(at_, 2) == "\\u";
        at_ += paired ? 2 : 0;
        if (!paired || !hex4(low) || low < 0xDC00 || low > 0xDFFF) {
            return fail("a high surrogate without its low one");
        }
        // Each half carries ten bits above 0x10000. D83D with DE00 gives 0x10000 + 0xF400 + 0x200
        // = 0x1F600.
        code = 0x10000 + ((code - 0xD800) << 10U) + (low - 0xDC00);
    }
    append_utf8(into, code);
    return true;
}

bool JsonExport::string(std::string& into)
{
    if (!expect('"', "a string")) {
        return false;
    }
    into.clear();
    while (at_ < text_.size()) {
        // Read as unsigned so that the bytes of UTF-8 text, 0x80 and up, are not negative and
        // taken for control characters below; they are copied as they stand.
        const auto c = static_cast<unsigned char>(text_[at_]);
        if (c == '"') {
            at_ += 1;
            return true;
        }
        if (c < 0x20) {
            return fail("a control character in a string (it is written as an escape)");
        }
        at_ += 1;
        if (c != '\\') {
            into += static_cast<char>(c);
        } else if (!escape(into)) {
            return false;
        }
    }
    return fail("the file ends inside a string");
}

// A number's text, as JSON spells one; whether it is a count is the rows'
// check.
bool JsonExport::number(std::string& into)
{
    const char first = peek();
    if (first != '-' && (first < '0' || first > '9')) {
        return fail("expected a number");
    }
    const std::size_t start = at_;
    // Takes the whole run of characters a number may hold and keeps it as text. Nothing is
    // converted, so a long number cannot overflow here.
    while (at_ < text_.size() &&
           std::string_view("0123456789+-.eE").find(text_[at_]) != std::string_view::npos) {
        at_ += 1;
    }
    into.assign(text_.substr(start, at_ - start));
    return true;
}

bool JsonExport::boolean(std::string& into)
{
    space();
    if (text_.substr(at_, 4) == "true") {
        at_ += 4;
        // The words of the CSV export, so that rows from both formats hold the same values in
        // `solved`.
        into = "yes";
        return true;
    }
    if (text_.substr(at_, 5) == "false") {
        at_ += 5;
        into = "no";
        return true;
    }
    return fail("expected true or false");
}

template <typename Member>
bool JsonExport::members(const char* what, Member member)
{
    if (!expect('{', what)) {
        return false;
    }
    std::vector<std::string> keys;
    if (peek() == '}') {
        at_ += 1;
        return true;
    }
    while (true) {
        std::string key;
        space();
        // White space is skipped first so that `key_at` is the key's opening quote, where errors
        // about the key then point.
        const std::size_t key_at = at_;
        if (!string(key) || !expect(':', "':' after a key")) {
            return false;
        }
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
            at_ = key_at;
            return fail("the key " + quoted_value(key) + " a second time");
        }
        keys.push_back(key);
        if (!member(key, key_at)) {
            return false;
        }
        if (peek() == '}') {
            at_ += 1;
            return true;
        }
        // After a comma the loop asks for a key again, so a closing brace straight after a comma
        // fails as a missing string.
        if (!expect(',', "',' or '}'")) {
            return false;
        }
    }
}

bool JsonExport::row(ExportRow& into)
{
    space();
    // Taken after white space and before the object is read, so the row carries the line of its
    // opening brace.
    into.line = line();
    std::size_t given = 0;
    const bool read =
        members("an exercise's object", [&](const std::string& key, std::size_t key_at) {
            given += 1;
            if (key == "tries" || key == "hints_used") {
                return number(key == "tries" ? into.tries : into.hints_used);
            }
            if (key == "solved") {
                return boolean(into.solved);
            }
            std::string* field = key == "exercise"        ? &into.exercise
                                 : key == "kind"          ? &into.kind
                                 : key == "answer_base64" ? &into.answer_base64
                                                          : nullptr;
            if (field == nullptr) {
                at_ = key_at;
                return fail("an exercise has no key " + quoted_value(key));
            }
            return string(*field);
        });
    // Unknown and repeated keys have already failed, so a count of six means that each column was
    // given once, in whatever order.
    if (read && given != CSV_COLUMNS.size()) {
        return fail(
            "an exercise's object holds exercise, kind, tries, hints_used, solved and "
            "answer_base64");
    }
    return read;
}

bool JsonExport::exercises(std::vector<ExportRow>& rows)
{
    if (!expect('[', "the exercises' array")) {
        return false;
    }
    if (peek() == ']') {
        at_ += 1;
        return true;
    }
    while (true) {
        // The row is added first and filled in place, so after a failure `rows` may end in a
        // half-read one. Callers should use `rows` only when the read succeeds.
        rows.emplace_back();
        if (!row(rows.back())) {
            return false;
        }
        if (peek() == ']') {
            at_ += 1;
            return true;
        }
        if (!expect(',', "',' or ']'")) {
            return false;
        }
    }
}

bool JsonExport::read(std::string& lesson, std::string& version, std::vector<ExportRow>& rows,
                      std::string& why)
{
    int given = 0;
    std::string title;
    const bool read =
        members("the export's object", [&](const std::string& key, std::size_t key_at) {
            given += 1;
            if (key == "lesson" || key == "version" || key == "title") {
                // The title must be there and be a string, but its text is dropped.
                return string(key == "lesson" ? lesson : key == "version" ? version : title);
            }
            if (key == "exercises") {
                return exercises(rows);
            }
            at_ = key_at;
            return fail("an export has no key " + quoted_value(key));
        });
    if (read && given != 4) {
        fail("an export holds lesson, version, title and exercises");
    } else if (read && peek() != '\0') {
        fail("more after the export's end");
    }
    why = why_;
    // An empty message means success, so each path that returns false has to go through `fail`.
    return why.empty();
}

// The CSV export (read_csv_rows); a cell starting with = + - @, a tab or a
// CR is one the page guarded with a ', as a spreadsheet would run it.
class CsvExport {
   public:
    explicit CsvExport(std::string_view text) : text_(text) {}

    bool read(std::vector<ExportRow>& rows, std::string& why);

   private:
    bool fail(int line, const std::string& message)
    {
        why_ = "line " + std::to_string(line) + ": " + message;
        return false;
    }
    bool record(std::vector<std::string>& fields);
    bool quoted_field(std::string& field);

    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
    std::string why_;
};

// The field that starts at the quote at `at_`, to its closing quote.
bool CsvExport::quoted_field(std::string& field)
{
    // `line_` moves on with each newline inside the quotes, so the opening line is kept for the
    // error about a quote that never closes.
    const int start = line_;
    at_ += 1;
    // A doubled quote stands for one and does not end the field: "a""b" gives a"b, the pair being
    // stepped over by two bytes.
    while (at_ < text_.size() && (text_[at_] != '"' || text_.substr(at_, 2) == "\"\"")) {
        line_ += text_[at_] == '\n' ? 1 : 0;
        field += text_[at_];
        at_ += text_[at_] == '"' ? 2 : 1;
    }
    if (at_ >= text_.size()) {
        return fail(start, "the file ends inside a quoted field");
    }
    at_ += 1;
    if (at_ < text_.size() &&
        std::string_view(",\r\n").find(text_[at_]) == std::string_view::npos) {
        return fail(line_, "a quoted field ends at its quote");
    }
    return true;
}

// One record, to its line end, into `fields`.
bool CsvExport::record(std::vector<std::string>& fields)
{
    const int start = line_;
    // Starts with one empty field and adds one per comma, so a blank line is a record of one
    // field, which `read` refuses by its count.
    fields.assign(1, std::string());
    while (at_ < text_.size()) {
        const char c = text_[at_];
        if (c == '"' && fields.back().empty()) {
            if (!quoted_field(fields.back())) {
                return false;
            }
        } else if (c == ',') {
            fields.emplace_back();
            at_ += 1;
        } else if (c == '\n' || text_.substr(at_, 2) == "\r\n") {
            at_ += c == '\n' ? 1 : 2;
            line_ += 1;
            return true;
        } else if (c == '"' || c == '\r') {
            return fail(line_, "a quote or a CR inside a field that is not quoted");
        } else {
            fields.back() += c;
            at_ += 1;
        }
    }
    // The last row needs its line end too; without one, a file cut inside its last field could
    // pass for whole.
    return fail(start, "the file ends inside a row (cut short, or no line end)");
}

bool CsvExport::read(std::vector<ExportRow>& rows, std::string& why)
{
    std::vector<std::string> fields;
    bool header = true;
    while (at_ < text_.size() && why_.empty()) {
        // Kept before the record is read, as a quoted field can span lines; the row and its errors
        // name the line it starts on.
        const int line = line_;
        if (!record(fields)) {
            break;
        }
        for (std::string& field : fields) {
            // Only a ' before one of these characters is taken off: '=1 becomes =1, while 'abc and
            // a lone ' stay as they are.
            if (field.size() > 1 && field.front() == '\'' &&
                std::string_view("=+-@\t\r").find(field[1]) != std::string_view::npos) {
                field.erase(0, 1);
            }
        }
        if (header) {
            header = false;
            // The form with both ends compares lengths as well, so a header with a missing or
            // extra column fails.
            if (!std::equal(fields.begin(), fields.end(), CSV_COLUMNS.begin(), CSV_COLUMNS.end())) {
                fail(1, "the header is not exercise,kind,tries,hints_used,solved,answer_base64");
            }
        } else if (fields.size() != CSV_COLUMNS.size()) {
            fail(line, std::to_string(fields.size()) + " fields, not 6");
        } else if (fields[4] != "yes" && fields[4] != "no") {
            fail(line, "solved is yes or no, not " + quoted_value(fields[4]));
        } else {
            // Filled by position, so the order here must follow the members of `ExportRow`.
            rows.push_back(
                {line, fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
        }
    }
    why = header && why_.empty() ? "empty: not even the header" : why_;
    return why.empty();
}

}  // namespace

std::string quoted_value(std::string_view value)
{
    std::string out = "'";
    for (std::size_t i = 0; i < value.size() && i < LONGEST_QUOTED; ++i) {
        const auto byte = static_cast<unsigned char>(value[i]);
        // The backslash is escaped too, as \x5C, so a \x in the message always stands for an
        // escaped byte. A newline shows as \x0A.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += static_cast<char>(byte);
        } else {
            std::array<char, 8> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\x%02X", static_cast<unsigned>(byte));
            out += escaped.data();
        }
    }
    // The limit counts bytes of the value, not of the escaped text: 64 bytes are shown whole, and
    // 65 lose the last and gain the dots.
    out += value.size() > LONGEST_QUOTED ? "'..." : "'";
    return out;
}

bool read_json_rows(std::string_view text, std::string& lesson, std::string& version,
                    std::vector<ExportRow>& rows, std::string& why)
{
    return JsonExport(text).read(lesson, version, rows, why);
}

bool read_csv_rows(std::string_view text, std::vector<ExportRow>& rows, std::string& why)
{
    return CsvExport(text).read(rows, why);
}

}  // namespace kelvash
