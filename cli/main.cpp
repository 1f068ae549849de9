#include <unistd.h>  // isatty
#include <cstdio>

#include "cli/check.h"

int main(int argc, char** argv) { return tovlin::RunCheck(argc, argv, stdout, stderr, ::isatty(2) != 0); }
