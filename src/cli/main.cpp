#include "cli/cli_main.h"

int main(int argc, char** argv) { return quillmap::CliMain(argc, argv, nullptr); }
