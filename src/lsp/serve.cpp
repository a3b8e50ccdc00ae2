// SPDX-License-Identifier: MIT
// The server on standard input and output: each frame read is handled
// until the client asks to exit or the input ends.
#include "lsp/serve.hpp"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "lsp/framing.hpp"
#include "lsp/logging.hpp"
#include "lsp/server.hpp"

namespace kelvash::lsp {

int serve()
{
#ifdef _WIN32
    // The frames count bytes: no CR LF translation either way.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    Server server(stdout);
    MessageReader reader(stdin);
    std::string body;
    std::string problem;
    for (;;) {
        const Frame frame = reader.next(body, problem);
        if (frame == Frame::end) {
            if (!problem.empty()) {
                log_line(problem);
            }
            break;
        }
        if (frame == Frame::malformed) {
            server.malformed(problem);
        } else if (!server.handle(body)) {
            break;
        }
    }
    return server.write_failed() ? 1 : server.status();
}

}  // namespace kelvash::lsp
