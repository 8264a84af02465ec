#pragma once

namespace cli {
// The backend's whole run: parse the options, build the job objects and the inputs, run the
// action, write the result line and answer the exit status.

// 0: a job finished (also a spec-sheet job that answers it failed); 1: a failure or an unknown
// action; 2: the command line could not be parsed (nothing is written to standard output then).
int run_backend(int argc, const char* const* argv);

}  // namespace cli
