/*
 * Parses the command line, then either prints the parser's text and exits with its code or hands
 * the options to Run.
 */
#include <cstdio>

#include "app/AppOptions.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
    app::AppOptions options;
    app::ParseResult parsed = app::ParseCommandLine(argc, argv, options);
    if (parsed.kind == app::ParseResult::Kind::Exit) {
        std::fputs(parsed.out.c_str(), stdout);
        std::fputs(parsed.err.c_str(), stderr);
        return parsed.exitCode;
    }
    return app::Run(options);
}
