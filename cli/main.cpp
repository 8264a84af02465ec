/*
 * Passes the command line unchanged to run_backend and returns its exit status.
 */
#include "cli/backend.h"

int main(int argc, char** argv) {
  return cli::run_backend(argc, argv);
}
