// SPDX-License-Identifier: MIT
// The HTML class report's links to the playground: a run in the page's own
// link format, the step at which a run goes wrong, the offline copy beside
// the package's files, and, where no playground is known, no link at all
// but the step it would have opened, in words.
#pragma once

#include <string>
#include <string_view>

namespace kelvash {

// A run the playground opens: a statement, the program (empty: run), the
// step shown (-1: none named) and whether in predict mode.
struct PlaygroundRun {
    std::string bytes;
    std::string program;
    int step = -1;
    bool predict = false;
};

// The page's link to `run`: #s=<base64url>&p=&k=&m=predict&c=<check>, the
// check FNV-1a over all before it, as web/link.js writes and reads it.
std::string playground_hash(const PlaygroundRun& run);

// The step of the playground's stepper at which the run that just ended
// goes wrong: 0 the keyword test, 1 to n the scan's characters (the one a
// diagnosis places), n + 1 the terminator check; for a run accepted, its
// first step. The scan's steps must have been kept (keep_scan_steps).
int step_gone_wrong();

// The offline copy beside the package's files: kelvash-playground.html at
// the top of the unpacked package (beside the program on Windows, above
// its bin/ folder elsewhere), as a file: URI; empty when the program's own
// path is not known or no such file is there (a distribution's package, a
// copy of the programs alone).
std::string default_playground();

// A link as a report keeps it until the page is written: its hash (empty:
// none), and the step and mode it opens, for a page without a playground.
struct PlaygroundLink {
    std::string hash;
    int step = -1;
    bool predict = false;
};
PlaygroundLink playground_link(const PlaygroundRun& run);

// `text` (HTML) as a link to `to` in `playground`. With no playground there
// is no address to link to: `text` alone, followed by the step the link
// would open in words, "(step 2)", "(predict mode, step 4)".
void link_html(std::string& into, std::string_view playground, const PlaygroundLink& to,
               std::string_view text);

// With no playground, the one sentence near the top of the page that says
// how to have the links.
void no_playground_note(std::string& into, std::string_view playground);

}  // namespace kelvash
