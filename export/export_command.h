// `wayloom --cut FILE|DIR --from T --to T [-o OUT] ...`: the export command
// line (its options are in the program's help text). Needs no display.
#pragma once
#include <cstdio>

// Runs the command for argv[1] == "--cut". Returns the exit status: 0 done,
// 1 the export failed (a line naming the file on `err`), 2 a bad command
// line. What was written goes, one path a line, to `out`. Blocking I/O.
int export_main(int argc, char** argv, FILE* out, FILE* err);
